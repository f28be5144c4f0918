#pragma once
// The values a label request gives the parameters of a layout query, by parameter name.
#include <optional>
#include <string>
#include <vector>

#include "labels/U_EtiquetaZPL.h"

namespace labels {

enum class TipoLayout { Modelo, Colunas };  // template (ZPL) layouts, column layouts

struct ParametroLayout {
  TFieldType tipo;
  db::Value valor;
};

// Parameter names a request can supply, in the order template entries are listed.
const std::vector<std::string>& NomesParametrosEtiqueta();
// The type and value of parameter `nome` (any case) for a layout of kind `tipo`; nullopt when the
// request supplies none. Lookups (station, company of the line, session company) run only here.
std::optional<ParametroLayout> ParametroDaEtiqueta(const std::string& nome, const TEtiqueta& e, TipoLayout tipo);

}  // namespace labels
