#pragma once
// Credentials and endpoint of one integrated API, read from the registry at construction.
// Two database modes, one abstraction: a connection known by name ("DBEcotrace", resolved
// through the session) or a connection object handed in by the caller (borrowed).
#include <string>

#include "platform/db/Connection.h"

// The connection of a mode: the named one when `dbName` is set, else `connection`. Throws
// db::Error when neither is available.
db::Connection& ConexaoDoModo(const std::string& dbName, db::Connection* connection);

class TFMXAutenticacao {
 public:
  TFMXAutenticacao(const std::string& ADBNAME, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI);
  TFMXAutenticacao(db::Connection* ASQLConnection, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI);

  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(std::string v) { FCNPJ = std::move(v); }
  const std::string& EMAIL() const { return FEMAIL; }
  void SetEMAIL(std::string v) { FEMAIL = std::move(v); }
  const std::string& SENHA() const { return FSENHA; }
  void SetSENHA(std::string v) { FSENHA = std::move(v); }
  const std::string& DBNAME() const { return FDBNAME; }
  void SetDBNAME(std::string v);
  const std::string& HOST() const { return FHOST; }
  void SetHOST(std::string v) { FHOST = std::move(v); }
  const std::string& PORTA() const { return FPORTA; }
  void SetPORTA(std::string v) { FPORTA = std::move(v); }
  const std::string& BASEURL() const { return FBASEURL; }
  void SetBASEURL(std::string v) { FBASEURL = std::move(v); }
  db::Connection* SQLCONNECTION() const { return FSQLConnection; }
  void SetSQLCONNECTION(db::Connection* v);
  bool IsDBX() const { return FIsDBX; }

  // Host and port of a URL "scheme://host:port": the port text is at most 10 characters.
  static void SeparaURL(const std::string& AURL, std::string& AHost, std::string& APorta);

 private:
  void Carrega(db::Connection& conexao, int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI);

  std::string FEMAIL;
  std::string FSENHA;
  std::string FCNPJ;
  std::string FDBNAME;
  std::string FPORTA;
  std::string FHOST;
  std::string FBASEURL;
  db::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
};
