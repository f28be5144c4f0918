/*
 * Turns a label request into printer output. A batch call builds one request per configured
 * printer; each request loads its layout header, which sends it down the template route or the
 * column route. The column route composes one SQL statement from the layout's fields, runs it over
 * the layout's data query, and sends the result straight to the port when a field is Unicode,
 * otherwise through a temporary print file. Impressaodll carries the Unicode choice from building
 * the expressions to the closing step, which clears it. That step must run for failed column
 * prints too.
 */
#include "labels/U_ImpressaoEtiquetaClassificacaoFinal.h"

#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "labels/LabelLookups.h"
#include "labels/ParametrosEtiqueta.h"
#include "labels/Texto.h"
#include "platform/Log.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace {

using labels::Blank;
using labels::kDataBase;
using labels::Trim;

// Counts the timestamped names tried after the plain one; if the last of them also exists, the
// print is aborted.
constexpr int kTentativasNomeArquivo = 11;

void Aviso(const std::string& texto) { ui::Current().Message(texto, ui::Icon::Warning, ui::Buttons::Ok); }

std::string Numero(double id) { return db::FormatFloat(id); }

// Print files live in the user's temporary folder, under ORVEX/.
std::string PastaImpressao() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
  // The error_code overloads turn a folder that cannot be created into a move to the next
  // candidate instead of an exception. create_directories also returns false for a folder that
  // already exists, so is_directory decides.
  for (const fs::path& pasta : {base / "ORVEX", fs::path("/tmp/ORVEX")}) {
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (fs::is_directory(pasta, ec)) return pasta.string() + "/";
  }
  // Reached when neither folder could be made; writing the print file then fails and GravarArquivo
  // raises the operator's message.
  return "/tmp/ORVEX/";
}

// The box number becomes part of a file name: only letters, digits, '-' and '_' keep the name
// inside the print folder.
std::string NomeSeguro(const std::string& s) {
  std::string out;
  // The unsigned char matters: isalnum is undefined for negative values, which bytes of accented
  // letters can be. Box "12/3" becomes "12_3".
  for (unsigned char c : s) out += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  return out;
}

std::string NomeArquivoImpressao(const std::string& numeroCaixa) {
  const std::string base = PastaImpressao() + "etiqueta_" + NomeSeguro(numeroCaixa);
  std::string nome = base;
  // The plain name is tried first. Box "77" gives "etiqueta_77", and if that file exists the date
  // and time are appended directly to the base, not to the previous attempt, so the name does not
  // grow.
  for (int tentativa = 0; fs::exists(nome); ++tentativa) {
    if (tentativa == kTentativasNomeArquivo) throw ui::Abort();
    nome = base + QDateTime::currentDateTime().toString("ddMMyy_HH_mm_ss").toStdString();
  }
  return nome;
}

// Binds every parameter of a column layout's data query from the request.
void VincularParametros(db::Query& q, const TEtiqueta& e, const std::string& numero) {
  // A parameter the request cannot supply stops the print here, before the query runs;
  // ImprimirLayoutColunas shows the text to the operator.
  for (const auto& nome : q.ParamNames()) {
    auto p = labels::ParametroDaEtiqueta(nome, e, labels::TipoLayout::Colunas);
    if (!p)
      throw std::runtime_error("Parâmetro (" + nome + ") informado no SQL do Layout de Etiqueta (" + numero +
                               ") não previsto na Rotina de Impressão");
    q.Bind(nome, ValorParametro(nome, p->valor, p->tipo));
  }
}

std::string ListaParametros(const db::Query& q) {
  std::string s;
  for (const auto& nome : q.ParamNames()) s += nome + " = " + q.ParamValue(nome).AsString() + "\r";
  return s + "Total parametros: " + std::to_string(q.ParamNames().size());
}

// The output statement's columns of one layout line share their name up to an underscore.
std::string Linha(const std::string& coluna) { return labels::Upper(coluna.substr(0, coluna.find('_'))); }

