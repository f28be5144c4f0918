/*
 * Turns the data of a charge title into calls of the Pix provider and flattens the answers into
 * plain result structs. An operation that needs the provider builds a PixSession, fills the
 * request of one endpoint, calls it and copies the answer out before the session and its login
 * token go away. A bank code that is not served or a refused call gives an empty result or false,
 * while a failed login or connection leaves as PixError. For a charge just created the provider's
 * own copy-and-paste text is preferred, and the QR text is built here only when that is empty.
 */
#include "pix/PixChargeOperations.h"

#include <QUuid>

#include "platform/text/Text.h"

namespace pix {
namespace {

// Component and provider of one wrapper call, configured from the caller's data.
struct PixSession {
  // Configurado must stay declared last: members are initialised in declaration order, and its
  // initialiser already uses PixCD and PSP. On the way out PSP is destroyed first and detaches
  // itself from PixCD, which is still alive then.
  explicit PixSession(const PixConfiguration& config) : Configurado(ConfigureProvider(config, PixCD, PSP)) {}
  PixClient PixCD;
  ItauPixProvider PSP;
  bool Configurado;
};

// A QR code that cannot be built leaves the text empty; the ids of what was created still reach the caller.
std::string BuildQrCodeOrEmpty(const PixClient& client, const std::string& location, const std::string& txid = {}) {
  try {
    return client.BuildDynamicQrCode(location, txid);
  } catch (const PixError& e) {
    qCWarning(lcPix) << "dynamic QR code not built:" << e.what();
    return {};
  }
}

QrCodeData CollectLocationData(const PixLocation& loc, std::string qrCode) {
  return {std::to_string(loc.id), loc.location, std::move(qrCode), loc.txId};
}

QrCodeData CollectChargeData(const PixClient& client, const PixCharge& cob, const std::string& txid) {
  std::string qr = text::Trim(cob.pixCopiaECola);
  if (qr.empty()) qr = BuildQrCodeOrEmpty(client, cob.loc.location);
  return {cob.loc.id ? std::to_string(cob.loc.id) : std::string(), cob.loc.location, qr, txid};
}

// The QR code of a stored location (and txid, when there is one).
QrCodeData BuildStoredQrCode(const PixConfiguration& config, const Charge& charge) {
  PixSession s(config);
  if (!s.Configurado) return {};
  return {charge.QR_IDLOCATION, charge.QR_LOCATION, BuildQrCodeOrEmpty(s.PixCD, charge.QR_LOCATION, charge.QR_TXID), charge.QR_TXID};
}

}  // namespace

// Id128 leaves out braces and hyphens, which keeps the txid within the 26 to 35 letters and digits
// that the Pix API asks for.
std::string NewTxId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

PixDebtor DebtorOfCharge(const ChargeData& charge) {
  PixDebtor debtor;
  debtor.nome = text::Trim(charge.CompradorNome);
  // Without a name the debtor stays empty and a document, if given, is ignored.
  if (debtor.nome.empty()) return debtor;
  // Punctuation is dropped before the length decides: "123.456.789-09" leaves 11 digits and goes
  // to cpf, while a CNPJ with its 14 digits goes to cnpj.
  const std::string digits = text::DigitsOnly(charge.CompradorDocumento);
  if (digits.empty()) throw PixError(kMsgDebtorWithoutDocument);
  (digits.size() < 12 ? debtor.cpf : debtor.cnpj) = digits;
  return debtor;
}

// Receiver, environment and time-out are copied whatever the bank; only the served one gets the
// provider attached and its credentials set. Without that attachment an endpoint call would throw
// in PixCD, so callers stop when this returns false.
bool ConfigureProvider(const PixConfiguration& config, PixClient& client, ItauPixProvider& psp) {
  client.Recebedor = {config.RecebedorNome, config.RecebedorCEP, config.RecebedorCidade, config.RecebedorUF};
  bool configured = false;
  if (config.CodigoBanco == kItauBankCode) {
    client.SetPSP(&psp);
    psp.ChavePIX = config.ChavePIX;
    psp.ClientID = config.ClientID;
    psp.ClientSecret = config.ClientSecret;
    psp.ArqChavePrivada = config.ArqChavePrivada;
    psp.ArqCertificado = config.ArqCertificado;
    if (config.Acesso) psp.SetAccess(*config.Acesso);
    configured = true;
  }
  client.Ambiente = config.Ambiente;
  client.TimeOut = config.TimeOut;
  return configured;
}

QrCodeData CreateLocation(const PixConfiguration& config, const Charge&) {
  PixSession s(config);
  if (!s.Configurado) return {};
  LocationEndpoint& ep = s.PSP.Loc();
  ep.LocSolicitada.Clear();
  if (!ep.CreateLocation(NewTxId())) return {};
  std::string qr = text::Trim(ep.CopiaECola);
  if (qr.empty()) qr = BuildQrCodeOrEmpty(s.PixCD, ep.LocCompleta.location);
  return CollectLocationData(ep.LocCompleta, std::move(qr));
}

QrCodeData QueryLocation(const PixConfiguration& config, const Charge& charge) {
  PixSession s(config);
  if (!s.Configurado) return {};
  LocationEndpoint& ep = s.PSP.Loc();
  if (!ep.QueryLocation(charge.QR_IDLOCATION)) return {};
  return CollectLocationData(ep.LocCompleta, BuildQrCodeOrEmpty(s.PixCD, ep.LocCompleta.location));
}

QrCodeData CreateImmediateCharge(const PixConfiguration& config, const Charge& charge) {
  PixSession s(config);
  if (!s.Configurado) return {};
  ChargeEndpoint& ep = s.PSP.Cob();
  PixChargeRequest& cob = ep.CobSolicitada;
  cob = {};
  cob.chave = config.ChavePIX;
  cob.expiracao = charge.TempoExpiracao;
  cob.devedor = DebtorOfCharge(charge);
  cob.valorOriginal = charge.ValorOriginal;
  cob.alterarValor = charge.AlterarValor;
  // A stored charge that is still active is reused, so a repeated request does not open a second
  // one; its QR code comes from the stored location. A missing txid, a refused query or another
  // status leads on to a new charge.
  if (!charge.QR_TXID.empty() && ep.QueryImmediateCharge(charge.QR_TXID) && ep.CobCompleta.status == PixChargeStatus::Ativa)
    return BuildExistingChargeQrCode(config, charge);
  const std::string txid = NewTxId();
  if (!ep.CreateImmediateCharge(txid)) return {};
  return CollectChargeData(s.PixCD, ep.CobGerada, txid);
}

QrCodeData CreateDueDateCharge(const PixConfiguration& config, const Charge& charge) {
  PixSession s(config);
  if (!s.Configurado) return {};
  DueDateChargeEndpoint& ep = s.PSP.CobV();
  PixDueDateChargeRequest& cob = ep.CobVSolicitada;
  cob = {};
  cob.chave = config.ChavePIX;
  cob.dataDeVencimento = charge.Vencimento;
  cob.validadeAposVencimento = charge.DiasPagarAposVenc;
  cob.devedor = DebtorOfCharge(charge);
  cob.valorOriginal = charge.ValorOriginal;
  cob.multa = {charge.MultaModaliade, charge.MultaValorPerc};
  cob.juros = {charge.JurosModaliade, charge.JurosValorPerc};
  // Modality 2 with value 5 and due date 2030-03-10 sends one descontoDataFixa entry for that day;
  // modality 3 with value 5 sends valorPerc alone.
  cob.desconto.modalidade = charge.DescontoModaliade;
  // Modalities 1 and 2 discount a fixed value or percentage up to a date: the due date.
  if (charge.DescontoModaliade == 1 || charge.DescontoModaliade == 2)
    cob.desconto.descontoDataFixa.push_back({charge.Vencimento, charge.DescontoValorPerc});
  else
    cob.desconto.valorPerc = charge.DescontoValorPerc;
  const std::string txid = NewTxId();
  if (!ep.CreateCharge(txid)) return {};
  return CollectChargeData(s.PixCD, ep.CobVGerada, txid);
}

bool RemoveDueDateCharge(const PixConfiguration& config, const Charge& charge) {
  // With no stored txid there is nothing to remove, so the caller gets success without a call.
  if (charge.QR_TXID.empty()) return true;
  PixSession s(config);
  if (!s.Configurado) return false;
  return s.PSP.CobV().ReviseCharge(charge.QR_TXID, PixChargeStatus::RemovidaPeloUsuarioRecebedor);
}

bool QueryImmediateCharge(const PixConfiguration& config, const Charge& charge, PaymentData& payment, PixCharge& queried) {
  // Reset first, so that a false return leaves no payment from an earlier query; queried keeps its
  // old content until a query succeeds.
  payment = {};
  if (charge.QR_TXID.empty()) return false;
  PixSession s(config);
  if (!s.Configurado) return false;
  ChargeEndpoint& ep = s.PSP.Cob();
  if (!ep.QueryImmediateCharge(charge.QR_TXID, 0)) return false;
  queried = ep.CobCompleta;
  payment.Status = static_cast<int>(queried.status);
  payment.Retorno = queried.AsJSON();
  // Payment details come only from a concluded charge, and from its first pix entry. An active
  // charge still returns true, with Status set and Valor 0.
  if (queried.status == PixChargeStatus::Concluida && !queried.pix.empty()) {
    const PixPayment& p = queried.pix.front();
    payment.Valor = p.valor;
    payment.endToEndId = p.endToEndId;
    payment.DataHora = p.horario;
  }
  return true;
}

bool CancelImmediateCharge(const PixConfiguration& config, const std::string& txid) {
  PixSession s(config);
  return s.Configurado && s.PSP.Cob().ReviseCharge(txid, PixChargeStatus::RemovidaPeloUsuarioRecebedor);
}

QrCodeData BuildExistingChargeQrCode(const PixConfiguration& config, const Charge& charge) {
  if (charge.QR_TXID.empty() || charge.QR_LOCATION.empty()) return {};
  return BuildStoredQrCode(config, charge);
}

// Built here from the stored location, without asking the provider.
QrCodeData BuildStoredLocationQrCode(const PixConfiguration& config, const Charge& charge) {
  if (charge.QR_IDLOCATION.empty() || charge.QR_LOCATION.empty()) return {};
  return BuildStoredQrCode(config, charge);
}

}  // namespace pix
