#pragma once
// Client of the ECOTRACE cattle-traceability service. Operations never raise service failures:
// each makes up to three attempts (login, send), logs every attempt in the integration call log
// and returns whether a response arrived. A missing resource row raises before anything is sent.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/http/HttpClient.h"
#include "traceability/UDeDadosParaJSON.h"

class TFMXAutenticacao;
class TFMXRecursosAPI;

enum class TIntegracao {
  tiCorrelacionamento,
  tiClassificacaoAbate,
  tiCodigoDeBarra,
  tiPesoResgate,
  tiEscalaAbate,
  tiCancelaPeso,
  tiCancelaPesoMorto,
  tiAtualizaPeso,
  tiConsultaSequencialIA
};

class TFMXEcoTrace {
 public:
  // Neither argument is used: base URL and port come from the API row at every login.
  TFMXEcoTrace(const std::string& ABaseURL, int APorta);
  ~TFMXEcoTrace();
  TFMXEcoTrace(const TFMXEcoTrace&) = delete;
  TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

  const std::string& MSGRetorno() const { return FMSGRetorno; }
  void SetMSGRetorno(std::string v) { FMSGRetorno = std::move(v); }
  const std::string& DataBaseNameLog() const { return FDataBaseNameLog; }
  void SetDataBaseNameLog(const std::string& v);
  db::Connection* SQLConexao() const { return FSQLConnection; }
  void SetSQLConexao(db::Connection* v);
  bool IsDBX() const { return FIsDBX; }
  int CodigoEmpresaAutenticacao() const { return FCodigoEmpresaAutenticacao; }
  void SetCodigoEmpresaAutenticacao(int v) { FCodigoEmpresaAutenticacao = v; }
  // Read by the registry only when it is created: set it before DataBaseNameLog or SQLConexao.
  int IdApiIntegracao() const { return FIdApiIntegracao; }
  void SetIdApiIntegracao(int v) { FIdApiIntegracao = v; }
  const std::string& SeqCodBarras() const { return FSeqCodBarras; }
  void SetSeqCodBarras(std::string v) { FSeqCodBarras = std::move(v); }
  const std::string& LoteCodBarras() const { return FLoteCodBarras; }
  void SetLoteCodBarras(std::string v) { FLoteCodBarras = std::move(v); }
  const std::string& BandaCodBarras() const { return FBandaCodBarras; }
  void SetBandaCodBarras(std::string v) { FBandaCodBarras = std::move(v); }
  const std::string& Identificador() const { return FIdentificador; }
  void SetIdentificador(std::string v) { FIdentificador = std::move(v); }
  TIntegracao Integracao() const { return FIntegracao; }
  // Extra CA file for https endpoints (the installation setting http/ca_file by default).
  void SetCaFile(std::string v) { FCaFile = std::move(v); }

  // Logins; each returns the access token.
  std::string AutenticacaoExceptionEcoTraceMETODO();
  std::string AutenticacaoEcoTraceMETODO();
  std::string AutenticacaoExceptionEcoTraceMETODO_IA();

  bool AtualizaPesoEcotraceMETODO(db::DataSet* ADataSet);
  bool AtualizaPesoResgateEcotraceMETODO(db::DataSet* ADataSet);
  bool CancelaPesoEcotraceMETODO(db::DataSet* ADataSet);
  bool CancelaPesoMortoEcotraceMETODO();
  bool EnviaClassificaoAbateEcotraceMETODO(db::DataSet* ADataSet);
  bool EnviaCorrelacionamentoAbateEcotraceMETODO(db::DataSet* ADataSet);
  bool EscalaAbateEcotraceMETODO(db::DataSet* ADataSet, db::DataSet* ANotaFiscalDS);
  bool SolicitaCodigoBarrasEcotraceMETODO(db::DataSet* ADataSet);
  bool ConsultaSequencialMETODO_IA(const db::DateTime& ADataAbate, const std::string& ASequencia, int ABanda, std::string& ARetorno);

 private:
  using Recurso = std::string (TFMXRecursosAPI::*)();

  TFMXRecursosAPI& RecursoAPI();
  std::unique_ptr<TFMXAutenticacao> NovaAutenticacao(int AIDAPI) const;
  void SetServico(std::string AServico) { FServico = std::move(AServico); }
  http::Response Envia(const std::string& AMetodo, const std::string& AUrl, const std::string& ACorpo) const;
  // The REST transport: throws on a network failure, returns any answer with a status.
  http::Response EnviaREST(http::Request ARequest) const;

  struct PedidoLogin {
    std::string url, corpo;
  };
  PedidoLogin MontaLogin();
  bool ExecutaHTTP(const std::string& AToken, const std::string& ACorpo);
  bool ExecutaREST(const std::string& AToken, const std::string& AMetodo, const std::string& ACorpo);
  static std::string MontaJSONFalha(const std::string& AMensagem);
  void GravaLogIntegracao(const std::string& AEnvio, const std::string& ARetorno);

  // Operation skeleton: lookup, body, up to three attempts.
  bool ExecutaOperacao(TIntegracao AIntegracao, Recurso ARecurso, const std::string& ANome, db::DataSet* ADataSet,
                       const TListaDadosParaJSON& AMapa);
  bool TentaEnviar(TIntegracao AIntegracao, Recurso ARecurso, const std::string& ACorpo, bool ARelancaUltimaFalha = false);
  void GravaFalhaGeracaoJSON(const std::string& ANome, const std::string& ASuccess = "false");
  std::string MontaParametrosCodigoBarras(const std::string& ACorpo);
  void GravaCodigoBarras(const std::string& ARetorno, int64_t AIdCarcacaPesagem);

  std::string FSeqCodBarras;
  std::string FLoteCodBarras;
  std::string FBandaCodBarras;
  std::string FIdentificador;
  http::HttpClient FRestClient;
  std::vector<http::Header> FCabecalhos;  // custom request headers of the HTTP client
  std::string FMetodo = "GET";            // request method in effect on the HTTP client
  std::string FCaFile;
  std::string FMSGRetorno;
  std::string FServico;
  std::string FDataBaseNameLog;
  std::unique_ptr<TFMXRecursosAPI> FRecursoAPI;
  int FCodigoEmpresaAutenticacao = 0;
  int FIdApiIntegracao = 0;
  db::Connection* FSQLConnection = nullptr;
  bool FIsDBX = false;
  TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
};