std::string TextoArquivo(const db::DataSet& saida) {
  std::string texto;
  for (int r = 0; r < saida.RecordCount(); ++r) {
    std::string linha;
    for (int c = 0; c < saida.FieldCount(); ++c) {
      const std::string& nome = saida.Fields()[static_cast<size_t>(c)].name;
      // A change of name prefix between neighbouring columns ends a line. Columns X1, X1, X2
      // holding "^FO", "10", "^XZ" give "^FO10" and "^XZ" on two lines. The comparison ignores
      // case because the database may fold the unquoted aliases.
      if (c > 0 && Linha(nome) != Linha(saida.Fields()[static_cast<size_t>(c - 1)].name)) {
        texto += Trim(linha) + "\n";
        linha.clear();
      }
      linha += saida.Rows()[static_cast<size_t>(r)][static_cast<size_t>(c)].AsString();
    }
    // The last line of a row has no following column to close it, so it is closed here.
    texto += Trim(linha) + "\n";
  }
  return texto;
}

std::string TextoUnicode(const db::DataSet& saida) {
  std::string texto;
  for (const auto& row : saida.Rows())
    for (int c = 0; c < saida.FieldCount(); ++c) {
      const std::string valor = row[static_cast<size_t>(c)].AsString();
      // The marker is the suffix MontarExpressaoCampo adds to the alias of a "U" field, as in
      // X3UNICODE. Those values arrive as hexadecimal and are converted; the others are appended
      // as they are, with no trimming or line breaks.
      const bool unicode = labels::Upper(saida.Fields()[static_cast<size_t>(c)].name).find("UNICODE") != std::string::npos;
      texto += unicode ? session::HexToText(valor) : valor;
    }
  return texto;
}

void GravarArquivo(const std::string& arquivo, const std::string& texto) {
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  out << texto;
  // Closing before the test flushes the buffer, so a write error that appears only then, such as a
  // full disk, is still noticed.
  out.close();
  if (out) return;
  std::error_code ec;
  fs::remove(arquivo, ec);  // a half-written label must not reach the printer
  throw std::runtime_error("Problemas ao acessar o arquivo de impressão \"" + arquivo + "\"!");
}

// The configured piece codes as SQL literals: the list is written into the statement.
std::string ListaPecas(const std::string& pecas) {
  // "1, 2,,3" becomes '1','2','3': blanks around codes and empty entries are dropped. A list with
  // no code left gives NULL, which keeps IN (...) valid SQL while matching no row.
  std::string out;
  for (const QString& peca : QString::fromStdString(pecas).split(',', Qt::SkipEmptyParts)) {
    const std::string codigo = Trim(peca.toStdString());
    if (!codigo.empty()) out += (out.empty() ? "" : ",") + db::QuoteLiteral(codigo);
  }
  return out.empty() ? "NULL" : out;
}

// Deletes the print file and ends the print on every way out of it.
struct FimImpressao {
  // Both members are references, so the file name and the flag must outlive this object.
  const std::string& arquivo;
  bool& impressaoDll;
  ~FimImpressao() {
    // The error_code overload is needed because an exception leaving a destructor would terminate
    // the program.
    std::error_code ec;
    if (!arquivo.empty()) fs::remove(arquivo, ec);
    // The flag belongs to the printer object and survives the call; left set, it would make the
    // next column layout take the Unicode route.
    impressaoDll = false;
  }
};

const db::FieldDef& ColunaDados(const db::DataSet& dados, const std::string& conteudo) {
  return dados.Fields()[static_cast<size_t>(dados.FieldIndex(conteudo))];
}

// How a value column is printed, by the data layer's kind of its column. PostgreSQL integer,
// bigint, numeric and double precision stand for the plant's number columns (NUMBER); timestamp
// for its DATE columns; varchar/char and text for its texts. smallint, date, boolean and anything
// else are not printed.
enum class Tipo { Numero, DataHora, Texto, Nenhum };
Tipo TipoColuna(db::FieldKind k) {
  switch (k) {
    case db::FieldKind::Integer:
    case db::FieldKind::LargeInt:
    case db::FieldKind::Float:
    case db::FieldKind::Decimal:
      return Tipo::Numero;
    case db::FieldKind::DateTime:
      return Tipo::DataHora;
    case db::FieldKind::String:
    case db::FieldKind::Memo:
      return Tipo::Texto;
    default:
      return Tipo::Nenhum;
  }
}

}  // namespace

