/*
 * Prints ZPL template labels: reads a layout's query and the template for the printer's
 * resolution, binds the listed parameters, and sends one filled template for each row the query
 * returns. ImprimirLayoutZPL drives this and needs its list filled through Add beforehand. Text
 * goes to the spooler or to a port, where port failures become EErroImpressora; a missing layout,
 * blank field or unknown parameter raises runtime_error before the first label is sent.
 */
#include "labels/U_EtiquetaZPL.h"

#include <QString>
#include <cmath>

#include "labels/LabelLookups.h"
#include "labels/Texto.h"
#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/printing/PrinterPort.h"

namespace {

using labels::Blank;
using labels::kDataBase;

struct LayoutZPL {
  std::string sql;
  std::string modelo;  // the template of the printer's resolution
};

// Resolution code of this station's label printer; 203 dpi ("1") when the station has no row.
std::string ResolucaoEstacao() {
  db::Query q(kDataBase,
              "select B.RESOLUCAO_IMPRESSORA_ZEBRA from orvex_pcp.parametro_balanca b where b.codigo_empresa = :codigo_empresa and "
              "b.estacao = :estacao");
  // Matched by session company and station, so two stations can print the same layout from
  // different templates.
  q.Bind("codigo_empresa", session::CurrentEmpresa()).Bind("estacao", session::WorkstationName()).Open();
  return q.IsEmpty() ? "1" : q.FieldByName("RESOLUCAO_IMPRESSORA_ZEBRA").AsString();
}

// Stops the print with a message naming the field; a column holding only spaces counts as blank.
void ExigirCampo(const db::Query& q, const char* coluna, const std::string& descricao, const std::string& numero) {
  if (Blank(q.FieldByName(coluna).AsString()))
    throw std::runtime_error("O campo " + descricao + " do Layout Etiqueta (" + numero + ") está vazio. Por favor verifique.");
}

// Only the template of the chosen resolution has to be filled in: with code "2" a blank 203 dpi
// template is no obstacle, but a blank 300 dpi one throws.
LayoutZPL LerLayout(double idLayout, const std::string& numero, const std::string& resolucao) {
  db::Query q(kDataBase,
              "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi FROM ORVEX_VEN.LAYOUT_EXP L "
              "WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP AND L.NOVO_LAYOUT = 1");
  q.Bind("ID_LAYOUT_EXP", idLayout).Open();
  if (q.IsEmpty()) throw std::runtime_error("Layout Etiqueta (" + numero + ") não localizado. Por favor verifique.");
  ExigirCampo(q, "SQL", "Comando SQL", numero);
  static const struct {
    const char* codigo;
    const char* coluna;
    const char* dpi;
  } kModelos[] = {
      {"1", "LAYOUT_ETIQUETA", "203 dpi"}, {"2", "LAYOUT_ETIQUETA_300dpi", "300 dpi"}, {"3", "LAYOUT_ETIQUETA_600dpi", "600 dpi"}};
  LayoutZPL layout{q.FieldByName("SQL").AsString(), {}};
  for (const auto& m : kModelos)
    if (resolucao == m.codigo) {
      ExigirCampo(q, m.coluna, std::string("Código ZPL ") + m.dpi, numero);
      layout.modelo = q.FieldByName(m.coluna).AsString();
    }
  return layout;
}

// The name a placeholder is written with. PostgreSQL folds unquoted names to lower case where the
// layouts were written against upper-case column names, so an all-lower-case name reads upper.
QString NomePlaceholder(const std::string& coluna) {
  // A column "peso" reads as "PESO", while "Peso" keeps its case because it differs from its
  // lower-case form.
  const QString nome = QString::fromStdString(coluna);
  return nome == nome.toLower() ? nome.toUpper() : nome;
}

// One row's label: placeholders present with the exact column name are replaced whatever their case.
std::string PreencherModelo(const std::string& modelo, const db::DataSet& linha) {
  QString texto = QString::fromStdString(modelo);
  for (int i = 0; i < linha.FieldCount(); ++i) {
    const QString nome = NomePlaceholder(linha.Fields()[static_cast<size_t>(i)].name);
    const std::string valor = linha.Field(i).AsString();
    const QString simples = "<<" + nome + ">>", unicode = "<<UNICODE " + nome + ">>";
    // With PESO holding 10, "<<PESO>>" becomes "10". A template with only "<<peso>>" is left as it
    // is, but once the exact form occurs, the other casings are replaced along with it.
    if (texto.contains(simples)) texto.replace(simples, QString::fromStdString(valor), Qt::CaseInsensitive);
    // For this form the column holds hex digits, which are decoded first. The plain replacement
    // above does not touch it, since there "<<" is followed directly by the column name.
    if (texto.contains(unicode)) texto.replace(unicode, QString::fromStdString(session::HexToText(valor)), Qt::CaseInsensitive);
  }
  return texto.toStdString();
}

}  // namespace

// Takes ownership of the entry; the result is its position in the list.
int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
  items_.push_back(std::move(Value));
  return Count() - 1;
}

