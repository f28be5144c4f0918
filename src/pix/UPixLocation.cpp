/*
 * Runs the Pix operations of one charge against the provider. A call builds a TPixSessao from the
 * configuration, fills the endpoint's request from the charge, sends it under a new or stored txid
 * and flattens the answer into TDadosQrCode or TDadosPagamento. An endpoint that answers false
 * yields an empty result or false, while exceptions go on to the caller, except an EPixErro raised
 * while the QR text is built.
 */
#include "pix/UPixLocation.h"

#include <QUuid>
#include <cctype>

namespace pix {
namespace {

// Component and provider of one wrapper call, configured from the caller's data.
struct TPixSessao {
  // Configurado must stay declared last: members are initialised in declaration order, and
  // ConfigurarPSP needs PixCD and PSP already constructed.
  explicit TPixSessao(const TConfiguracaoPix& config) : Configurado(ConfigurarPSP(config, PixCD, PSP)) {}
  TPixCDLoc PixCD;
  TPixCDPSPItau PSP;
  bool Configurado;
};

// Blank text comes back empty, which callers test to choose a fallback. For " ab " the first kept
// index is 1 and the last 2, so 2 - 1 + 1 = 2 characters remain.
std::string Aparado(const std::string& s) {
  const auto ini = s.find_first_not_of(" \t\r\n");
  if (ini == std::string::npos) return {};
  return s.substr(ini, s.find_last_not_of(" \t\r\n") - ini + 1);
}

// A QR code that cannot be built leaves the text empty; the ids of what was created still reach the caller.
std::string QRCodeOuVazio(const TPixCDLoc& pixCD, const std::string& location, const std::string& txid = {}) {
  try {
    return pixCD.GerarQRCodeDinamico(location, txid);
  } catch (const EPixErro& e) {
    qCWarning(lcPix) << "dynamic QR code not built:" << e.what();
    return {};
  }
}

TDadosQrCode DadosDaLocation(const TPixLocCompleta& loc, std::string qrCode) {
  return {std::to_string(loc.id), loc.location, std::move(qrCode), loc.txId};
}

// The text sent by the provider wins; the QR code is built from the location only when that text
// is blank. A location id of 0 goes out as empty text, not "0", and the txid is the one the charge
// was requested with.
TDadosQrCode DadosDaCobranca(const TPixCDLoc& pixCD, const TPixCobCompleta& cob, const std::string& txid) {
  std::string qr = Aparado(cob.pixCopiaECola);
  if (qr.empty()) qr = QRCodeOuVazio(pixCD, cob.loc.location);
  return {cob.loc.id ? std::to_string(cob.loc.id) : std::string(), cob.loc.location, qr, txid};
}

// The QR code of a stored location (and txid, when there is one).
TDadosQrCode QrCodeArmazenado(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  // Needs a configured session although the ids come from storage, because the QR code is built
  // through the component that holds the receiver's data.
  TPixSessao s(config);
  if (!s.Configurado) return {};
  return {cobranca.QR_IDLOCATION, cobranca.QR_LOCATION, QRCodeOuVazio(s.PixCD, cobranca.QR_LOCATION, cobranca.QR_TXID), cobranca.QR_TXID};
}

}  // namespace

// Id128 leaves out braces and hyphens, so the txid holds only letters and digits.
std::string NovoTxId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

TPixDevedor DevedorDaCobranca(const TCobrancaDados& cobranca) {
  TPixDevedor devedor;
  devedor.nome = Aparado(cobranca.CompradorNome);
  // Without a name no debtor is sent, and the document is ignored even when filled in.
  if (devedor.nome.empty()) return devedor;
  std::string digitos;
  for (unsigned char c : cobranca.CompradorDocumento)
    if (std::isdigit(c)) digitos += static_cast<char>(c);
  // Callers fill the debtor before they contact the provider, so this stops the operation with
  // nothing created.
  if (digitos.empty()) throw EPixErro(kMsgDevedorSemDocumento);
  (digitos.size() < 12 ? devedor.cpf : devedor.cnpj) = digitos;
  return devedor;
}

// Returns whether the bank is served. The receiver, environment and time-out are set either way,
// so test the result before using the provider. pixCD is handed the address of psp: keep both
// alive together, as TPixSessao does.
bool ConfigurarPSP(const TConfiguracaoPix& config, TPixCDLoc& pixCD, TPixCDPSPItau& psp) {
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

// The charge parameter is unnamed because a location is created without charge data; only a fresh
// txid goes with the call.
TDadosQrCode CriarLocationPix(const TConfiguracaoPix& config, const TCobranca&) {
  TPixSessao s(config);
  if (!s.Configurado) return {};
  TACBrPixEndPointLoc& ep = s.PSP.epLoc();
  ep.LocSolicitada.Clear();
  if (!ep.CriarLocation(NovoTxId())) return {};
  std::string qr = Aparado(ep.CopiaECola);
  if (qr.empty()) qr = QRCodeOuVazio(s.PixCD, ep.LocCompleta.location);
  return DadosDaLocation(ep.LocCompleta, std::move(qr));
}

// Looks up the stored location id, but the location and txid returned are those of the provider's
// answer, and the QR code is built from that location.
TDadosQrCode ConsultarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixSessao s(config);
  if (!s.Configurado) return {};
  TACBrPixEndPointLoc& ep = s.PSP.epLoc();
  if (!ep.ConsultarLocation(cobranca.QR_IDLOCATION)) return {};
  return DadosDaLocation(ep.LocCompleta, QRCodeOuVazio(s.PixCD, ep.LocCompleta.location));
}

TDadosQrCode CriarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixSessao s(config);
  if (!s.Configurado) return {};
  TACBrPixEndPointCob& ep = s.PSP.epCob();
  TPixCobSolicitada& cob = ep.CobSolicitada;
  // Resets the endpoint's request so that only the fields set below are sent.
  cob = {};
  cob.chave = config.ChavePIX;
  cob.expiracao = cobranca.TempoExpiracao;
  cob.devedor = DevedorDaCobranca(cobranca);
  cob.valorOriginal = cobranca.ValorOriginal;
  cob.alterarValor = cobranca.AlterarValor;
  // A stored txid whose charge is still active is reused, so the payer doesn't get a second
  // payable charge. Any other status, or a failed lookup, leads to a new one under a new txid.
  if (!cobranca.QR_TXID.empty() && ep.ConsultarCobrancaImediata(cobranca.QR_TXID) && ep.CobCompleta.status == TPixStatusCobranca::stcATIVA)
    return QrCodeCobrancaExistente(config, cobranca);
  const std::string txid = NovoTxId();
  if (!ep.CriarCobrancaImediata(txid)) return {};
  return DadosDaCobranca(s.PixCD, ep.CobGerada, txid);
}