std::string MontarExpressaoCampo(const db::DataSet& campo, const db::DataSet& dados, bool& impressaoDll) {
  const std::string tipoCampo = campo.FieldByName("TIPO").AsString();
  const std::string conteudo = campo.FieldByName("CONTEUDO").AsString();
  const std::string formato = campo.FieldByName("FORMATO").AsString();
  const bool fixo = campo.FieldByName("FIXO").AsInteger() == 1;
  const bool elimina = campo.FieldByName("ELIMINA_ESPACO_VAZIO").AsInteger() == 1;
  const std::string tamanho = campo.FieldByName("TAMANHO").IsNull() ? "" : std::to_string(campo.FieldByName("TAMANHO").AsInteger());
  std::string alias = " AS X" + std::to_string(campo.FieldByName("ordem_registro").AsInteger());
  // Set from the field type alone, before the column's kind is known, so a "U" field that is then
  // left out still selects the Unicode route.
  if (tipoCampo == "U") impressaoDll = true;

  std::string valor;
  bool numero = false;
  if (tipoCampo == "V" || tipoCampo == "U") {
    const db::FieldDef& coluna = ColunaDados(dados, conteudo);
    // The column's own name, so the layout matches however the database folded it.
    const std::string nome = db::QuoteIdentifier(coluna.name);
    const auto& dialeto = db::CurrentDialect();
    switch (TipoColuna(coluna.kind)) {
      case Tipo::Numero:
        valor = dialeto.FormatNumberBr(nome, formato);
        numero = true;
        break;
      case Tipo::DataHora:
        valor = dialeto.FormatDate(nome, formato);
        break;
      case Tipo::Texto:
        valor = nome;
        break;
      case Tipo::Nenhum:
        // The empty result makes the caller leave the field out of the statement.
        return {};
    }
    if (tipoCampo == "U") alias += "UNICODE";
  } else {
    valor = db::QuoteLiteral(conteudo);
  }
  // Trimming takes precedence: a field with both flags set is not padded.
  if (elimina) return " TRIM(" + valor + ")" + alias;
  // Numbers are trimmed first so that blanks from the number format do not use up the width. RPAD
  // also cuts values longer than the size.
  if (fixo) return " RPAD(" + (numero ? "TRIM(" + valor + ")" : valor) + ", " + tamanho + ")" + alias;
  return " " + valor + alias;
}

int EnviarArquivoImpressora(const std::string& Arquivo, const std::string& Porta) {
  // A missing file counts as success. Encerrar relies on this when no file was written and the
  // name is empty, so the result 1 does not prove that anything was printed.
  if (!fs::exists(Arquivo)) return 1;
  std::ifstream in(Arquivo, std::ios::binary);
  if (!in) throw std::runtime_error("Problemas ao acessar o arquivo de impressão \"" + Arquivo + "\"!");
  std::string texto;
  for (std::istreambuf_iterator<char> it(in), fim; it != fim; ++it)
    if (*it != '\r' && *it != '\n') texto += *it;  // the lines, joined without separators
  if (in.bad()) throw std::runtime_error("Problemas ao ler o arquivo de impressão \"" + Arquivo + "\"!");
  if (texto.empty()) return 1;
  // These two names, compared with exact case, mean the default printer; any other port is opened
  // by name.
  GravarPortaImpressora(texto, Porta, Porta == "TSPRN" || Porta == "PRN");
  return 1;
}

