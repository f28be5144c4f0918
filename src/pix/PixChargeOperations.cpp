#include "pix/PixChargeOperations.h"

#include <QUuid>

#include "platform/text/Text.h"

namespace pix {
namespace {

// Component and provider of one wrapper call, configured from the caller's data.
struct PixSession {
  explicit PixSession(const PixConfiguration& config) : Configurado(ConfigurarPSP(config, PixCD, PSP)) {}
  PixClient PixCD;
  ItauPixProvider PSP;
  bool Configurado;
};

// A QR code that cannot be built leaves the text empty; the ids of what was created still reach the caller.
std::string QRCodeOuVazio(const PixClient& pixCD, const std::string& location, const std::string& txid = {}) {
  try {
    return pixCD.GerarQRCodeDinamico(location, txid);
  } catch (const PixError& e) {
    qCWarning(lcPix) << "dynamic QR code not built:" << e.what();
    return {};
  }
}

QrCodeData DadosDaLocation(const PixLocation& loc, std::string qrCode) {
  return {std::to_string(loc.id), loc.location, std::move(qrCode), loc.txId};
}

QrCodeData DadosDaCobranca(const PixClient& pixCD, const PixCharge& cob, const std::string& txid) {
  std::string qr = text::Trim(cob.pixCopiaECola);
  if (qr.empty()) qr = QRCodeOuVazio(pixCD, cob.loc.location);
  return {cob.loc.id ? std::to_string(cob.loc.id) : std::string(), cob.loc.location, qr, txid};
}

// The QR code of a stored location (and txid, when there is one).
QrCodeData QrCodeArmazenado(const PixConfiguration& config, const Charge& cobranca) {
  PixSession s(config);
  if (!s.Configurado) return {};
  return {cobranca.QR_IDLOCATION, cobranca.QR_LOCATION, QRCodeOuVazio(s.PixCD, cobranca.QR_LOCATION, cobranca.QR_TXID), cobranca.QR_TXID};
}

}  // namespace

std::string NovoTxId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

PixDebtor DevedorDaCobranca(const ChargeData& cobranca) {
  PixDebtor devedor;
  devedor.nome = text::Trim(cobranca.CompradorNome);
  if (devedor.nome.empty()) return devedor;
  const std::string digitos = text::DigitsOnly(cobranca.CompradorDocumento);
  if (digitos.empty()) throw PixError(kMsgDevedorSemDocumento);
  (digitos.size() < 12 ? devedor.cpf : devedor.cnpj) = digitos;
  return devedor;
}

bool ConfigurarPSP(const PixConfiguration& config, PixClient& pixCD, ItauPixProvider& psp) {
  pixCD.Recebedor = {config.RecebedorNome, config.RecebedorCEP, config.RecebedorCidade, config.RecebedorUF};
  bool configurado = false;
  if (config.CodigoBanco == kCodigoBancoItau) {
    pixCD.SetPSP(&psp);
    psp.ChavePIX = config.ChavePIX;
    psp.ClientID = config.ClientID;
    psp.ClientSecret = config.ClientSecret;
    psp.ArqChavePrivada = config.ArqChavePrivada;
    psp.ArqCertificado = config.ArqCertificado;
    configurado = true;
  }
  pixCD.Ambiente = config.Ambiente;
  pixCD.TimeOut = config.TimeOut;
  return configurado;
}

QrCodeData CriarLocationPix(const PixConfiguration& config, const Charge&) {
  PixSession s(config);
  if (!s.Configurado) return {};
  LocationEndpoint& ep = s.PSP.Loc();
  ep.LocSolicitada.Clear();
  if (!ep.CriarLocation(NovoTxId())) return {};
  std::string qr = text::Trim(ep.CopiaECola);
  if (qr.empty()) qr = QRCodeOuVazio(s.PixCD, ep.LocCompleta.location);
  return DadosDaLocation(ep.LocCompleta, std::move(qr));
}

QrCodeData ConsultarLocationPix(const PixConfiguration& config, const Charge& cobranca) {
  PixSession s(config);
  if (!s.Configurado) return {};
  LocationEndpoint& ep = s.PSP.Loc();
  if (!ep.ConsultarLocation(cobranca.QR_IDLOCATION)) return {};
  return DadosDaLocation(ep.LocCompleta, QRCodeOuVazio(s.PixCD, ep.LocCompleta.location));
}

QrCodeData CriarCobrancaImediataPix(const PixConfiguration& config, const Charge& cobranca) {
  PixSession s(config);
  if (!s.Configurado) return {};
  ChargeEndpoint& ep = s.PSP.Cob();
  PixChargeRequest& cob = ep.CobSolicitada;
  cob = {};
  cob.chave = config.ChavePIX;
  cob.expiracao = cobranca.TempoExpiracao;
  cob.devedor = DevedorDaCobranca(cobranca);
  cob.valorOriginal = cobranca.ValorOriginal;
  cob.alterarValor = cobranca.AlterarValor;
  if (!cobranca.QR_TXID.empty() && ep.ConsultarCobrancaImediata(cobranca.QR_TXID) && ep.CobCompleta.status == PixChargeStatus::Ativa)
    return QrCodeCobrancaExistente(config, cobranca);
  const std::string txid = NovoTxId();
  if (!ep.CriarCobrancaImediata(txid)) return {};
  return DadosDaCobranca(s.PixCD, ep.CobGerada, txid);
}

QrCodeData CriarCobrancaVencimentoPix(const PixConfiguration& config, const Charge& cobranca) {
  PixSession s(config);
  if (!s.Configurado) return {};
  DueDateChargeEndpoint& ep = s.PSP.CobV();
  PixDueDateChargeRequest& cob = ep.CobVSolicitada;
  cob = {};
  cob.chave = config.ChavePIX;
  cob.dataDeVencimento = cobranca.Vencimento;
  cob.validadeAposVencimento = cobranca.DiasPagarAposVenc;
  cob.devedor = DevedorDaCobranca(cobranca);
  cob.valorOriginal = cobranca.ValorOriginal;
  cob.multa = {cobranca.MultaModaliade, cobranca.MultaValorPerc};
  cob.juros = {cobranca.JurosModaliade, cobranca.JurosValorPerc};
  cob.desconto.modalidade = cobranca.DescontoModaliade;
  // Modalities 1 and 2 discount a fixed value or percentage up to a date: the due date.
  if (cobranca.DescontoModaliade == 1 || cobranca.DescontoModaliade == 2)
    cob.desconto.descontoDataFixa.push_back({cobranca.Vencimento, cobranca.DescontoValorPerc});
  else
    cob.desconto.valorPerc = cobranca.DescontoValorPerc;
  const std::string txid = NovoTxId();
  if (!ep.CriarCobranca(txid)) return {};
  return DadosDaCobranca(s.PixCD, ep.CobVGerada, txid);
}

bool RemoverCobrancaVencimentoPix(const PixConfiguration& config, const Charge& cobranca) {
  if (cobranca.QR_TXID.empty()) return true;
  PixSession s(config);
  if (!s.Configurado) return false;
  return s.PSP.CobV().RevisarCobranca(cobranca.QR_TXID, PixChargeStatus::RemovidaPeloUsuarioRecebedor);
}

bool ConsultarCobrancaImediataPix(const PixConfiguration& config, const Charge& cobranca, PaymentData& pagamento,
                                  PixCharge& cobConsultada) {
  pagamento = {};
  if (cobranca.QR_TXID.empty()) return false;
  PixSession s(config);
  if (!s.Configurado) return false;
  ChargeEndpoint& ep = s.PSP.Cob();
  if (!ep.ConsultarCobrancaImediata(cobranca.QR_TXID, 0)) return false;
  cobConsultada = ep.CobCompleta;
  pagamento.Status = static_cast<int>(cobConsultada.status);
  pagamento.Retorno = cobConsultada.AsJSON();
  if (cobConsultada.status == PixChargeStatus::Concluida && !cobConsultada.pix.empty()) {
    const PixPayment& p = cobConsultada.pix.front();
    pagamento.Valor = p.valor;
    pagamento.endToEndId = p.endToEndId;
    pagamento.DataHora = p.horario;
  }
  return true;
}

QrCodeData QrCodeCobrancaExistente(const PixConfiguration& config, const Charge& cobranca) {
  if (cobranca.QR_TXID.empty() || cobranca.QR_LOCATION.empty()) return {};
  return QrCodeArmazenado(config, cobranca);
}

// Built here from the stored location, without asking the provider.
QrCodeData QrCodeLocationArmazenada(const PixConfiguration& config, const Charge& cobranca) {
  if (cobranca.QR_IDLOCATION.empty() || cobranca.QR_LOCATION.empty()) return {};
  return QrCodeArmazenado(config, cobranca);
}

}  // namespace pix
