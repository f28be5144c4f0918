#pragma once
// The module's small global routines: server time, company, workstation name, sequences,
// configuration values, generic lookups. Each runs its own query on "Data_Base" (unless a
// connection name is given) and lets database errors propagate unless said otherwise.
#include <cstdint>
#include <string>

#include "platform/db/Value.h"

class QWidget;

std::string LeParametrosSessao();
db::DateTime DataHoraServidor();
int EmpresaAtual();
int64_t ProximoSequencial(const std::string& nome);
db::Value ValorConfig(const std::string& coluna);
db::Value BuscaValor(const std::string& tabela, const std::string& campo, const std::string& chave, const db::Value& valor,
                     const std::string& condicao = {});
std::string NomeEmpresa(int64_t codigo);
std::string NomeTerminal();
std::string HexParaTexto(const std::string& hex);
void MarcaUsoLayout(const std::string& conexao, int64_t idLayout);
// Lays the tool bar's direct children out from the left in "Tag" order (dynamic property "Tag").
void OrganizaToolBar(QWidget* toolBar);

namespace module {
// The name of the computer (at most 15 characters, the limit the plant's systems expect).
std::string NomeComputador();
}  // namespace module