void RegistrarImpressao(const TEtiqueta& etiqueta) {
  // The badge's records: same first four badge characters, slaughter date and company.
  auto marcar = [&](const std::string& campos, const std::string& condicao) {
    db::Query q(kDataBase, "UPDATE ORVEX_PEC.REGISTRO_ABATE SET " + campos +
                               " WHERE SUBSTR(CRACHA,1,4) = SUBSTR(:CRACHA,1,4) AND DATA_ABATE = :DATA_ABATE AND CODIGO_EMPRESA = "
                               ":CODIGO_EMPRESA" +
                               condicao);
    // A null slaughter date is bound as NULL, and since a comparison with NULL is never true, no
    // record is updated. Otherwise the time part is dropped before comparing.
    q.Bind("CRACHA", etiqueta.cracha)
        .Bind("DATA_ABATE", etiqueta.dataAbate.IsNull() ? db::Value() : db::Value(etiqueta.dataAbate.AsDate()))
        .Bind("CODIGO_EMPRESA", ValorParametro("CODIGO_EMPRESA", etiqueta.codigoEmpresa, TFieldType::ftFloat));
    q.ExecSQL();
    return q.RowsAffected();
  };
  if (!etiqueta.seta2ViaImpressa) {
    marcar("IMPRIMIU = 1", "");
    return;
  }
  db::Transaction bloco(db::Session::Default().Get(kDataBase));
  const std::string usuario = "TRIM(" + db::CurrentDialect().SessionUser() + ")";
  // A second copy is recorded only on records already flagged as printed. When that touches no
  // row, this is in fact the first print, and the records get IMPRIMIU = 1 instead. COALESCE makes
  // a null flag count as not printed.
  if (marcar("SEGUNDA_VIA = 1, USUARIO_SEGUNDA_VIA = " + usuario, " AND COALESCE(IMPRIMIU,0) = 1") == 0) marcar("IMPRIMIU = 1", "");
  bloco.Commit();
}

TImprimeEtqClass::TImprimeEtqClass(const std::string& sDatabaseEtiquetas) : FConfig(2), FDataBaseImpressaoEtiqueta(sDatabaseEtiquetas) {}

bool TImprimeEtqClass::imprimirEtiqueta(const TEtiqueta& etiqueta) {
  db::Query cabecalho(kDataBase,
                      "SELECT /*PRG #8214*/ L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO, L.ID_IDIOMA, L.SQL, L.ATIVO, "
                      "COALESCE(L.NOVO_LAYOUT, 0) NOVO_LAYOUT FROM ORVEX_VEN.LAYOUT_EXP L WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT");
  cabecalho.Bind("ID_LAYOUT", etiqueta.idLayoutImpressao).Open();
  if (cabecalho.IsEmpty()) {
    Aviso("Verifique a existência do Layout Informado(" + Numero(etiqueta.idLayoutImpressao) + ")!");
    throw ui::Abort();
  }
  // A null NOVO_LAYOUT was read as 0, so such layouts take the column route. Encerrar is reached
  // only from that route.
  if (cabecalho.FieldByName("NOVO_LAYOUT").AsInteger() == 1) return ImprimirLayoutTemplate(etiqueta, cabecalho);
  return ImprimirLayoutColunas(etiqueta, cabecalho);
}

bool TImprimeEtqClass::ImprimirLayoutTemplate(const TEtiqueta& etiqueta, const db::DataSet& cabecalho) {
  TParametrosEtiquetaList lista;
  const db::Query analise(kDataBase, cabecalho.FieldByName("SQL").AsString());  // parsed for its parameters, never run
  // Walks the names the program knows and adds those the layout's query mentions, so a parameter
  // unknown to the program raises nothing at this point, unlike in the column route.
  for (const auto& nome : labels::NomesParametrosEtiqueta())
    if (analise.HasParam(nome))
      if (auto p = labels::ParametroDaEtiqueta(nome, etiqueta, labels::TipoLayout::Modelo)) lista.Add({nome, p->valor, p->tipo});
  // Extras are appended after the request's own values, as text. GetParam returns the first entry
  // of a name, so an extra does not override a value already in the list.
  if (db::DataSet* extras = etiqueta.Q_ParametrosAdicionais)
    for (extras->First(); !extras->Eof(); extras->Next())
      lista.Add({extras->FieldByName("parametro").AsString(), extras->FieldByName("valor").AsString(), TFieldType::ftString});
  try {
    return lista.ImprimirLayoutZPL(etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, "", etiqueta.idLayoutImpressao);
  } catch (const std::exception& e) {
    qCWarning(lcLabels).noquote() << "template label not printed:" << e.what();
    ui::Current().Message(std::string("Erro ao Imprimir Etiqueta ") + e.what(), ui::Icon::Error, ui::Buttons::Ok);
    return false;
  }
}

