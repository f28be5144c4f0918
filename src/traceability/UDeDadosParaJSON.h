#pragma once
// Mapping entries from a dataset column to a JSON member, and the conversion of records with a
// list of them (the request bodies of the traceability service).
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/json/Json.h"

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
 public:
  TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
      : FNomeColunaDataSet(std::move(ANomeColunaDataSet)), FNomeColunaAPI(std::move(ANomeColunaAPI)), FTipoDoCampoJSON(ATipoDoCampoJSon) {}

  const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
  void SetNomeColunaDataSet(std::string v) { FNomeColunaDataSet = std::move(v); }
  const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
  void SetNomeColunaAPI(std::string v) { FNomeColunaAPI = std::move(v); }
  TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
  void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

 private:
  std::string FNomeColunaDataSet;
  std::string FNomeColunaAPI;
  TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered mapping list; the entry's dataset column is its item text.
using TListaDadosParaJSON = std::vector<TDeDadosParaJSON>;

// The member value of an entry for the current record; nullopt when the kind writes no member.
std::optional<json::Value> ValorDoCampo(const db::DataSet& ADataSet, const TDeDadosParaJSON& AEntrada);

// The current record as a JSON object text (empty without a dataset). With AIncluiNotas the
// member "notas_fiscais" holds the array parsed from ANotasFiscais.
std::string RegistroParaJSON(const db::DataSet* ADataSet, const TListaDadosParaJSON& AMapa, const std::string& ANotasFiscais = {},
                             bool AIncluiNotas = false);
// Every record from the first as a JSON array text ("[]" when empty); leaves the dataset at its end.
std::string DataSetParaJSONArray(db::DataSet* ADataSet, const TListaDadosParaJSON& AMapa);
