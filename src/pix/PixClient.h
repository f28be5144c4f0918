#pragma once
// Pix charge component: receiver data, environment, time-out, the provider (PSP) with its OAuth2
// client-credentials login over mutual TLS, and the endpoints /loc, /cob and /cobv of the
// published Pix API.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pix/PixError.h"
#include "pix/PixSchemas.h"
#include "platform/http/HttpClient.h"

namespace pix {

class PixClient;
class PixProvider;

constexpr int kDefaultTimeOut = 90000;  // ms, when the caller gives none

// Environments of the component (`Ambiente`).
enum PixEnvironment { ambTeste = 0, ambProducao = 1, ambPreProducao = 2 };
std::string EnvironmentName(int environment);  // the settings' suffix: "teste", "producao", "preproducao"

struct PixReceiver {
  std::string Nome, CEP, Cidade, UF;
};

// One endpoint of the API: a path under the provider's address and the problem of the last error answer.
class PixEndpoint {
 public:
  PixEndpoint(PixProvider& psp, std::string path) : psp_(psp), path_(std::move(path)) {}
  virtual ~PixEndpoint() = default;
  PixProblem Problema;

 protected:
  // The answer's JSON when the status is the expected one; otherwise the problem is filled.
  std::optional<Json> Call(const std::string& method, const std::string& parameter, const std::string& body, long expectedStatus,
                           const std::string& query = {});
  void LogOperation(const std::string& operation, const std::string& argument) const;
  // PATCH of a charge's status (a cob or a cobv); `revised` is the charge as answered.
  bool Revise(const std::string& txId, PixChargeStatus status, PixCharge& revised);
  PixProvider& psp_;

 private:
  std::string path_;
};

class LocationEndpoint : public PixEndpoint {
 public:
  explicit LocationEndpoint(PixProvider& psp) : PixEndpoint(psp, "/loc") {}
  PixLocationRequest LocSolicitada;
  PixLocation LocCompleta;
  std::string CopiaECola;

  bool CreateLocation(const std::string& txId);  // txId only names the call in the log
  bool QueryLocation(const std::string& locationId);
};

class ChargeEndpoint : public PixEndpoint {
 public:
  explicit ChargeEndpoint(PixProvider& psp) : PixEndpoint(psp, "/cob") {}
  PixChargeRequest CobSolicitada;
  PixCharge CobGerada, CobCompleta, CobRevisada;

  bool CreateImmediateCharge(const std::string& txId);
  bool QueryImmediateCharge(const std::string& txId, int revision = 0);
  bool ReviseCharge(const std::string& txId, PixChargeStatus status) { return Revise(txId, status, CobRevisada); }
};

class DueDateChargeEndpoint : public PixEndpoint {
 public:
  explicit DueDateChargeEndpoint(PixProvider& psp) : PixEndpoint(psp, "/cobv") {}
  PixDueDateChargeRequest CobVSolicitada;
  PixCharge CobVGerada, CobVRevisada;

  bool CreateCharge(const std::string& txId);
  bool ReviseCharge(const std::string& txId, PixChargeStatus status) { return Revise(txId, status, CobVRevisada); }
};

// Where and how a provider is reached in one environment; read from the installation settings.
struct ProviderAccess {
  std::string URLToken, URLPix;
  std::string ArqCA;              // extra CA file for the provider's server certificate
  std::string SenhaChavePrivada;  // password of ArqChavePrivada, when it is encrypted
};

class PixProvider {
 public:
  PixProvider();
  virtual ~PixProvider();
  PixProvider(const PixProvider&) = delete;
  PixProvider& operator=(const PixProvider&) = delete;

  std::string ChavePIX, ClientID, ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;

  LocationEndpoint& Loc() { return *loc_; }
  ChargeEndpoint& Cob() { return *cob_; }
  DueDateChargeEndpoint& CobV() { return *cobV_; }
  PixClient& PixCD() const;

  // The provider's addresses given by the caller, instead of the installation settings.
  void SetAccess(ProviderAccess access) { access_ = std::move(access); }

  // An authenticated call of the API; `path` is relative to the provider's API address.
  // Throws PixError when the provider cannot be reached or refuses the login.
  http::Response CallApi(const std::string& method, const std::string& path, const std::string& body);

 protected:
  virtual ProviderAccess ReadAccess(int environment) const = 0;
  // The caller's access when given, else the provider's own (ReadAccess).
  ProviderAccess Access(int environment) const { return access_ ? *access_ : ReadAccess(environment); }
  virtual void Authenticate();
  http::Request NewRequest(const std::string& method, const std::string& url) const;
  http::Response Send(const http::Request& req, bool logBody) const;

 private:
  friend class PixClient;
  PixClient* client_ = nullptr;
  std::optional<ProviderAccess> access_;
  std::string token_;
  std::chrono::steady_clock::time_point tokenExpiry_;
  std::unique_ptr<LocationEndpoint> loc_;
  std::unique_ptr<ChargeEndpoint> cob_;
  std::unique_ptr<DueDateChargeEndpoint> cobV_;
};

class PixClient {
 public:
  PixClient() = default;
  ~PixClient() { SetPSP(nullptr); }
  PixClient(const PixClient&) = delete;
  PixClient& operator=(const PixClient&) = delete;

  PixReceiver Recebedor;
  int Ambiente = ambTeste;
  int TimeOut = kDefaultTimeOut;  // ms, connect and read
  int NivelLog = 1;               // above 1: operations; above 2: requests; above 3: API bodies

  void SetPSP(PixProvider* psp);  // borrowed; nullptr detaches
  PixProvider* PSP() const { return psp_; }

  // The dynamic BR Code of a location with the receiver's data. Throws PixError when data is missing.
  std::string BuildDynamicQrCode(const std::string& location, const std::string& txid = {}) const;
  void Log(const std::string& line, int level) const;

 private:
  PixProvider* psp_ = nullptr;
};

}  // namespace pix