bool TImprimeEtqClass::ImprimirLayoutColunas(const TEtiqueta& etiqueta, const db::DataSet& cabecalho) {
  const std::string numero = Numero(etiqueta.idLayoutImpressao);
  std::string arquivo;  // set once the print file is written
  bool impresso = false, unicode = false;
  try {
    const std::string nomeArquivo = NomeArquivoImpressao(etiqueta.numeroCaixa);
    if (cabecalho.FieldByName("ATIVO").AsInteger() == 0) {
      Aviso("O Layout Informado(" + numero + ") encontra-se inativo! Por favor, verifique!");
      throw ui::Abort();
    }
    const std::string sqlLayout = cabecalho.FieldByName("SQL").AsString();
    db::Query dados(kDataBase, Blank(etiqueta.sqlFixaImpressao) ? sqlLayout : etiqueta.sqlFixaImpressao);
    VincularParametros(dados, etiqueta, numero);
    // Opened for the column kinds and the bound parameter values that the next steps need; its
    // rows are not read in this method.
    dados.Open();

    // The order by r.ordem is essential: fields of one line must be neighbours, since TextoArquivo
    // starts a new line whenever the name prefix changes.
    db::Query campos(kDataBase,
                     "SELECT /*PRG #8214*/ r.ordem ordem_registro, l.ID_LAYOUT_EXP_CAMPO, l.ID_LAYOUT_EXP_REGISTRO, l.ORDEM, l.TIPO, "
                     "l.FORMATO, l.TAMANHO, l.CONTEUDO, l.NOME, l.ELIMINA_ESPACO_VAZIO, r.FIXO FROM ORVEX_VEN.LAYOUT_EXP_CAMPO l, "
                     "orvex_ven.layout_exp_registro r WHERE l.id_layout_exp_registro = r.id_layout_exp_registro AND r.id_layout_exp = "
                     ":id_layout_exp ORDER BY r.ordem, l.ordem");
    campos.Bind("id_layout_exp", cabecalho.FieldByName("ID_LAYOUT_EXP")).Open();
    std::string expressoes;
    for (; !campos.Eof(); campos.Next()) {
      const std::string expressao = MontarExpressaoCampo(campos, dados, Impressaodll);
      if (!Blank(expressao)) expressoes += (expressoes.empty() ? "SELECT " : ", \r") + expressao;
    }
    unicode = Impressaodll;

    const std::string q = Blank(etiqueta.sqlFixaImpressao) ? Trim(sqlLayout) : Trim(etiqueta.sqlFixaImpressao);
    db::Query saida(kDataBase, (expressoes.empty() ? "SELECT NULL LINHA" : expressoes) + "   FROM (" + q + ") T");
    // The subquery repeats the data query's parameters, so it must receive the same values.
    for (const auto& nome : dados.ParamNames()) saida.Bind(nome, dados.ParamValue(nome));
    saida.Open();
    if (saida.IsEmpty()) {
      Aviso("Etiqueta não impressa, faça a pesagem novamente.Layout (" + numero + ") ! Parametros: " + ListaParametros(dados));
    } else if (unicode) {
      try {
        // Sent at once, without a print file. A port error here is logged and makes the result
        // false, while one for a print file propagates from Encerrar.
        EnviarEtiquetaImpressora(TextoUnicode(saida), etiqueta.portaImpressora);
        impresso = true;
      } catch (const EErroImpressora& e) {
        qCWarning(lcLabels).noquote() << "unicode label not printed:" << e.what();
      }
    } else {
      GravarArquivo(nomeArquivo, TextoArquivo(saida));
      // Set only after the write succeeded, so that Encerrar neither sends nor deletes a file this
      // print did not complete.
      arquivo = nomeArquivo;
      impresso = true;
    }
  } catch (const std::exception& e) {
    qCWarning(lcLabels).noquote() << "column layout" << QString::fromStdString(numero) << "failed:" << e.what();
    Aviso("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r" + cabecalho.FieldByName("ID_LAYOUT_EXP").AsString() + " - " +
          cabecalho.FieldByName("DESCRICAO").AsString() + "!\r\r" + e.what());
    impresso = false;
  }
  // Encerrar stands first because && would otherwise skip it when nothing was printed, leaving the
  // flag and the closing steps undone.
  return Encerrar(etiqueta, arquivo, unicode) && impresso;
}

