#!/usr/bin/env python3
"""Fails when an operator text has no finished translation.

check-translations.py LUPDATE SOURCE_DIR TS_FILE... [-- LUPDATE_OPTIONS...]

Each translation file is copied to a temporary folder and brought up to date from the sources
with lupdate, as `update_translations` would do it. The copy must hold exactly the messages of
the committed file (a text added, changed or removed in the code shows up here), and every one
must have a finished, non-empty translation with the same %1..%9 (or %L1..) arguments (each numerus form
with the count %n when the source has it) and, when the source has a keyboard accelerator (&X), one of its
own. A translation that still holds a word only Portuguese has (below) fails too: a text left untranslated
on a translated screen; so does a Spanish one with a ! or ? that has no ¡ or ¿.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


# Words a Spanish or English screen never shows but a Portuguese one does; words Spanish shares
# with Portuguese (lote, tara, peso, destino, banda, fila, pese, ...) are left out. The second set are
# the words of the station's own messages a translation could keep: what to do next ("pressione",
# "confira", "novamente", "avise o suporte"), a weight "gravada" (Spanish's gravar, to tax, has no place
# on this screen) and the dialogs' words. Letters ã, õ and ç are Portuguese too, and so are â, ê, ô and
# à, which Spanish never writes (parâmetro, idêntico, pôde, às).
TELL_TALES = {
    "atenção", "balança", "cabeças", "carcaça", "carcaças", "classificação", "conexão", "deseja", "diário", "erro",
    "estação", "estornar", "estorno", "faixa", "gravação", "graxaria", "leitura", "linha", "média", "não", "nenhuma",
    "ordem", "pecuarista", "pesagem", "pesagens", "porta", "qtde", "rastreabilidade", "resumo", "sem", "sequência",
    "tipificação", "totais", "você",
} | {
    "aguardando", "ainda", "cadastrada", "cadastro", "classificada", "classificadas", "confira", "depois", "desconhecido",
    "essa", "essas", "estornado", "estorne", "fechar", "foi", "gravada", "gravadas", "gravado", "gravados", "gravar",
    "impressora", "mensagem", "muito", "nessa", "novamente", "pendentes", "pesquisa", "pesquisar", "pressione",
    "recusada", "recusadas", "sair", "selecionada", "selecionar", "sequencia", "suporte", "também", "uma", "vazia",
    "vazio",
}
PORTUGUESE_LETTERS = re.compile("[ãõçâêôàÃÕÇÂÊÔÀ]")


def portuguese_words(text):
    words = re.findall(r"\w+", text.lower())
    found = sorted({w for w in words if w in TELL_TALES or PORTUGUESE_LETTERS.search(w)})
    return found


def unpaired_marks(text):
    """Spanish opens what it exclaims or asks: each ! and ? has its ¡ and ¿."""
    return [close for opening, close in (("¡", "!"), ("¿", "?")) if text.count(opening) != text.count(close)]


def language(path):
    with open(path, encoding="utf-8") as f:
        found = re.search(r'<TS[^>]*language="([^"]*)"', f.read())
    return found.group(1) if found else ""


def messages(path):
    # lupdate writes control characters such as \r as <byte value="xd"/>, which XML parsers drop.
    with open(path, encoding="utf-8") as f:
        text = re.sub(r'<byte value="x([0-9a-fA-F]+)"/>', lambda m: "&#x%s;" % m.group(1), f.read())
    found = {}
    for context in ET.fromstring(text).iter("context"):
        name = context.findtext("name")
        for m in context.iter("message"):
            t = m.find("translation")
            forms = [f.text or "" for f in t.iter("numerusform")] if m.get("numerus") == "yes" else [t.text or ""]
            found[(name, m.findtext("source"), m.findtext("comment"))] = (forms, t.get("type"))
    return found


def arguments(s):
    return sorted(set(re.findall(r"%L?[1-9]", s)))


def has_accelerator(s):
    return re.search(r"&[^&\s]", s.replace("&&", "")) is not None


def check(lupdate, source_dir, ts, options, scratch):
    problems = []
    copy = os.path.join(scratch, os.path.basename(ts))
    shutil.copyfile(ts, copy)
    # Portuguese is the code's own language: its file holds the counts' singular and plural only.
    portuguese = language(ts).startswith("pt")
    plural_only = ["-pluralonly"] if portuguese else []
    subprocess.run([lupdate, *options, *plural_only, source_dir, "-ts", copy], check=True, stdout=subprocess.DEVNULL)
    committed, current = messages(ts), messages(copy)
    spanish = language(ts).startswith("es")
    def where(key):
        context, source, comment = key
        return "%s %r%s" % (context, source, " (%s)" % comment if comment else "")

    for key in sorted(set(current) - set(committed), key=str):
        problems.append("new text without translation: %s" % where(key))
    for key in sorted(set(committed) - set(current), key=str):
        problems.append("translation of a text no longer in the code: %s" % where(key))
    for key, (forms, kind) in sorted(current.items(), key=str):
        source = key[1]
        if kind is not None or not forms or not all(f.strip() for f in forms):
            problems.append("unfinished (%s): %s" % (kind or "empty", where(key)))
            continue
        for translation in forms:
            if arguments(source) != arguments(translation):
                problems.append("arguments %s differ from %s: %s" % (arguments(translation), arguments(source), where(key)))
            elif "%n" in source and "%n" not in translation:
                problems.append("count %%n missing in %r: %s" % (translation, where(key)))
            elif has_accelerator(source) and not has_accelerator(translation):
                problems.append("keyboard accelerator (&) missing: %s" % where(key))
            elif not portuguese and portuguese_words(translation):
                problems.append("Portuguese %s left in %r: %s" % (portuguese_words(translation), translation, where(key)))
            elif spanish and unpaired_marks(translation):
                problems.append("%s without its opening mark in %r: %s" % (unpaired_marks(translation), translation, where(key)))
    return ["%s: %s" % (os.path.basename(ts), p) for p in problems], len(current)


def main():
    args = sys.argv[1:]
    options = args[args.index("--") + 1:] if "--" in args else []
    args = args[: args.index("--")] if "--" in args else args
    if len(args) < 3:
        sys.exit(__doc__)
    lupdate, source_dir, files = args[0], args[1], args[2:]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for ts in files:
            found, count = check(lupdate, source_dir, ts, options, scratch)
            problems += found
            print("%s: %d texts" % (os.path.basename(ts), count))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
