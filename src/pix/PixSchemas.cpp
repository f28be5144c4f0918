/*
 * Converts between the JSON of the Pix API and the structs that the endpoints use. Requests leave
 * out optional parts that are unset, and answers are read leniently, so a missing or null field
 * gives an empty or default value instead of an exception. The readers clear their struct first,
 * so nothing from an earlier answer remains. Amounts travel as text and charge states as the API's
 * words, both converted here.
 */
#include "pix/PixSchemas.h"

#include <array>
#include <charconv>

#include "platform/json/Json.h"

namespace pix {
namespace {

// The index is the numeric value of PixChargeStatus, so the order must match the enum; entry 0 is
// the place of an unknown state.
constexpr std::array<const char*, 5> kStatus = {"", "ATIVA", "CONCLUIDA", "REMOVIDA_PELO_USUARIO_RECEBEDOR", "REMOVIDA_PELO_PSP"};

// A value that is not a string is returned as its JSON text, so the number 12 becomes "12" and is
// not lost.
std::string ReadText(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

double ReadAmount(const Json& j, const char* key) {
  const std::string s = ReadText(j, key);
  double v = 0;
  // from_chars expects a decimal point whatever the locale: "10.50" gives 10.5. Text that is empty
  // or does not start with a number leaves v at 0.
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

void PutModality(Json& target, const char* key, const PixModalityValue& m) {
  if (m.modalidade > 0) target[key] = Json{{"modalidade", m.modalidade}, {"valorPerc", FormatPixAmount(m.valorPerc)}};
}

Json BuildDiscount(const PixDiscount& d) {
  Json j{{"modalidade", d.modalidade}};
  // The two forms exclude each other: dated entries carry their own values, so the outer valorPerc
  // is written only when there are none.
  if (d.descontoDataFixa.empty()) {
    j["valorPerc"] = FormatPixAmount(d.valorPerc);
    return j;
  }
  Json dates = Json::array();
  for (const auto& df : d.descontoDataFixa)
    dates.push_back(Json{{"data", df.data.toString(Qt::ISODate).toStdString()}, {"valorPerc", FormatPixAmount(df.valorPerc)}});
  j["descontoDataFixa"] = std::move(dates);
  return j;
}

}  // namespace

PixChargeStatus ParseChargeStatus(const std::string& s) {
  // Starts at 1 so that an empty status does not match entry 0; unknown words also end as None.
  for (std::size_t i = 1; i < kStatus.size(); ++i)
    if (s == kStatus[i]) return static_cast<PixChargeStatus>(i);
  return PixChargeStatus::None;
}

std::string FormatChargeStatus(PixChargeStatus s) { return kStatus.at(static_cast<std::size_t>(s)); }

std::string FormatPixAmount(double amount) { return json::FormatReal(amount); }

void PixProblem::ReadAnswer(long httpStatus, const std::string& body) {
  Clear();
  status = static_cast<int>(httpStatus);
  const Json j = Json::parse(body, nullptr, false);
  if (!j.is_object()) {
    // The answer may be HTML or plain text, for instance from a gateway; the raw body is then kept
    // as detail under a title such as "Erro HTTP 502".
    title = "Erro HTTP " + std::to_string(httpStatus);
    detail = body;
    return;
  }
  type = ReadText(j, "type");
  title = ReadText(j, "title");
  detail = ReadText(j, "detail");
  correlationId = ReadText(j, "correlationId");
  // An integer status in the body overrides the HTTP status set above.
  if (auto it = j.find("status"); it != j.end() && it->is_number_integer()) status = it->get<int>();
  if (auto it = j.find("violacoes"); it != j.end() && it->is_array())
    for (const Json& v : *it) violacoes.push_back({ReadText(v, "razao"), ReadText(v, "propriedade"), ReadText(v, "valor")});
}

std::string PixLocationRequest::AsJSON() const {
  Json j = Json::object();
  if (!tipoCob.empty()) j["tipoCob"] = tipoCob;
  return j.dump();
}

void PixLocation::ReadJson(const Json& j) {
  Clear();
  if (!j.is_object()) return;
  if (auto it = j.find("id"); it != j.end() && it->is_number_integer()) id = it->get<std::int64_t>();
  location = ReadText(j, "location");
  tipoCob = ReadText(j, "tipoCob");
  criacao = ReadText(j, "criacao");
  txId = ReadText(j, "txid");
}

Json PixDebtor::AsJSON() const {
  Json j = Json::object();
  if (!cpf.empty()) j["cpf"] = cpf;
  if (!cnpj.empty()) j["cnpj"] = cnpj;
  if (!nome.empty()) j["nome"] = nome;
  return j;
}

std::string PixChargeRequest::AsJSON() const {
  Json j = Json::object();
  // Without a positive expiracao, calendario is left out and the provider applies its default
  // lifetime.
  if (expiracao > 0) j["calendario"] = Json{{"expiracao", expiracao}};
  if (!devedor.IsEmpty()) j["devedor"] = devedor.AsJSON();
  Json amount{{"original", FormatPixAmount(valorOriginal)}};
  if (alterarValor) amount["modalidadeAlteracao"] = 1;
  j["valor"] = std::move(amount);
  j["chave"] = chave;
  if (!solicitacaoPagador.empty()) j["solicitacaoPagador"] = solicitacaoPagador;
  return j.dump();
}

std::string PixDueDateChargeRequest::AsJSON() const {
  Json j = Json::object();
  Json calendar{{"dataDeVencimento", dataDeVencimento.toString(Qt::ISODate).toStdString()}};
  if (validadeAposVencimento > 0) calendar["validadeAposVencimento"] = validadeAposVencimento;
  j["calendario"] = std::move(calendar);
  if (!devedor.IsEmpty()) j["devedor"] = devedor.AsJSON();
  Json amount{{"original", FormatPixAmount(valorOriginal)}};
  PutModality(amount, "multa", multa);
  PutModality(amount, "juros", juros);
  if (desconto.modalidade > 0) amount["desconto"] = BuildDiscount(desconto);
  j["valor"] = std::move(amount);
  j["chave"] = chave;
  if (!solicitacaoPagador.empty()) j["solicitacaoPagador"] = solicitacaoPagador;
  return j.dump();
}

void PixCharge::ReadJson(const Json& j) {
  Clear();
  if (!j.is_object()) return;
  json = j;
  txid = ReadText(j, "txid");
  location = ReadText(j, "location");
  pixCopiaECola = ReadText(j, "pixCopiaECola");
  if (auto it = j.find("revisao"); it != j.end() && it->is_number_integer()) revisao = it->get<int>();
  status = ParseChargeStatus(ReadText(j, "status"));
  if (auto it = j.find("loc"); it != j.end()) loc.ReadJson(*it);
  // The top-level location wins; the nested one fills in only when that is empty, so loc has to be
  // read before this line.
  if (location.empty()) location = loc.location;
  // An entry whose horario cannot be read is still kept, with an invalid QDateTime.
  if (auto it = j.find("pix"); it != j.end() && it->is_array())
    for (const Json& p : *it)
      pix.push_back({ReadText(p, "endToEndId"), ReadText(p, "txid"), ReadAmount(p, "valor"),
                     QDateTime::fromString(QString::fromStdString(ReadText(p, "horario")), Qt::ISODateWithMs)});
}

}  // namespace pix