bool TImprimeEtqClass::Encerrar(const TEtiqueta& etiqueta, const std::string& arquivo, bool unicode) {
  // Created before the other steps so that an exception from any of them still deletes the file
  // and clears the flag.
  FimImpressao fim{arquivo, Impressaodll};
  if (etiqueta.idLayoutImpressao != 0) session::MarkLayoutUsed(kDataBase, std::llround(etiqueta.idLayoutImpressao));
  // Registration comes before the copy to the port, so an error in it propagates without the file
  // being sent.
  if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !Blank(etiqueta.cracha)) RegistrarImpressao(etiqueta);
  // A Unicode label was already handled by the caller, so there is no file to copy.
  return unicode || EnviarArquivoImpressora(arquivo, etiqueta.portaImpressora) == 1;
}

void TImprimeEtqClass::imprimirEtiquetas(const std::string& pCodigoBarras, bool, int, const std::string& pPorta, int16_t pbanda) {
  db::Query layout(FDataBaseImpressaoEtiqueta, " select sql from orvex_ven.layout_exp where id_layout_exp = :id_layout_exp ");
  layout.Bind("id_layout_exp", FIDLayout).Open();
  const std::string sql = layout.FieldByName("sql").AsString();
  for (size_t i = 0; i < FConfig.size(); ++i) {
    const TLayoutEtq& entrada = FConfig[i];
    const bool selecionada = pPorta.empty() ? !entrada.Porta.empty() : entrada.Porta == pPorta;
    // An entry without piece codes is skipped, which also covers the empty entries the constructor
    // creates.
    if (!selecionada || entrada.Pecas.empty()) continue;
    TEtiqueta etiqueta;
    etiqueta.imprimeTesteira = true;
    etiqueta.qtdEtiquetas = 1;
    etiqueta.numeroCaixa = "ISENTO";
    etiqueta.dataAbate = FDataAbate;
    etiqueta.idLayoutImpressao = FIDLayout;
    etiqueta.portaImpressora = entrada.Porta;
    // Wraps the layout's own query to keep this printer's pieces: codes "1,2" give ORIGEM IN
    // ('1','2'). Being non-blank, the text replaces the layout's query when the request is
    // printed, and the wrapped query must expose an ORIGEM column.
    etiqueta.sqlFixaImpressao = "SELECT T.*                                          FROM (" + sql + " ) T           " +
                                " WHERE ORIGEM IN (" + ListaPecas(entrada.Pecas) + ")           ";
    etiqueta.banda = pbanda;
    etiqueta.cracha = Trim(pCodigoBarras);
    etiqueta.codigoEmpresa = session::CurrentEmpresa();
    etiqueta.dataBaseName = FDataBaseImpressaoEtiqueta;
    // Registration is tied to the first Config entry so that a badge printed on both printers is
    // not recorded twice. The index counts entries, not labels sent, so a call that selects just
    // the second printer registers nothing.
    etiqueta.setaImpressaoClassificacaoFinalRastreabilidade = i == 0;
    // The result is not examined: a label reported as failed does not stop the next printer,
    // whereas an exception ends the loop.
    imprimirEtiqueta(etiqueta);
  }
}
