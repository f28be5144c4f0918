#pragma once
// Pix charge component: receiver data, environment, time-out, the provider (PSP) with its OAuth2
// client-credentials login over mutual TLS, and the endpoints /loc, /cob and /cobv of the
// published Pix API.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pix/PixErro.h"
#include "pix/PixSchemas.h"
#include "platform/http/HttpClient.h"

namespace pix {

class TPixCDLoc;
class TPixCDPSP;

constexpr int kTimeOutPadrao = 90000;  // ms, when the caller gives none

// Environments of the component (`Ambiente`).
enum TPixCDAmbiente { ambTeste = 0, ambProducao = 1, ambPreProducao = 2 };
std::string NomeAmbiente(int ambiente);  // the settings' suffix: "teste", "producao", "preproducao"

struct TPixRecebedor {
  std::string Nome, CEP, Cidade, UF;
};

// One endpoint of the API: a path under the provider's address and the problem of the last error answer.
class TPixEndPoint {
 public:
  TPixEndPoint(TPixCDPSP& psp, std::string caminho) : FPSP(psp), FCaminho(std::move(caminho)) {}
  virtual ~TPixEndPoint() = default;
  TPixProblema Problema;

 protected:
  // The answer's JSON when the status is the expected one; otherwise the problem is filled.
  std::optional<Json> Executar(const std::string& metodo, const std::string& parametro, const std::string& corpo, long statusEsperado,
                               const std::string& consulta = {});
  void RegistrarLog(const std::string& operacao, const std::string& argumento) const;
  TPixCDPSP& FPSP;

 private:
  std::string FCaminho;
};

class TACBrPixEndPointLoc : public TPixEndPoint {
 public:
  explicit TACBrPixEndPointLoc(TPixCDPSP& psp) : TPixEndPoint(psp, "/loc") {}
  TPixLocSolicitada LocSolicitada;
  TPixLocCompleta LocCompleta;
  std::string CopiaECola;

  bool CriarLocation(const std::string& TxId);  // TxId only names the call in the log
  bool ConsultarLocation(const std::string& idLocation);
};

class TACBrPixEndPointCob : public TPixEndPoint {
 public:
  explicit TACBrPixEndPointCob(TPixCDPSP& psp) : TPixEndPoint(psp, "/cob") {}
  TPixCobSolicitada CobSolicitada;
  TPixCobCompleta CobGerada, CobCompleta;

  bool CriarCobrancaImediata(const std::string& TxId);
  bool ConsultarCobrancaImediata(const std::string& TxId, int Revisao = 0);
};

class TACBrPixEndPointCobV : public TPixEndPoint {
 public:
  explicit TACBrPixEndPointCobV(TPixCDPSP& psp) : TPixEndPoint(psp, "/cobv") {}
  TPixCobVSolicitada CobVSolicitada;
  TPixCobCompleta CobVGerada, CobVRevisada;

  bool CriarCobranca(const std::string& TxId);
  bool RevisarCobranca(const std::string& TxId, TPixStatusCobranca Status);
};

// Where and how a provider is reached in one environment; read from the installation settings.
struct TPixAcessoPSP {
  std::string URLToken, URLPix;
  std::string ArqCA;              // extra CA file for the provider's server certificate
  std::string SenhaChavePrivada;  // password of ArqChavePrivada, when it is encrypted
};

class TPixCDPSP {
 public:
  TPixCDPSP();
  virtual ~TPixCDPSP();
  TPixCDPSP(const TPixCDPSP&) = delete;
  TPixCDPSP& operator=(const TPixCDPSP&) = delete;

  std::string ChavePIX, ClientID, ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;

  TACBrPixEndPointLoc& epLoc() { return *FepLoc; }
  TACBrPixEndPointCob& epCob() { return *FepCob; }
  TACBrPixEndPointCobV& epCobV() { return *FepCobV; }
  TPixCDLoc& PixCD() const;

  // An authenticated call of the API; `caminho` is relative to the provider's API address.
  // Throws EPixErro when the provider cannot be reached or refuses the login.
  http::Response Acessar(const std::string& metodo, const std::string& caminho, const std::string& corpo);

 protected:
  virtual TPixAcessoPSP Acesso(int ambiente) const = 0;
  virtual void Autenticar();
  http::Request NovaRequisicao(const std::string& metodo, const std::string& url) const;
  http::Response Enviar(const http::Request& req, bool registrarCorpo) const;

 private:
  friend class TPixCDLoc;
  TPixCDLoc* FPixCD = nullptr;
  std::string FToken;
  std::chrono::steady_clock::time_point FValidadeToken;
  std::unique_ptr<TACBrPixEndPointLoc> FepLoc;
  std::unique_ptr<TACBrPixEndPointCob> FepCob;
  std::unique_ptr<TACBrPixEndPointCobV> FepCobV;
};

class TPixCDLoc {
 public:
  TPixCDLoc() = default;
  ~TPixCDLoc() { SetPSP(nullptr); }
  TPixCDLoc(const TPixCDLoc&) = delete;
  TPixCDLoc& operator=(const TPixCDLoc&) = delete;

  TPixRecebedor Recebedor;
  int Ambiente = ambTeste;
  int TimeOut = kTimeOutPadrao;  // ms, connect and read
  int NivelLog = 1;              // above 1: operations; above 2: requests; above 3: API bodies

  void SetPSP(TPixCDPSP* psp);  // borrowed; nullptr detaches
  TPixCDPSP* PSP() const { return FPSP; }

  // The dynamic BR Code of a location with the receiver's data. Throws EPixErro when data is missing.
  std::string GerarQRCodeDinamico(const std::string& location, const std::string& txid = {}) const;
  void RegistrarLog(const std::string& linha, int nivel) const;

 private:
  TPixCDPSP* FPSP = nullptr;
};

}  // namespace pix
