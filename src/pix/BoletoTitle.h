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
  void Limpar() { *this = {}; }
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

  const PixQrCode& GerarLocationPix();
  const PixQrCode& ConsultarLocation();  // failures are swallowed
  const PixQrCode& GerarCobrancaImediataPix();
  const PixQrCode& GerarCobrancaPix();
  std::unique_ptr<ImmediateChargeQuery> ConsultarCobrancaImediataTXId();  // failures are swallowed

 private:
  bool Ativo() const { return EmissaoQrCode.Gerar == 1; }
  PixConfiguration Configuracao() const { return EmissaoQrCode; }
  Charge Cobranca() const;
  void CopiarResultado(const QrCodeData& dados);
  int IdLocationNumerico() const;
};

}  // namespace pix
