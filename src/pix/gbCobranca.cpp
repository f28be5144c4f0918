/*
 * Carries out the title's Pix actions: each takes a snapshot of EmissaoQrCode, hands it to the
 * provider functions and copies the answer into QrCodePIX. The returned reference is that same
 * member, so a later call changes what an earlier caller still holds. On a title without Pix the
 * generating methods clear QrCodePIX, while ConsultarLocation leaves it alone.
 */
#include "pix/gbCobranca.h"

#include <charconv>

namespace pix {

// The slice assignment copies the shared charge fields; the stored ids have other names and are
// copied one by one. It is a snapshot, so change EmissaoQrCode before calling this.
TCobranca TgbTitulo::Cobranca() const {
  TCobranca c;
  static_cast<TCobrancaDados&>(c) = EmissaoQrCode;
  c.QR_TXID = EmissaoQrCode.TXID;
  c.QR_IDLOCATION = EmissaoQrCode.idLocation;
  c.QR_LOCATION = EmissaoQrCode.Location;
  return c;
}

// Overwrites all four fields, so an empty result also wipes the previous QR code.
void TgbTitulo::CopiarResultado(const TDadosQrCode& dados) {
  QrCodePIX.idLocation = dados.idLocation;
  QrCodePIX.Location = dados.Location;
  QrCodePIX.QrCode = dados.QrCode;
  QrCodePIX.IdTX = dados.IdTX;
}

// Zero stands for "no usable id". " 42 " gives 42; blank text, "42a" or a number too large for int
// gives 0.
int TgbTitulo::IdLocationNumerico() const {
  const std::string& s = EmissaoQrCode.idLocation;
  const auto ini = s.find_first_not_of(' ');
  if (ini == std::string::npos) return 0;
  int id = 0;
  const auto fim = s.find_last_not_of(' ') + 1;
  const auto r = std::from_chars(s.data() + ini, s.data() + fim, id);
  return r.ec == std::errc() && r.ptr == s.data() + fim ? id : 0;
}

const TQrCodePIX& TgbTitulo::GerarLocationPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  if (EmissaoQrCode.idLocation.find_first_not_of(' ') != std::string::npos) {
    const TDadosQrCode dados = QrCodeLocationArmazenada(Configuracao(), Cobranca());
    // The copy would blank the txid when none is stored, and ConsultarCobrancaImediataTXId relies
    // on it, so the earlier one is put back.
    const std::string idTX = QrCodePIX.IdTX;
    CopiarResultado(dados);
    if (dados.IdTX.empty()) QrCodePIX.IdTX = idTX;
    return QrCodePIX;
  }
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarLocationPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

// When the lookup throws, QrCodePIX keeps its earlier content because the copy comes last;
// EmissaoQrCode.TXID is already cleared by then.
const TQrCodePIX& TgbTitulo::ConsultarLocation() {
  if (!Ativo() || IdLocationNumerico() <= 0) return QrCodePIX;
  try {
    EmissaoQrCode.TXID.clear();
    CopiarResultado(ConsultarLocationPix(Configuracao(), Cobranca()));
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarLocation:" << e.what();
  }
  return QrCodePIX;
}

const TQrCodePIX& TgbTitulo::GerarCobrancaImediataPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  // With the txid cleared, CriarCobrancaImediataPix goes straight to a new charge instead of
  // looking for an active one.
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarCobrancaImediataPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

const TQrCodePIX& TgbTitulo::GerarCobrancaPix() {
  if (!Ativo()) {
    QrCodePIX.Limpar();
    return QrCodePIX;
  }
  if (!EmissaoQrCode.TXID.empty()) {
    // The old due-date charge goes; a failure there must not keep the title without a new one.
    try {
      if (!RemoverCobrancaVencimentoPix(Configuracao(), Cobranca())) qCWarning(lcPix) << "old due-date charge not removed";
    } catch (const EPixErro& e) {
      qCWarning(lcPix) << "old due-date charge not removed:" << e.what();
    }
  }
  // Must come after the removal above, which finds the old charge by this txid.
  EmissaoQrCode.TXID.clear();
  CopiarResultado(CriarCobrancaVencimentoPix(Configuracao(), Cobranca()));
  return QrCodePIX;
}

// The result is never null. The location lookup refreshes QrCodePIX.IdTX; without a numeric
// location id, the txid of an earlier call is used.
std::unique_ptr<TConsultaImediata> TgbTitulo::ConsultarCobrancaImediataTXId() {
  auto consulta = std::make_unique<TConsultaImediata>();
  if (!Ativo()) return consulta;
  try {
    if (IdLocationNumerico() > 0) CopiarResultado(ConsultarLocationPix(Configuracao(), Cobranca()));
    consulta->ConsultaJson = QrCodePIX.IdTX;
    if (!QrCodePIX.IdTX.empty()) {
      // Cobranca() reads the txid from EmissaoQrCode, so it is stored there before the charge is
      // consulted.
      EmissaoQrCode.TXID = QrCodePIX.IdTX;
      TDadosPagamento pagamento;
      auto cob = std::make_unique<TPixCobCompleta>();
      // If this lookup returns false, RetornoJson stays empty and CobCompleta is a default charge
      // rather than null.
      ConsultarCobrancaImediataPix(Configuracao(), Cobranca(), pagamento, *cob);
      consulta->RetornoJson = pagamento.Retorno;
      consulta->DadosPagamento = {pagamento.endToEndId, pagamento.Valor, pagamento.DataHora, pagamento.Status, pagamento.Retorno};
      consulta->CobCompleta = std::move(cob);
    }
  } catch (const std::exception& e) {
    qCWarning(lcPix) << "ConsultarCobrancaImediataTXId:" << e.what();
  }
  consulta->QrCodePIX = QrCodePIX;
  return consulta;
}

}  // namespace pix
