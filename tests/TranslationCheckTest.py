#!/usr/bin/env python3
"""What scripts/check-translations.py lets through and what it stops, on a small source tree of its own.

TranslationCheckTest.py LUPDATE -- LUPDATE_OPTIONS...
"""
import os
import runpy
import sys
import tempfile
import types
import unittest

# The checker's file name has a dash: loaded by path, its functions as attributes.
check_translations = types.SimpleNamespace(
    **runpy.run_path(os.path.join(os.path.dirname(__file__), "..", "scripts", "check-translations.py"), run_name="check_translations"))

LUPDATE = sys.argv[1]
OPTIONS = sys.argv[sys.argv.index("--") + 1:]

SOURCE = """
void Show(int n) {
  text::Translate("Station", "%n pendentes", nullptr, n);
  ui::Source("Station", "Pesagem", "header");
  ui::Source("Station", "Pesagem", "column");
}
"""


def ts(pending_forms, header, column):
    forms = "".join("<numerusform>%s</numerusform>" % f for f in pending_forms)
    return """<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_UY">
<context>
    <name>Station</name>
    <message numerus="yes">
        <source>%%n pendentes</source>
        <translation>%s</translation>
    </message>
    <message>
        <source>Pesagem</source>
        <comment>header</comment>
        <translation>%s</translation>
    </message>
    <message>
        <source>Pesagem</source>
        <comment>column</comment>
        <translation>%s</translation>
    </message>
</context>
</TS>
""" % (forms, header, column)


class TranslationCheckTest(unittest.TestCase):
    def test_portuguese_words(self):
        cases = [
            ("Resumo do Lote", ["resumo"]),
            ("Atenção! Sem Linha", ["atenção", "linha", "sem"]),
            ("Exportação", ["exportação"]),  # a letter Spanish and English never write
            ("Parâmetro idêntico às 10h", ["idêntico", "parâmetro", "às"]),  # â, ê and à: Spanish never writes them
            # What to do next, left in Portuguese inside a translated stop.
            ("¡PESAJE DETENIDO! Pese essa banda novamente, pressione Iniciar y confira la cola.",
             ["confira", "essa", "novamente", "pressione"]),
            ("Pesada retenida no gravada: avise o suporte técnico.", ["gravada", "suporte"]),
            ("Fechar la mensagem", ["fechar", "mensagem"]),
            ("Aguardando media res…", ["aguardando"]),
            ("%n recusadas, %n pendentes", ["pendentes", "recusadas"]),
            # Their Spanish and English neighbours pass.
            ("¡PESAJE DETENIDO! Vuelva a pesar esa media res, presione \"Iniciar pesaje\" y revise la cola.", []),
            ("Pesada retenida, pendiente de grabar: avise al soporte técnico. Cerrar el mensaje. Esperando media res…", []),
            ("WEIGHING STOPPED: the weight was not recorded. Press \"Start weighing\" and call IT support.", []),
            # Words Spanish shares with Portuguese are no sign of a text left untranslated.
            ("Lote, tara, peso, destino, etiqueta, última pesada guardada", []),
            ("Resumen de la tropa", []),
            ("Lot summary", []),
        ]
        for text, words in cases:
            with self.subTest(text=text):
                self.assertEqual(check_translations.portuguese_words(text), words)

    def test_files(self):
        cases = [
            ("finished", ["%n pendiente", "%n pendientes"], "Pesadas", "Pesada", []),
            ("a form without the count", ["una pendiente", "%n pendientes"], "Pesadas", "Pesada", ["count %n missing"]),
            ("an empty form", ["%n pendiente", ""], "Pesadas", "Pesada", ["unfinished"]),
            ("a place left in Portuguese", ["%n pendiente", "%n pendientes"], "Pesadas", "Pesagem", ["Portuguese ['pesagem']"]),
            ("a weight left gravada", ["%n pendiente", "%n pendientes"], "Pesada gravada", "Pesada", ["Portuguese ['gravada']"]),
            ("one place untranslated", ["%n pendiente", "%n pendientes"], "Pesadas", "", ["unfinished (empty): Station 'Pesagem' (column)"]),
            ("an exclamation not opened", ["%n pendiente", "%n pendientes"], "Pesadas!", "¿Pesada?", ["['!'] without its opening mark"]),
        ]
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "src")
            os.mkdir(source)
            with open(os.path.join(source, "Station.cpp"), "w", encoding="utf-8") as f:
                f.write(SOURCE)
            for name, forms, header, column, expected in cases:
                with self.subTest(name):
                    path = os.path.join(folder, "station_es.ts")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(ts(forms, header, column))
                    scratch = os.path.join(folder, "scratch")
                    os.makedirs(scratch, exist_ok=True)
                    problems, count = check_translations.check(LUPDATE, source, path, OPTIONS, scratch)
                    self.assertEqual(count, 3)
                    self.assertEqual(len(problems), len(expected), problems)
                    for problem, words in zip(problems, expected):
                        self.assertIn(words, problem)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