// The list keeps ownership. Entries are separate heap objects, so the pointer survives later Add
// calls for as long as the list holds the entry.
PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const std::string& ParamName) const {
  const std::string procurado = labels::Upper(ParamName);
  for (const auto& p : items_)
    if (labels::Upper(p->nome) == procurado) return p.get();
  return nullptr;
}

db::Value ValorParametro(const std::string& nome, const db::Value& valor, TFieldType tipo) {
  // Null is bound as null whatever the type, so a value left unset never raises the message below.
  if (valor.IsNull()) return valor;
  try {
    switch (tipo) {
      case TFieldType::ftString:
        return valor.AsString();
      case TFieldType::ftInteger:
        return valor.AsInteger();
      // 15 significant digits, so 132.7 reaches the database as 132.7 and not as its binary neighbour.
      case TFieldType::ftFloat:
        return db::Decimal{db::FormatFloat(valor.AsFloat())};
      case TFieldType::ftDate:
        return valor.AsDate();
      case TFieldType::ftDateTime:
        return valor.AsDateTime();
      case TFieldType::ftUnknown:
        // No conversion exists for this type, so a non-null value goes on to the throw.
        break;
    }
  } catch (const db::ConversionError& e) {
    qCWarning(lcLabels).noquote() << "parameter" << QString::fromStdString(nome) << e.what();
  }
  throw std::runtime_error("Atenção Problemas no parâmetro " + nome + " com valor " + valor.AsString() + " e tipo de dados " +
                           std::to_string(static_cast<int>(tipo)));
}

bool TParametrosEtiquetaList::ImprimirLayoutZPL(const std::string& Porta, const std::string& SqlFixa, const std::string& Resolucao,
                                                double IdLayout) {
  const std::string numero = db::FormatFloat(IdLayout);
  // A resolution given by the caller wins; the station's own setting is read only when none is
  // passed.
  const LayoutZPL layout = LerLayout(IdLayout, numero, Resolucao.empty() ? ResolucaoEstacao() : Resolucao);
  // SqlFixa replaces only the query. The layout row is read first in any case, so its SQL field
  // must be filled even when it is not run.
  db::Query dados(kDataBase, Blank(SqlFixa) ? layout.sql : SqlFixa);
  // Every parameter must have an entry before anything is bound or run.
  for (const auto& nome : dados.ParamNames())
    if (!GetParam(labels::Upper(nome)))
      throw std::runtime_error("Parâmetro (" + nome + ") informado no SQL do Layout de Etiqueta (" + numero +
                               ") não previsto na Rotina de Impressão");
  for (const auto& nome : dados.ParamNames()) {
    // The loop above has already thrown for a name without an entry, so GetParam cannot return
    // null here.
    const TParametrosEtiqueta& p = *GetParam(labels::Upper(nome));
    dados.Bind(nome, ValorParametro(nome, p.valor, p.tipoDados));
  }
  dados.Open();
  // No rows means no label and still a true result. If the port fails on the third row, two labels
  // have already gone out and the rest are not tried.
  for (; !dados.Eof(); dados.Next()) {
    EnviarEtiquetaImpressora(PreencherModelo(layout.modelo, dados), Porta);
    // Runs once per row and after the send, so a row whose send throws is not marked. The id
    // arrives as a double and is rounded to a whole number.
    session::MarkLayoutUsed(kDataBase, std::llround(IdLayout));
  }
  return true;
}

void GravarPortaImpressora(const std::string& Texto, const std::string& Porta, bool DispositivoTexto) {
  const std::string dados = Texto + "\r\n";
  try {
    if (DispositivoTexto)
      printing::PrintTextOnDefault(dados);
    else
      printing::WriteToPort(Porta, dados);
  } catch (const printing::PortError& e) {
    // The stage is told apart only in the log; the exception carries one text for all stages.
    const char* passo = e.GetStage() == printing::Stage::Write   ? "Problemas ao enviar dados para a impressora ! "
                        : e.GetStage() == printing::Stage::Close ? "Problemas ao fechar a conexão com a impressora ! "
                                                                 : "";
    qCWarning(lcLabels).noquote() << passo << "Problemas ao abrir a porta" << QString::fromStdString(Porta) << "da impressora !"
                                  << e.what();
    throw EErroImpressora("Problemas ao abrir conexão com a porta " + Porta + " da impressora !");
  }
}

void EnviarEtiquetaImpressora(const std::string& Texto, const std::string& Porta) {
  // Returns before a port or spooler is touched, so a blank label does not feed even a line break.
  if (Blank(Texto)) return;
  if (labels::Upper(Porta) == "GENERIC") return EnviarEtiquetaSpooler("Generic", Texto);
  // TSPRN is compared in this exact case, unlike GENERIC; it sends the text to the default printer
  // instead of opening a port by that name.
  GravarPortaImpressora(Texto, Porta, Porta == "TSPRN");
}

void EnviarEtiquetaSpooler(const std::string& NomeImpressora, const std::string& Texto) { printing::SendRawJob(NomeImpressora, Texto); }
