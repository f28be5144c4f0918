#pragma once
// Pix operations of the boleto title: each call makes its own component and provider, configures
// them, calls the provider and releases both. Only bank 341 (Itaú) is served; any other bank code
// gives empty results without a call.
#include <QDate>
#include <QDateTime>
#include <string>

#include "pix/PixCDLoc.h"
#include "pix/PixCDPSPItau.h"

namespace pix {

inline constexpr const char* kMsgDevedorSemDocumento = "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ";

struct TConfiguracaoPix {
  std::string ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
  int Ambiente = ambTeste;
  int TimeOut = 0;
  double CodigoBanco = 0;
  std::string ClientID, ClientSecret;
  std::string ArqChavePrivada, ArqCertificado;
};

// The charge's own data; the title publishes it under the same names.
struct TCobrancaDados {
  std::string CompradorDocumento, CompradorNome;
  QDate Vencimento;
  int DiasPagarAposVenc = 0;
  double ValorOriginal = 0;
  int MultaModaliade = 0;
  double MultaValorPerc = 0;
  int JurosModaliade = 0;
  double JurosValorPerc = 0;
  int DescontoModaliade = 0;
  double DescontoValorPerc = 0;
  int TempoExpiracao = 0;
  bool AlterarValor = false;
};

struct TCobranca : TCobrancaDados {
  std::string QR_TXID, QR_IDLOCATION, QR_LOCATION;  // stored from an earlier call
};

struct TDadosQrCode {
  std::string idLocation, Location, QrCode, IdTX;
};

struct TDadosPagamento {
  std::string endToEndId;
  double Valor = 0;
  QDateTime DataHora;
  int Status = 0;       // TPixStatusCobranca
  std::string Retorno;  // the charge as JSON
};

// A new txid: 32 hexadecimal characters.
std::string NovoTxId();
// The debtor of a charge; throws EPixErro with kMsgDevedorSemDocumento for a name without CPF/CNPJ.
TPixDevedor DevedorDaCobranca(const TCobrancaDados& cobranca);

bool ConfigurarPSP(const TConfiguracaoPix& config, TPixCDLoc& pixCD, TPixCDPSPItau& psp);

TDadosQrCode CriarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
TDadosQrCode ConsultarLocationPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
TDadosQrCode CriarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
TDadosQrCode CriarCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
bool RemoverCobrancaVencimentoPix(const TConfiguracaoPix& config, const TCobranca& cobranca);
bool ConsultarCobrancaImediataPix(const TConfiguracaoPix& config, const TCobranca& cobranca, TDadosPagamento& pagamento,
                                  TPixCobCompleta& cobConsultada);
TDadosQrCode QrCodeCobrancaExistente(const TConfiguracaoPix& config, const TCobranca& cobranca);
TDadosQrCode QrCodeLocationArmazenada(const TConfiguracaoPix& config, const TCobranca& cobranca);

}  // namespace pix
