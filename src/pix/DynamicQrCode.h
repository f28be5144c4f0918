#pragma once
// Dynamic BR Code (EMV merchant-presented QR payload of Pix), built locally from a charge location.
#include <cstdint>
#include <string>
#include <string_view>

namespace pix {

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF), the checksum of field 63.
std::uint16_t CRC16CCITT(std::string_view data);
// Four upper-case hexadecimal digits.
std::string CRC16Hex(std::string_view data);

// Accents removed, anything outside printable ASCII dropped, trimmed and cut to `limit` characters:
// payers' apps refuse a payload whose name or city breaks the format.
std::string CleanQrCodeText(const std::string& utf8Text, std::size_t limit);

// The location URL of field 26-25 goes without its scheme.
std::string StripScheme(const std::string& url);

struct DynamicQrCode {
  std::string MerchantName;  // at most 25 characters after cleaning
  std::string MerchantCity;  // at most 15 characters after cleaning
  std::string PostalCode;    // digits only; left out when empty
  std::string URL;           // the charge location, with or without scheme
  std::string TxId;          // field 62-05; "***" when empty or too long for the field

  // Throws PixError when a mandatory field is missing or the location does not fit.
  std::string AsString() const;
};

}  // namespace pix
