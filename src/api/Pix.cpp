// The public Pix API over the boleto title's operations (pix/PixChargeOperations).
#include <pesagemabate/BrCode.h>
#include <pesagemabate/Pix.h>

#include "api/Errors.h"
#include "pix/DynamicQrCode.h"
#include "pix/ItauPixProvider.h"
#include "pix/PixChargeOperations.h"

namespace pesagemabate {
namespace {

pix::PixConfiguration Configuration(const PixAccount& a) {
  pix::PixConfiguration c;
  c.ChavePIX = a.pixKey;
  c.RecebedorNome = a.receiverName;
  c.RecebedorCEP = a.receiverPostalCode;
  c.RecebedorCidade = a.receiverCity;
  c.RecebedorUF = a.receiverState;
  c.Ambiente = static_cast<int>(a.environment);
  c.TimeOut = static_cast<int>(a.timeout.count());
  c.CodigoBanco = pix::kItauBankCode;
  c.ClientID = a.clientId;
  c.ClientSecret = a.clientSecret;
  c.ArqCertificado = a.certificateFile;
  c.ArqChavePrivada = a.privateKeyFile;
  return c;
}

PixChargeCode Code(const pix::QrCodeData& d) { return {d.IdTX, d.idLocation, d.Location, d.QrCode}; }

}  // namespace

std::string DynamicBrCode(const BrCodeFields& f) {
  return api::Translated([&] { return pix::DynamicQrCode{f.merchantName, f.merchantCity, f.postalCode, f.location, f.txid}.AsString(); });
}

std::uint16_t BrCodeChecksum(std::string_view data) { return pix::CRC16CCITT(data); }

PixCharges::PixCharges(PixAccount account) : account_(std::move(account)) {}

PixChargeCode PixCharges::CreateImmediateCharge(const PixChargeRequest& r) const {
  pix::Charge charge;
  charge.ValorOriginal = r.amount;
  charge.TempoExpiracao = r.expirationSeconds;
  charge.CompradorDocumento = r.debtorDocument;
  charge.CompradorNome = r.debtorName;
  charge.AlterarValor = r.amountChangeable;
  charge.QR_TXID = r.txid;
  return api::Translated([&] { return Code(pix::CreateImmediateCharge(Configuration(account_), charge)); });
}

PixChargeCode PixCharges::CreateLocation() const {
  return api::Translated([&] { return Code(pix::CreateLocation(Configuration(account_), pix::Charge{})); });
}

}  // namespace pesagemabate
