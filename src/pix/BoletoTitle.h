#pragma once
// The Pix side of the boleto title: a title payable by boleto or by a Pix QR code.
#include <memory>
#include <string>

#include "pix/PixChargeOperations.h"

namespace pix {

// What the title asks of Pix: the provider's and the charge's data, and what an earlier call stored.
struct QrCodeEmission : PixConfiguration, ChargeData {
  int Gerar = 0;  // 1: the title carries a Pix QR code
  double ValorAbatimento = 0;
  std::string TXID, idLocation, Location;
};

struct PixQrCode {
  std::string idLocation, Location, QrCode, IdTX;
  void Clear() { *this = {}; }
};

struct ImmediateChargeQuery {
  PixQrCode QrCodePIX;
  std::unique_ptr<PixCharge> CobCompleta;  // the consulted charge
  PaymentData DadosPagamento;
  std::string ConsultaJson, RetornoJson;
};

class BoletoTitle {
 public:
  QrCodeEmission EmissaoQrCode;
  PixQrCode QrCodePIX;

  const PixQrCode& IssueLocation();
  const PixQrCode& RefreshLocation();  // failures are swallowed
  const PixQrCode& IssueImmediateCharge();
  const PixQrCode& IssueDueDateCharge();
  std::unique_ptr<ImmediateChargeQuery> QueryImmediateChargeByTxId();  // failures are swallowed

 private:
  bool IsActive() const { return EmissaoQrCode.Gerar == 1; }
  PixConfiguration Configuration() const { return EmissaoQrCode; }
  Charge MakeCharge() const;
  void CopyResult(const QrCodeData& result);
  int ParseLocationId() const;
};

}  // namespace pix
