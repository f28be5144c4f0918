/*
 * Maps the parameter names of a layout query to typed values taken from a TEtiqueta. The table
 * kRegras pairs each name with a small function; NomesParametrosEtiqueta lists the names, and
 * ParametroDaEtiqueta finds one and runs only its function, so a station or company lookup happens
 * just when its parameter is asked for. The layout kind changes some answers: certain names are
 * supplied only for templates, and others differ in type or fallback.
 */
#include "labels/ParametrosEtiqueta.h"

#include "labels/LabelLookups.h"
#include "labels/Texto.h"
#include "platform/db/DataSet.h"

namespace labels {
namespace {

using Regra = std::optional<ParametroLayout> (*)(const TEtiqueta&, TipoLayout);

std::optional<ParametroLayout> Real(const db::Value& v) { return ParametroLayout{TFieldType::ftFloat, v}; }
std::optional<ParametroLayout> Real(long double v) { return Real(db::Value(static_cast<double>(v))); }
std::optional<ParametroLayout> Texto(const db::Value& v) { return ParametroLayout{TFieldType::ftString, v}; }
std::optional<ParametroLayout> DataHora(const db::Value& v) { return ParametroLayout{TFieldType::ftDateTime, v}; }
// The argument p is built before the kind is checked, so a lookup placed in it would run for
// column layouts too.
std::optional<ParametroLayout> SoModelo(TipoLayout t, std::optional<ParametroLayout> p) {
  return t == TipoLayout::Modelo ? p : std::nullopt;
}

// The company of the production line when the request names one; column layouts fall back to
// the request's company when the line has none.
db::Value EmpresaDaEtiqueta(const TEtiqueta& e, TipoLayout t) {
  // Zero means no production line, so the request's company is used without a lookup.
  if (e.idLinhaProducao == 0) return e.codigoEmpresa;
  db::Value v =
      session::LookupValue("ORVEX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", db::Value(static_cast<double>(e.idLinhaProducao)));
  // If the line's company reads as empty and the request has company 12, a column layout gets 12
  // while a template layout gets the empty looked-up value.
  return t == TipoLayout::Colunas && v.AsString().empty() ? e.codigoEmpresa : v;
}

// The station name is upper-cased to match upper(ESTACAO), so the case in which the row was stored
// does not matter.
db::Value Maquina() { return session::LookupValue("ORVEX_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA", "upper(ESTACAO)", Upper(session::WorkstationName())); }

// The rules capture nothing, which lets each lambda become a plain function pointer; what a rule
// needs must come from its two arguments or from the session.
struct Entrada {
  const char* nome;
  Regra regra;
};

// clang-format off
const Entrada kRegras[] = {
  {"ID_LOTE_ENTRADA", [](const TEtiqueta& e, TipoLayout) { return Real(e.idLoteEntrada); }},
  {"NUMERO_CAIXA", [](const TEtiqueta& e, TipoLayout) { return Texto(e.numeroCaixa); }},
  {"ID_IDIOMA", [](const TEtiqueta& e, TipoLayout) { return Real(e.idIdioma); }},
  {"MAQUINA", [](const TEtiqueta&, TipoLayout) { return Texto(Maquina()); }},
  {"DATA_IMPRESSA", [](const TEtiqueta& e, TipoLayout) { return DataHora(e.dataImpressa); }},
  {"DATA_PRODUCAO", [](const TEtiqueta& e, TipoLayout) { return DataHora(e.dataProducao); }},
  {"DATA", [](const TEtiqueta& e, TipoLayout t) { return SoModelo(t, DataHora(e.dataProducao)); }},
  {"PESO", [](const TEtiqueta& e, TipoLayout) { return Real(e.pesoLiquido); }},
  {"NUMERO_LOTE", [](const TEtiqueta& e, TipoLayout) { return Real(e.numeroLote); }},
  {"DATA_VALIDADE", [](const TEtiqueta& e, TipoLayout t) {
     // Column layouts get the expiry day alone as ftDate; templates get the date with its time.
     return t == TipoLayout::Colunas ? std::optional<ParametroLayout>({TFieldType::ftDate, e.dataValidade.date}) : DataHora(e.dataValidade); }},
  {"QUANTIDADE", [](const TEtiqueta& e, TipoLayout) { return Real(e.qtdPC); }},
  {"CODIGO_PRODUTO", [](const TEtiqueta& e, TipoLayout) { return Texto(e.codigoProduto); }},
  {"TARA_CAIXA", [](const TEtiqueta& e, TipoLayout) { return Real(e.taraCaixa); }},
  {"TARA_EMBALAGEM", [](const TEtiqueta& e, TipoLayout) { return Real(e.taraEmbalagem); }},
  {"PESO_BRUTO", [](const TEtiqueta& e, TipoLayout) { return Real(e.pesoBruto); }},
  {"PESO_LIQUIDO", [](const TEtiqueta& e, TipoLayout) { return Real(e.pesoLiquido); }},
  {"SEQUENCIAL_PRODUTO", [](const TEtiqueta& e, TipoLayout) { return Real(e.sequencialProduto); }},
  {"CODIGO_EMPRESA", [](const TEtiqueta& e, TipoLayout t) { return Real(EmpresaDaEtiqueta(e, t)); }},
  // Internal labels of template layouts carry the product code here (the plant's own convention).
  {"EMPRESA", [](const TEtiqueta& e, TipoLayout t) {
     // The product code is typed ftInteger here but ftString under CODIGO_PRODUTO, so
     // ValorParametro would convert it with AsInteger.
     return t == TipoLayout::Modelo && e.etiquetaInterna ? std::optional<ParametroLayout>({TFieldType::ftInteger, e.codigoProduto})
                                                         : Real(EmpresaDaEtiqueta(e, t)); }},
  {"CLIENTE", [](const TEtiqueta& e, TipoLayout) { return Real(e.codigoCliente); }},
  {"CODIGO_FABRICA", [](const TEtiqueta& e, TipoLayout) { return Texto(e.codigoFabricaCodBar); }},
  {"PRODUTO_SIMILAR", [](const TEtiqueta& e, TipoLayout) { return Texto(e.codigoProdutoSimilar); }},
  {"SEQUENCIAL_PRODUTO_SIMILAR", [](const TEtiqueta& e, TipoLayout) { return Real(e.sequencialProdutoSimilar); }},
  {"ID_CARCACA_PESAGEM", [](const TEtiqueta& e, TipoLayout) { return Real(e.idCarcacaPesagem); }},
  {"CRACHA", [](const TEtiqueta& e, TipoLayout) { return Texto(e.cracha); }},
  {"DATA_ABATE", [](const TEtiqueta& e, TipoLayout) { return DataHora(e.dataAbate); }},
  {"EMPRESA_CONECTADA", [](const TEtiqueta&, TipoLayout) { return Real(session::CurrentEmpresa()); }},
  {"ID_PALLET", [](const TEtiqueta& e, TipoLayout) { return Real(e.idPallet); }},
  {"ID_GANCHEIRA", [](const TEtiqueta& e, TipoLayout) { return Real(e.idGancheira); }},
  {"BANDA", [](const TEtiqueta& e, TipoLayout) { return std::optional<ParametroLayout>({TFieldType::ftInteger, e.banda}); }},
  {"RASTREABILIDADE", [](const TEtiqueta& e, TipoLayout t) { return SoModelo(t, Texto(e.rastreabilidade)); }},
  {"ID_TABELA_PCP", [](const TEtiqueta& e, TipoLayout t) { return SoModelo(t, Real(e.idTabelaPcp)); }},
  {"ID_ITEM_TABELA_PCP", [](const TEtiqueta& e, TipoLayout t) { return SoModelo(t, Real(e.idItemTabelaPcp)); }},
  {"CODIGO_BARRA", [](const TEtiqueta& e, TipoLayout t) {
     // Needs both an internal label and a template layout; otherwise the parameter is not
     // supplied.
     return e.etiquetaInterna ? SoModelo(t, Texto(e.codigoBarrasEtiquetaInterna)) : std::nullopt; }},
};
// clang-format on

}  // namespace

const std::vector<std::string>& NomesParametrosEtiqueta() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. The order is that of kRegras: moving a row there moves the name here.
  static const std::vector<std::string> nomes = [] {
    std::vector<std::string> v;
    for (const auto& r : kRegras) v.emplace_back(r.nome);
    return v;
  }();
  return nomes;
}

std::optional<ParametroLayout> ParametroDaEtiqueta(const std::string& nome, const TEtiqueta& e, TipoLayout tipo) {
  for (const auto& r : kRegras)
    if (db::SameName(r.nome, nome)) return r.regra(e, tipo);
  // Reached only for a name absent from the table. Callers get the same nullopt from a rule that
  // supplies nothing, so the two cases look alike to them.
  return std::nullopt;
}

}  // namespace labels
