#pragma once
// Writes the plans of the weighing station's statements (see PlanosEstacao.cpp).
#include <map>
#include <string>

#include "platform/db/Connection.h"

class TF_PesagemAbateNovo;

// `ms`: measured time per open of the station's read statements, by name.
void EscrevePlanos(TF_PesagemAbateNovo& e, db::Connection& c, const std::map<std::string, double>& ms, const std::string& arquivo);
