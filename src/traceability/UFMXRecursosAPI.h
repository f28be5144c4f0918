#pragma once
// The resource registry of one API: the endpoint of an operation by its name. The lookup is
// prepared on first use and only rebound afterwards.
#include <memory>
#include <string>

#include "platform/db/Query.h"

class TFMXRecursosAPI {
 public:
  TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI, int AIDAPI);
  TFMXRecursosAPI(db::Connection* ASQLConnection, const std::string& ANomeAPI, int AIDAPI);

  std::string AtualizaPeso();
  std::string AtualizaPesoResgate();
  std::string CancelaPeso();
  std::string CancelaPesoMorto();
  std::string ConsultaSequencialIA();
  std::string EnviaClassificacaoAbate();
  std::string EnviaCorrelacionamentoAbate();
  std::string EscalaAbate();
  std::string SolicitaCodigoBarras();

  const std::string& DBNAME() const { return FDBNAME; }
  void SetDBNAME(std::string v) { FDBNAME = std::move(v); }
  const std::string& NOMEAPI() const { return FNOMEAPI; }
  void SetNOMEAPI(std::string v) { FNOMEAPI = std::move(v); }
  int ULTIMOIDINTEGRACAO() const { return FULTIMOIDINTEGRACAO; }
  void SetULTIMOIDINTEGRACAO(int v) { FULTIMOIDINTEGRACAO = v; }
  db::Connection* SQLConnection() const { return FSQLConnection; }
  bool IsDBX() const { return FIsDBX; }

 private:
  std::string BuscaRecurso(const std::string& ANomeRecurso);

  db::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
  std::string FDBNAME;
  std::string FNOMEAPI;
  int FULTIMOIDINTEGRACAO = 0;
  std::string FSQL;                          // the lookup, API name and id fixed at construction
  std::unique_ptr<db::Query> FBuscaRecurso;  // made on first use, on the mode's connection
};
