#pragma once
// Pix operations of the boleto title: each call makes its own component and provider, configures
// them, calls the provider and releases both. Only bank 341 (Itaú) is served; any other bank code
// gives empty results without a call.
#include <QDate>
#include <QDateTime>
#include <optional>
#include <string>

#include "pix/ItauPixProvider.h"
#include "pix/PixClient.h"

namespace pix {

inline constexpr const char* kMsgDebtorWithoutDocument = "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ";

struct PixConfiguration {
  std::string ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = ambTeste;
  int TimeOut = 0;
  double CodigoBanco = 0;
  std::string ClientID, ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;
  // The provider's addresses from the caller; none: the installation settings ([pix_itau]).
  std::optional<ProviderAccess> Acesso;
};

// The charge's own data; the title publishes it under the same names.
struct ChargeData {
  std::string CompradorDocumento, CompradorNome;
  QDate Vencimento;
  int DiasPagarAposVenc = 0;
  double ValorOriginal = 0;
  int MultaModaliade = 0;
  double MultaValorPerc = 0;
  int JurosModaliade = 0;
  double JurosValorPerc = 0;
  int DescontoModaliade = 0;
  double DescontoValorPerc = 0;
  int TempoExpiracao = 0;
  bool AlterarValor = false;
};

struct Charge : ChargeData {
  std::string QR_TXID, QR_IDLOCATION, QR_LOCATION;  // stored from an earlier call
};

struct QrCodeData {
  std::string idLocation, Location, QrCode, IdTX;
};

struct PaymentData {
  std::string endToEndId;
  double Valor = 0;
  QDateTime DataHora;
  int Status = 0;       // PixChargeStatus
  std::string Retorno;  // the charge as JSON
};

// A new txid: 32 hexadecimal characters.
std::string NewTxId();
// The debtor of a charge; throws PixError with kMsgDebtorWithoutDocument for a name without CPF/CNPJ.
PixDebtor DebtorOfCharge(const ChargeData& charge);

bool ConfigureProvider(const PixConfiguration& config, PixClient& client, ItauPixProvider& psp);

QrCodeData CreateLocation(const PixConfiguration& config, const Charge& charge);
QrCodeData QueryLocation(const PixConfiguration& config, const Charge& charge);
QrCodeData CreateImmediateCharge(const PixConfiguration& config, const Charge& charge);
QrCodeData CreateDueDateCharge(const PixConfiguration& config, const Charge& charge);
bool RemoveDueDateCharge(const PixConfiguration& config, const Charge& charge);
bool QueryImmediateCharge(const PixConfiguration& config, const Charge& charge, PaymentData& payment, PixCharge& queried);
// Removes an immediate charge (status REMOVIDA_PELO_USUARIO_RECEBEDOR); false when the provider refuses.
bool CancelImmediateCharge(const PixConfiguration& config, const std::string& txid);
QrCodeData BuildExistingChargeQrCode(const PixConfiguration& config, const Charge& charge);
QrCodeData BuildStoredLocationQrCode(const PixConfiguration& config, const Charge& charge);

}  // namespace pix
