#pragma once
// The few global routines the label printing needs (single-value lookup, layout use, workstation
// name, current company, hexadecimal UTF-16 text), kept here until the module's own global
// routines take their place. Each opens its own query on the named connection.
#include <cstdint>
#include <string>

#include "platform/db/Value.h"

namespace labels {

inline constexpr const char* kDataBase = "Data_Base";

// "SELECT campo FROM tabela WHERE chave = :1" [+ "AND (condicao)"], the key bound as text.
// Null when there is no row. The names are written by code, never taken from data.
db::Value BuscaValor(const std::string& conexao, const std::string& tabela, const std::string& campo, const std::string& chave,
                     const db::Value& valor, const std::string& condicao = {});
// Records the date the layout was last used.
void MarcaUsoLayout(const std::string& conexao, int64_t idLayout);
// The client machine of a remote session ("ClientName"), else the computer's name; upper case.
std::string NomeTerminal();
// The company selected in the database session.
int EmpresaAtual(const std::string& conexao = kDataBase);
// Hexadecimal digits read as UTF-16 little-endian text; stops quietly at the first bad digit.
std::string HexParaTexto(const std::string& hex);

}  // namespace labels
