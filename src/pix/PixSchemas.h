#pragma once
// The published Pix API's request and answer bodies used here (loc, cob, cobv, RFC 7807 problem).
#include <QDate>
#include <QDateTime>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pix {

using Json = nlohmann::ordered_json;

// Order and values as the charge status is numbered by callers (2 = concluded, 3 = removed by the receiver).
enum class TPixStatusCobranca { stcNENHUM = 0, stcATIVA, stcCONCLUIDA, stcREMOVIDA_PELO_USUARIO_RECEBEDOR, stcREMOVIDA_PELO_PSP };
TPixStatusCobranca StatusCobrancaDeTexto(const std::string& s);
std::string StatusCobrancaParaTexto(TPixStatusCobranca s);

// Amounts travel as strings with two decimals and a point, whatever the process locale.
std::string ValorPix(double valor);

struct TPixViolacao {
  std::string razao, propriedade, valor;
};

// RFC 7807 problem answer of the API.
struct TPixProblema {
  std::string type, title, detail, correlationId;
  int status = 0;
  std::vector<TPixViolacao> violacoes;
  void Clear() { *this = {}; }
  // An answer that is not a problem document still leaves its status and text here.
  void LerResposta(long httpStatus, const std::string& corpo);
};

struct TPixLocSolicitada {
  std::string tipoCob;  // "cob" or "cobv"; empty sends nothing
  void Clear() { tipoCob.clear(); }
  std::string AsJSON() const;
};

struct TPixLocCompleta {
  std::int64_t id = 0;
  std::string location, tipoCob, criacao, txId;
  void Clear() { *this = {}; }
  void LerJSON(const Json& j);
};

struct TPixDevedor {
  std::string cpf, cnpj, nome;
  bool Vazio() const { return cpf.empty() && cnpj.empty() && nome.empty(); }
  Json AsJSON() const;
};

struct TPixCobSolicitada {
  int expiracao = 0;
  TPixDevedor devedor;
  double valorOriginal = 0;
  bool alterarValor = false;
  std::string chave, solicitacaoPagador;
  std::string AsJSON() const;
};

struct TPixModalidadeValor {
  int modalidade = 0;  // 0: not sent
  double valorPerc = 0;
};

struct TPixDescontoDataFixa {
  QDate data;
  double valorPerc = 0;
};

struct TPixDesconto {
  int modalidade = 0;
  double valorPerc = 0;  // modalities other than the fixed-date ones
  std::vector<TPixDescontoDataFixa> descontoDataFixa;
};

struct TPixCobVSolicitada {
  QDate dataDeVencimento;
  int validadeAposVencimento = 0;
  TPixDevedor devedor;
  double valorOriginal = 0;
  TPixModalidadeValor multa, juros;
  TPixDesconto desconto;
  std::string chave, solicitacaoPagador;
  std::string AsJSON() const;
};

struct TPixPagamento {
  std::string endToEndId, txid;
  double valor = 0;
  QDateTime horario;
};

// A charge as the API answers it (created or consulted, cob or cobv); the whole answer is kept.
struct TPixCobCompleta {
  std::string txid, location, pixCopiaECola;
  int revisao = 0;
  TPixStatusCobranca status = TPixStatusCobranca::stcNENHUM;
  TPixLocCompleta loc;
  std::vector<TPixPagamento> pix;
  Json json;
  void Clear() { *this = {}; }
  void LerJSON(const Json& j);
  std::string AsJSON() const { return json.is_null() ? std::string("{}") : json.dump(); }
};

}  // namespace pix
