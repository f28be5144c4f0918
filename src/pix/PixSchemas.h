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
enum class PixChargeStatus { None = 0, Ativa, Concluida, RemovidaPeloUsuarioRecebedor, RemovidaPeloPsp };
PixChargeStatus ParseChargeStatus(const std::string& s);
std::string FormatChargeStatus(PixChargeStatus s);

// Amounts travel as strings with two decimals and a point, whatever the process locale, rounded as
// the module rounds every number it writes (halves away from zero).
std::string FormatPixAmount(double amount);

struct PixViolation {
  std::string razao, propriedade, valor;
};

// RFC 7807 problem answer of the API.
struct PixProblem {
  std::string type, title, detail, correlationId;
  int status = 0;
  std::vector<PixViolation> violacoes;
  void Clear() { *this = {}; }
  // An answer that is not a problem document still leaves its status and text here.
  void ReadAnswer(long httpStatus, const std::string& body);
};

struct PixLocationRequest {
  std::string tipoCob;  // "cob" or "cobv"; empty sends nothing
  void Clear() { tipoCob.clear(); }
  std::string AsJSON() const;
};

struct PixLocation {
  std::int64_t id = 0;
  std::string location, tipoCob, criacao, txId;
  void Clear() { *this = {}; }
  void ReadJson(const Json& j);
};

struct PixDebtor {
  std::string cpf, cnpj, nome;
  bool IsEmpty() const { return cpf.empty() && cnpj.empty() && nome.empty(); }
  Json AsJSON() const;
};

struct PixChargeRequest {
  int expiracao = 0;
  PixDebtor devedor;
  double valorOriginal = 0;
  bool alterarValor = false;
  std::string chave, solicitacaoPagador;
  std::string AsJSON() const;
};

struct PixModalityValue {
  int modalidade = 0;  // 0: not sent
  double valorPerc = 0;
};

struct PixFixedDateDiscount {
  QDate data;
  double valorPerc = 0;
};

struct PixDiscount {
  int modalidade = 0;
  double valorPerc = 0;  // modalities other than the fixed-date ones
  std::vector<PixFixedDateDiscount> descontoDataFixa;
};

struct PixDueDateChargeRequest {
  QDate dataDeVencimento;
  int validadeAposVencimento = 0;
  PixDebtor devedor;
  double valorOriginal = 0;
  PixModalityValue multa, juros;
  PixDiscount desconto;
  std::string chave, solicitacaoPagador;
  std::string AsJSON() const;
};

struct PixPayment {
  std::string endToEndId, txid;
  double valor = 0;
  QDateTime horario;
};

// A charge as the API answers it (created or consulted, cob or cobv); the whole answer is kept.
struct PixCharge {
  std::string txid, location, pixCopiaECola;
  int revisao = 0;
  PixChargeStatus status = PixChargeStatus::None;
  PixLocation loc;
  std::vector<PixPayment> pix;
  Json json;
  void Clear() { *this = {}; }
  void ReadJson(const Json& j);
  std::string AsJSON() const { return json.is_null() ? std::string("{}") : json.dump(); }
};

}  // namespace pix
