#pragma once
// The Pix side of the boleto title: a title payable by boleto or by a Pix QR code.
#include <memory>
#include <string>

#include "pix/UPixLocation.h"

namespace pix {

// What the title asks of Pix: the provider's and the charge's data, and what an earlier call stored.
struct TEmissaoQrCode : TConfiguracaoPix, TCobrancaDados {
  int Gerar = 0;  // 1: the title carries a Pix QR code
  double ValorAbatimento = 0;
  std::string TXID, idLocation, Location;
};

struct TQrCodePIX {
  std::string idLocation, Location, QrCode, IdTX;
  void Limpar() { *this = {}; }
};

struct TPagamentoPix {
  std::string endToEndId;
  double Valor = 0;
  QDateTime DataHora;
  int Status = 0;
  std::string Retorno;
};

struct TConsultaImediata {
  TQrCodePIX QrCodePIX;
  std::unique_ptr<TPixCobCompleta> CobCompleta;  // the consulted charge
  TPagamentoPix DadosPagamento;
  std::string ConsultaJson, RetornoJson;
};

class TgbTitulo {
 public:
  TEmissaoQrCode EmissaoQrCode;
  TQrCodePIX QrCodePIX;

  const TQrCodePIX& GerarLocationPix();
  const TQrCodePIX& ConsultarLocation();  // failures are swallowed
  const TQrCodePIX& GerarCobrancaImediataPix();
  const TQrCodePIX& GerarCobrancaPix();
  std::unique_ptr<TConsultaImediata> ConsultarCobrancaImediataTXId();  // failures are swallowed

 private:
  bool Ativo() const { return EmissaoQrCode.Gerar == 1; }
  TConfiguracaoPix Configuracao() const { return EmissaoQrCode; }
  TCobranca Cobranca() const;
  void CopiarResultado(const TDadosQrCode& dados);
  int IdLocationNumerico() const;
};

}  // namespace pix
