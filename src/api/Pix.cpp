// The public Pix API over the boleto title's operations (pix/PixChargeOperations).
#include <pesagemabate/BrCode.h>
#include <pesagemabate/Pix.h>

#include <cmath>

#include "api/Errors.h"
#include "pix/DynamicQrCode.h"
#include "pix/ItauPixProvider.h"
#include "pix/PixChargeOperations.h"
#include "platform/text/Text.h"

namespace pesagemabate {
namespace {

// Built anew from the account for each operation, so nothing is kept between calls. The bank code
// is fixed, as the account has no field for it.
pix::PixConfiguration Configuration(const PixAccount& a) {
  pix::PixConfiguration c;
  c.ChavePIX = a.pixKey;
  c.RecebedorNome = a.receiverName;
  c.RecebedorCEP = a.receiverPostalCode;
  c.RecebedorCidade = a.receiverCity;
  c.RecebedorUF = a.receiverState;
  c.Ambiente = static_cast<int>(a.environment);
  // The bare count is passed on, in whatever unit the account's duration type has; changing that
  // type would change the timeout.
  c.TimeOut = static_cast<int>(a.timeout.count());
  c.CodigoBanco = pix::kItauBankCode;
  c.ClientID = a.clientId;
  c.ClientSecret = a.clientSecret;
  c.ArqCertificado = a.certificateFile;
  c.ArqChavePrivada = a.privateKeyFile;
  // The caller's access is used only when both addresses are given. With just one of them Acesso
  // keeps its default, and caFile and privateKeyPassword are left out as well.
  if (!a.tokenUrl.empty() && !a.apiUrl.empty()) {
    std::string api = a.apiUrl;
    while (!api.empty() && api.back() == '/') api.pop_back();  // endpoint paths begin with one
    c.Acesso = pix::ProviderAccess{a.tokenUrl, api, a.caFile, a.privateKeyPassword};
  }
  return c;
}

// The operations give an empty code when the provider refused (its answer is in the log) or the
// installation names no provider for the environment.
PixChargeCode Code(const pix::QrCodeData& d) {
  PixChargeCode code{d.IdTX, d.idLocation, d.Location, d.QrCode};
  // Thrown as a public Error, so Translated lets it through unchanged with this text.
  if (code.Empty())
    throw Error(text::Translate("PixCharges", "O provedor Pix não atendeu ao pedido (recusado ou sem endereço para o ambiente)."));
  return code;
}

// A number without a case of its own is reported as Active, so a new provider status needs a case
// here to be told apart.
PixChargeStatus StatusOf(int status) {
  switch (static_cast<pix::PixChargeStatus>(status)) {
    case pix::PixChargeStatus::Concluida:
      return PixChargeStatus::Completed;
    case pix::PixChargeStatus::RemovidaPeloUsuarioRecebedor:
      return PixChargeStatus::RemovedByReceiver;
    case pix::PixChargeStatus::RemovidaPeloPsp:
      return PixChargeStatus::RemovedByProvider;
    default:
      return PixChargeStatus::Active;
  }
}

}  // namespace

// Works from the given fields alone, without a PixAccount.
std::string DynamicBrCode(const BrCodeFields& f) {
  return api::Translated([&] { return pix::DynamicQrCode{f.merchantName, f.merchantCity, f.postalCode, f.location, f.txid}.AsString(); });
}

std::uint16_t BrCodeChecksum(std::string_view data) { return pix::CRC16CCITT(data); }

PixCharges::PixCharges(PixAccount account) : account_(std::move(account)) {}

PixChargeCode PixCharges::CreateImmediateCharge(const PixChargeRequest& r) const {
  pix::Charge charge;
  // Whole cents win whenever they aren't zero: 1990 gives 19.90 and amount is ignored. Zero cents
  // means amount is used.
  charge.ValorOriginal = r.amountCents != 0 ? static_cast<double>(r.amountCents) / 100 : r.amount;
  charge.TempoExpiracao = r.expirationSeconds;
  charge.CompradorDocumento = r.debtorDocument;
  charge.CompradorNome = r.debtorName;
  charge.AlterarValor = r.amountChangeable;
  charge.QR_TXID = r.txid;
  return api::Translated([&] { return Code(pix::CreateImmediateCharge(Configuration(account_), charge)); });
}

PixChargeCode PixCharges::CreateLocation() const {
  // Only the account matters here; the operation gets a default charge.
  return api::Translated([&] { return Code(pix::CreateLocation(Configuration(account_), pix::Charge{})); });
}

PixChargeState PixCharges::QueryCharge(const std::string& txid) const {
  return api::Translated([&] {
    pix::Charge charge;
    charge.QR_TXID = txid;
    pix::PaymentData payment;
    pix::PixCharge queried;
    // False becomes an exception, so payment and queried are read only after a successful query.
    if (!pix::QueryImmediateCharge(Configuration(account_), charge, payment, queried))
      throw Error(text::FillArgs(text::Translate("PixCharges", "O provedor Pix não informou a cobrança %1."), {txid}));
    // Rounded, not truncated: 19.99 * 100 is slightly below 1999 in a double, and a plain cast
    // would lose a cent.
    PixChargeState state{StatusOf(payment.Status), std::llround(payment.Valor * 100), payment.endToEndId, {}};
    // Without a valid date, paidAt keeps its initial value instead of an unusable text.
    if (payment.DataHora.isValid()) state.paidAt = payment.DataHora.toString(Qt::ISODateWithMs).toStdString();
    return state;
  });
}

// Returns normally only when the operation reports success; a refusal is an Error naming the txid.
void PixCharges::CancelCharge(const std::string& txid) const {
  api::Translated([&] {
    if (!pix::CancelImmediateCharge(Configuration(account_), txid))
      throw Error(text::FillArgs(text::Translate("PixCharges", "O provedor Pix não removeu a cobrança %1."), {txid}));
  });
}

}  // namespace pesagemabate
