/*
 * Builds the QR payload as nested fields of id, length and value, then closes it with a checksum
 * over everything before it. Name, city and URL are cleaned first, and the mandatory check runs on
 * the cleaned values, so a name that cleaning empties counts as missing.
 */
#include "pix/DynamicQrCode.h"

#include <QString>
#include <cctype>
#include <cstdio>

#include "pix/PixError.h"
#include "platform/text/Text.h"

namespace pix {
namespace {

constexpr std::size_t kMaxName = 25;
constexpr std::size_t kMaxCity = 15;
constexpr std::size_t kMaxField = 99;
constexpr std::size_t kMaxTxIdField = 25;
const char* const kPixGui = "br.gov.bcb.pix";

// One EMV field: two-digit id, two-digit length, value.
std::string FormatField(const char* id, const std::string& value) {
  // The length has only two digits, so a longer value cannot be expressed. Id "58" with "BR" gives
  // "5802BR".
  if (value.size() > kMaxField) throw PixError("Campo " + std::string(id) + " do QR Code Pix excede 99 caracteres");
  char length[3];
  std::snprintf(length, sizeof length, "%02zu", value.size());
  return std::string(id) + length + value;
}

bool TxIdFitsField(const std::string& txid) {
  if (txid.empty() || txid.size() > kMaxTxIdField) return false;
  for (unsigned char c : txid)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace

std::uint16_t CRC16CCITT(std::string_view data) {
  std::uint16_t crc = 0xFFFF;
  for (unsigned char b : data) {
    // Each byte enters at the high end because the register shifts left, testing its top bit.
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

std::string CleanQrCodeText(const std::string& utf8Text, std::size_t limit) {
  // Decomposing splits "ã" into "a" and a combining tilde; the filter below drops the tilde, so
  // "São" becomes "Sao".
  const QString decomposed = QString::fromStdString(utf8Text).normalized(QString::NormalizationForm_D);
  std::string out;
  for (QChar c : decomposed) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) out += static_cast<char>(u);
  }
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  // Only one-byte characters remain, so the cut splits none; it may expose a trailing blank, hence
  // the trim after it.
  if (out.size() > limit) out.resize(limit);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string StripScheme(const std::string& url) {
  const auto sep = url.find("://");
  return sep == std::string::npos ? url : url.substr(sep + 3);
}

std::string DynamicQrCode::AsString() const {
  const std::string name = CleanQrCodeText(MerchantName, kMaxName), city = CleanQrCodeText(MerchantCity, kMaxCity);
  const std::string url = StripScheme(URL);
  if (name.empty() || city.empty() || url.empty())
    throw PixError("Nome e cidade do recebedor e a location são obrigatórios no QR Code Pix");
  // The outer field is bound by the same 99: the first inner field takes 18 and the URL's header
  // 4, leaving 77 characters for the URL.
  const std::string merchantAccount = FormatField("00", kPixGui) + FormatField("25", url);
  const std::string postalCode = text::DigitsOnly(PostalCode);
  std::string payload = FormatField("00", "01") + FormatField("01", "12") + FormatField("26", merchantAccount) + FormatField("52", "0000") +
                        FormatField("53", "986") + FormatField("58", "BR") + FormatField("59", name) + FormatField("60", city);
  if (!postalCode.empty()) payload += FormatField("61", postalCode.substr(0, 8));
  // An unfit TxId is replaced, not refused: the field becomes "62070503***".
  payload += FormatField("62", FormatField("05", TxIdFitsField(TxId) ? TxId : "***"));
  // The checksum also covers its own id and length, so they are appended before it is computed.
  payload += "6304";
  return payload + CRC16Hex(payload);
}

}  // namespace pix
