#pragma once
// Labels look values up with the module's global routines (BuscaValor, EmpresaAtual, NomeTerminal,
// HexParaTexto, MarcaUsoLayout), on the shared connection.
#include "module/U_RotinasGlobais.h"

namespace labels {

inline constexpr const char* kDataBase = "Data_Base";

}  // namespace labels
