/*
 * Turns the title's emission data into a charge, hands it to the Pix operations and keeps the
 * outcome in QrCodePIX, which the issuing calls return by reference. CopyResult never writes to
 * EmissaoQrCode, so a new location reaches a later call only once the caller has put it there. On
 * an inactive title the issuing calls clear QrCodePIX, while refreshing leaves it alone.
 */
#include "pix/BoletoTitle.h"

#include <charconv>

#include "platform/text/Text.h"

namespace pix {

// The assignment fills only the ChargeData part; the stored identifiers lie outside it and are
// copied by name. TXID is taken as it stands, so callers clear it first when the request must go
// without one.
Charge BoletoTitle::MakeCharge() const {
  Charge c;
  static_cast<ChargeData&>(c) = EmissaoQrCode;
  c.QR_TXID = EmissaoQrCode.TXID;
  c.QR_IDLOCATION = EmissaoQrCode.idLocation;
  c.QR_LOCATION = EmissaoQrCode.Location;
  return c;
}

void BoletoTitle::CopyResult(const QrCodeData& result) {
  QrCodePIX.idLocation = result.idLocation;
  QrCodePIX.Location = result.Location;
  QrCodePIX.QrCode = result.QrCode;
  QrCodePIX.IdTX = result.IdTX;
}

// The whole trimmed text must be a number: " 42 " gives 42, while "42a", an empty text or an
// overflow gives 0, which callers treat as no location.
int BoletoTitle::ParseLocationId() const {
  const std::string s = text::Trim(EmissaoQrCode.idLocation);
  int id = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), id);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() ? id : 0;
}

const PixQrCode& BoletoTitle::IssueLocation() {
  if (!IsActive()) {
    QrCodePIX.Clear();
    return QrCodePIX;
  }
  if (!text::IsBlank(EmissaoQrCode.idLocation)) {
    const QrCodeData result = BuildStoredLocationQrCode(Configuration(), MakeCharge());
    // CopyResult overwrites IdTX even with an empty value, so the known one is set aside and put
    // back if needed.
    const std::string storedTxId = QrCodePIX.IdTX;
    CopyResult(result);
    if (result.IdTX.empty()) QrCodePIX.IdTX = storedTxId;
    return QrCodePIX;
  }
  EmissaoQrCode.TXID.clear();
  CopyResult(CreateLocation(Configuration(), MakeCharge()));
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::RefreshLocation() {
  if (!IsActive() || ParseLocationId() <= 0) return QrCodePIX;
  try {
    EmissaoQrCode.TXID.clear();
    CopyResult(QueryLocation(Configuration(), MakeCharge()));
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarLocation:" << e.what();
  }
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::IssueImmediateCharge() {
  if (!IsActive()) {
    QrCodePIX.Clear();
    return QrCodePIX;
  }
  EmissaoQrCode.TXID.clear();
  CopyResult(CreateImmediateCharge(Configuration(), MakeCharge()));
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::IssueDueDateCharge() {
  if (!IsActive()) {
    QrCodePIX.Clear();
    return QrCodePIX;
  }
  if (!EmissaoQrCode.TXID.empty()) {
    // A payer the new charge would refuse must not cost the title the charge it has.
    if (Configuration().CodigoBanco == kItauBankCode) DebtorOfCharge(EmissaoQrCode);
    // The old due-date charge goes; a failure there must not keep the title without a new one.
    try {
      if (!RemoveDueDateCharge(Configuration(), MakeCharge())) qCWarning(lcPix) << "old due-date charge not removed";
    } catch (const PixError& e) {
      qCWarning(lcPix) << "old due-date charge not removed:" << e.what();
    }
  }
  // Cleared only now, because MakeCharge had to pass the old TXID to the removal.
  EmissaoQrCode.TXID.clear();
  CopyResult(CreateDueDateCharge(Configuration(), MakeCharge()));
  return QrCodePIX;
}

std::unique_ptr<ImmediateChargeQuery> BoletoTitle::QueryImmediateChargeByTxId() {
  auto query = std::make_unique<ImmediateChargeQuery>();
  if (!IsActive()) return query;
  try {
    if (ParseLocationId() > 0) CopyResult(QueryLocation(Configuration(), MakeCharge()));
    query->ConsultaJson = QrCodePIX.IdTX;
    if (!QrCodePIX.IdTX.empty()) {
      EmissaoQrCode.TXID = QrCodePIX.IdTX;
      PaymentData payment;
      auto cob = std::make_unique<PixCharge>();
      QueryImmediateCharge(Configuration(), MakeCharge(), payment, *cob);
      query->RetornoJson = payment.Retorno;
      query->DadosPagamento = payment;
      query->CobCompleta = std::move(cob);
    }
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarCobrancaImediataTXId:" << e.what();
  }
  // Reached after a failure too, so the caller gets whatever QrCodePIX held by then; CobCompleta
  // stays null unless the charge query succeeded.
  query->QrCodePIX = QrCodePIX;
  return query;
}

}  // namespace pix
