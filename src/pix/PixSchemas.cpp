#include "pix/PixSchemas.h"

#include <array>
#include <charconv>

namespace pix {
namespace {

constexpr std::array<const char*, 5> kStatus = {"", "ATIVA", "CONCLUIDA", "REMOVIDA_PELO_USUARIO_RECEBEDOR", "REMOVIDA_PELO_PSP"};

std::string Texto(const Json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

double Valor(const Json& j, const char* nome) {
  const std::string s = Texto(j, nome);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

void PoeModalidade(Json& destino, const char* nome, const PixModalityValue& m) {
  if (m.modalidade > 0) destino[nome] = Json{{"modalidade", m.modalidade}, {"valorPerc", ValorPix(m.valorPerc)}};
}

Json Desconto(const PixDiscount& d) {
  Json j{{"modalidade", d.modalidade}};
  if (d.descontoDataFixa.empty()) {
    j["valorPerc"] = ValorPix(d.valorPerc);
    return j;
  }
  Json datas = Json::array();
  for (const auto& df : d.descontoDataFixa)
    datas.push_back(Json{{"data", df.data.toString(Qt::ISODate).toStdString()}, {"valorPerc", ValorPix(df.valorPerc)}});
  j["descontoDataFixa"] = std::move(datas);
  return j;
}

}  // namespace

PixChargeStatus StatusCobrancaDeTexto(const std::string& s) {
  for (std::size_t i = 1; i < kStatus.size(); ++i)
    if (s == kStatus[i]) return static_cast<PixChargeStatus>(i);
  return PixChargeStatus::None;
}

std::string StatusCobrancaParaTexto(PixChargeStatus s) { return kStatus.at(static_cast<std::size_t>(s)); }

std::string ValorPix(double valor) {
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

void PixProblem::LerResposta(long httpStatus, const std::string& corpo) {
  Clear();
  status = static_cast<int>(httpStatus);
  const Json j = Json::parse(corpo, nullptr, false);
  if (!j.is_object()) {
    title = "Erro HTTP " + std::to_string(httpStatus);
    detail = corpo;
    return;
  }
  type = Texto(j, "type");
  title = Texto(j, "title");
  detail = Texto(j, "detail");
  correlationId = Texto(j, "correlationId");
  if (auto it = j.find("status"); it != j.end() && it->is_number_integer()) status = it->get<int>();
  if (auto it = j.find("violacoes"); it != j.end() && it->is_array())
    for (const Json& v : *it) violacoes.push_back({Texto(v, "razao"), Texto(v, "propriedade"), Texto(v, "valor")});
}

std::string PixLocationRequest::AsJSON() const {
  Json j = Json::object();
  if (!tipoCob.empty()) j["tipoCob"] = tipoCob;
  return j.dump();
}

void PixLocation::LerJSON(const Json& j) {
  Clear();
  if (!j.is_object()) return;
  if (auto it = j.find("id"); it != j.end() && it->is_number_integer()) id = it->get<std::int64_t>();
  location = Texto(j, "location");
  tipoCob = Texto(j, "tipoCob");
  criacao = Texto(j, "criacao");
  txId = Texto(j, "txid");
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
  if (expiracao > 0) j["calendario"] = Json{{"expiracao", expiracao}};
  if (!devedor.Vazio()) j["devedor"] = devedor.AsJSON();
  Json valor{{"original", ValorPix(valorOriginal)}};
  if (alterarValor) valor["modalidadeAlteracao"] = 1;
  j["valor"] = std::move(valor);
  j["chave"] = chave;
  if (!solicitacaoPagador.empty()) j["solicitacaoPagador"] = solicitacaoPagador;
  return j.dump();
}

std::string PixDueDateChargeRequest::AsJSON() const {
  Json j = Json::object();
  Json calendario{{"dataDeVencimento", dataDeVencimento.toString(Qt::ISODate).toStdString()}};
  if (validadeAposVencimento > 0) calendario["validadeAposVencimento"] = validadeAposVencimento;
  j["calendario"] = std::move(calendario);
  if (!devedor.Vazio()) j["devedor"] = devedor.AsJSON();
  Json valor{{"original", ValorPix(valorOriginal)}};
  PoeModalidade(valor, "multa", multa);
  PoeModalidade(valor, "juros", juros);
  if (desconto.modalidade > 0) valor["desconto"] = Desconto(desconto);
  j["valor"] = std::move(valor);
  j["chave"] = chave;
  if (!solicitacaoPagador.empty()) j["solicitacaoPagador"] = solicitacaoPagador;
  return j.dump();
}

void PixCharge::LerJSON(const Json& j) {
  Clear();
  if (!j.is_object()) return;
  json = j;
  txid = Texto(j, "txid");
  location = Texto(j, "location");
  pixCopiaECola = Texto(j, "pixCopiaECola");
  if (auto it = j.find("revisao"); it != j.end() && it->is_number_integer()) revisao = it->get<int>();
  status = StatusCobrancaDeTexto(Texto(j, "status"));
  if (auto it = j.find("loc"); it != j.end()) loc.LerJSON(*it);
  if (location.empty()) location = loc.location;
  if (auto it = j.find("pix"); it != j.end() && it->is_array())
    for (const Json& p : *it)
      pix.push_back({Texto(p, "endToEndId"), Texto(p, "txid"), Valor(p, "valor"),
                     QDateTime::fromString(QString::fromStdString(Texto(p, "horario")), Qt::ISODateWithMs)});
}

}  // namespace pix