TDadosQrCode CriarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  TPixSessao s(config);
  if (!s.Configurado) return {};
  TACBrPixEndPointCobV& ep = s.PSP.epCobV();
  TPixCobVSolicitada& cob = ep.CobVSolicitada;
  cob = {};
  cob.chave = config.ChavePIX;
  cob.dataDeVencimento = cobranca.Vencimento;
  cob.validadeAposVencimento = cobranca.DiasPagarAposVenc;
  cob.devedor = DevedorDaCobranca(cobranca);
  cob.valorOriginal = cobranca.ValorOriginal;
  cob.multa = {cobranca.MultaModaliade, cobranca.MultaValorPerc};
  cob.juros = {cobranca.JurosModaliade, cobranca.JurosValorPerc};
  // The discount fills one of two places. With modality 1 and a value of 5, descontoDataFixa gets
  // one entry {due date, 5} and valorPerc stays at its default; with modality 3, valorPerc becomes
  // 5 and the list stays empty.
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

// No stored txid counts as success, since there is nothing to remove. Otherwise the charge is
// revised to the status "removed by the receiver"; a bank not served gives false.
bool RemoverCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  if (cobranca.QR_TXID.empty()) return true;
  TPixSessao s(config);
  if (!s.Configurado) return false;
  return s.PSP.epCobV().RevisarCobranca(cobranca.QR_TXID, TPixStatusCobranca::stcREMOVIDA_PELO_USUARIO_RECEBEDOR);
}

// True means the charge was read, not that it was paid: look at pagamento.Status. pagamento is
// reset first, so a false return leaves no old payment in it, whereas cobConsultada is written
// only after a successful lookup.
bool ConsultarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca, TDadosPagamento& pagamento,
                                  TPixCobCompleta& cobConsultada) {
  pagamento = {};
  if (cobranca.QR_TXID.empty()) return false;
  TPixSessao s(config);
  if (!s.Configurado) return false;
  TACBrPixEndPointCob& ep = s.PSP.epCob();
  if (!ep.ConsultarCobrancaImediata(cobranca.QR_TXID, 0)) return false;
  cobConsultada = ep.CobCompleta;
  pagamento.Status = static_cast<int>(cobConsultada.status);
  pagamento.Retorno = cobConsultada.AsJSON();
  // Payment data is taken only from a concluded charge that lists a payment, and then from the
  // first one; otherwise Valor stays 0 and endToEndId empty.
  if (cobConsultada.status == TPixStatusCobranca::stcCONCLUIDA && !cobConsultada.pix.empty()) {
    const TPixPagamento& p = cobConsultada.pix.front();
    pagamento.Valor = p.valor;
    pagamento.endToEndId = p.endToEndId;
    pagamento.DataHora = p.horario;
  }
  return true;
}

// Requires both txid and location; without either, the result is empty and no session is made.
TDadosQrCode QrCodeCobrancaExistente(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  if (cobranca.QR_TXID.empty() || cobranca.QR_LOCATION.empty()) return {};
  return QrCodeArmazenado(config, cobranca);
}

// Built here from the stored location, without asking the provider.
TDadosQrCode QrCodeLocationArmazenada(const TConfiguracaoPix& config, const TCobranca& cobranca) {
  // The txid isn't required here: a location not yet tied to a charge has none, and an empty one
  // is passed through.
  if (cobranca.QR_IDLOCATION.empty() || cobranca.QR_LOCATION.empty()) return {};
  return QrCodeArmazenado(config, cobranca);
}

}  // namespace pix
