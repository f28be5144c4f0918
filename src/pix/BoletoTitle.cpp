#include "pix/BoletoTitle.h"

#include <charconv>

#include "platform/text/Text.h"

namespace pix {

Charge BoletoTitle::Cobranca() const {
  Charge c;
  static_cast<ChargeData&>(c) = EmissaoQrCode;
  c.QR_TXID = EmissaoQrCode.TXID;
  c.QR_IDLOCATION = EmissaoQrCode.idLocation;
  c.QR_LOCATION = EmissaoQrCode.Location;
  return c;
}

void BoletoTitle::CopiarResultado(const QrCodeData& dados) {
  QrCodePIX.idLocation = dados.idLocation;
  QrCodePIX.Location = dados.Location;
  QrCodePIX.QrCode = dados.QrCode;
  QrCodePIX.IdTX = dados.IdTX;
}

int BoletoTitle::IdLocationNumerico() const {
  const std::string s = text::Trim(EmissaoQrCode.idLocation);
  int id = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), id);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() ? id : 0;
}

const PixQrCode& BoletoTitle::GerarLocationPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  if (!text::IsBlank(EmissaoQrCode.idLocation)) {
    const QrCodeData dados = QrCodeLocationArmazenada(Configuracao(), Cobranca());
    const std::string idTX = QrCodePIX.IdTX;
    CopiarResultado(dados);
    if (dados.IdTX.empty()) QrCodePIX.IdTX = idTX;
    return QrCodePIX;
  }
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarLocationPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::ConsultarLocation() {
  if (!Ativo() || IdLocationNumerico() <= 0) return QrCodePIX;
  try {
    EmissaoQrCode.TXID.clear();
    CopiarResultado(ConsultarLocationPix(Configuracao(), Cobranca()));
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarLocation:" << e.what();
  }
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::GerarCobrancaImediataPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarCobrancaImediataPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

const PixQrCode& BoletoTitle::GerarCobrancaPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  if (!EmissaoQrCode.TXID.empty()) {
    // The old due-date charge goes; a failure there must not keep the title without a new one.
    try {
      if (!RemoverCobrancaVencimentoPix(Configuracao(), Cobranca())) qCWarning(lcPix) << "old due-date charge not removed";
    } catch (const PixError& e) {
      qCWarning(lcPix) << "old due-date charge not removed:" << e.what();
    }
  }
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarCobrancaVencimentoPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

std::unique_ptr<ImmediateChargeQuery> BoletoTitle::ConsultarCobrancaImediataTXId() {
  auto consulta = std::make_unique<ImmediateChargeQuery>();
  if (!Ativo()) return consulta;
  try {
    if (IdLocationNumerico() > 0) CopiarResultado(ConsultarLocationPix(Configuracao(), Cobranca()));
    consulta->ConsultaJson = QrCodePIX.IdTX;
    if (!QrCodePIX.IdTX.empty()) {
      EmissaoQrCode.TXID = QrCodePIX.IdTX;
      PaymentData pagamento;
      auto cob = std::make_unique<PixCharge>();
      ConsultarCobrancaImediataPix(Configuracao(), Cobranca(), pagamento, *cob);
      consulta->RetornoJson = pagamento.Retorno;
      consulta->DadosPagamento = pagamento;
      consulta->CobCompleta = std::move(cob);
    }
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarCobrancaImediataTXId:" << e.what();
  }
  consulta->QrCodePIX = QrCodePIX;
  return consulta;
}

}  // namespace pix
