#include "pix/DynamicQrCode.h"

#include <QString>
#include <cctype>
#include <cstdio>

#include "pix/PixError.h"
#include "platform/text/Text.h"

namespace pix {
namespace {

constexpr std::size_t kMaxNome = 25;
constexpr std::size_t kMaxCidade = 15;
constexpr std::size_t kMaxCampo = 99;
constexpr std::size_t kMaxTxIdCampo = 25;
const char* const kGUIPix = "br.gov.bcb.pix";

// One EMV field: two-digit id, two-digit length, value.
std::string Campo(const char* id, const std::string& valor) {
  if (valor.size() > kMaxCampo) throw PixError("Campo " + std::string(id) + " do QR Code Pix excede 99 caracteres");
  char tamanho[3];
  std::snprintf(tamanho, sizeof tamanho, "%02zu", valor.size());
  return std::string(id) + tamanho + valor;
}

bool TxIdCabeNoCampo(const std::string& txid) {
  if (txid.empty() || txid.size() > kMaxTxIdCampo) return false;
  for (unsigned char c : txid)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace

std::uint16_t CRC16CCITT(std::string_view data) {
  std::uint16_t crc = 0xFFFF;
  for (unsigned char b : data) {
    crc ^= static_cast<std::uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i)
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

std::string CRC16Hex(std::string_view data) {
  char out[5];
  std::snprintf(out, sizeof out, "%04X", CRC16CCITT(data));
  return out;
}

std::string TextoQRCode(const std::string& textoUtf8, std::size_t limite) {
  const QString decomposto = QString::fromStdString(textoUtf8).normalized(QString::NormalizationForm_D);
  std::string out;
  for (QChar c : decomposto) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) out += static_cast<char>(u);
  }
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  if (out.size() > limite) out.resize(limite);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string URLSemProtocolo(const std::string& url) {
  const auto sep = url.find("://");
  return sep == std::string::npos ? url : url.substr(sep + 3);
}

std::string DynamicQrCode::AsString() const {
  const std::string nome = TextoQRCode(MerchantName, kMaxNome), cidade = TextoQRCode(MerchantCity, kMaxCidade);
  const std::string url = URLSemProtocolo(URL);
  if (nome.empty() || cidade.empty() || url.empty())
    throw PixError("Nome e cidade do recebedor e a location são obrigatórios no QR Code Pix");
  const std::string contaRecebedor = Campo("00", kGUIPix) + Campo("25", url);
  const std::string cep = text::DigitsOnly(PostalCode);
  std::string payload = Campo("00", "01") + Campo("01", "12") + Campo("26", contaRecebedor) + Campo("52", "0000") + Campo("53", "986") +
                        Campo("58", "BR") + Campo("59", nome) + Campo("60", cidade);
  if (!cep.empty()) payload += Campo("61", cep.substr(0, 8));
  payload += Campo("62", Campo("05", TxIdCabeNoCampo(TxId) ? TxId : "***"));
  payload += "6304";
  return payload + CRC16Hex(payload);
}

}  // namespace pix
