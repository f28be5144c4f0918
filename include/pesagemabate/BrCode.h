#pragma once
// The dynamic BR Code of a Pix charge: the "copy and paste" text a payer's app reads from the QR
// code, built locally from the charge location the provider answered.
#include <pesagemabate/Export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pesagemabate {

struct BrCodeFields {
  std::string merchantName;  // cut to 25 characters, accents removed
  std::string merchantCity;  // cut to 15 characters, accents removed
  std::string postalCode;    // digits only; left out when empty
  std::string location;      // the charge location, with or without its scheme
  std::string txid;          // "***" when empty or too long
};

// The payload with its checksum. Throws pesagemabate::Error when a mandatory field is missing or
// the location does not fit.
PESAGEMABATE_EXPORT std::string DynamicBrCode(const BrCodeFields& fields);
// CRC-16/CCITT-FALSE, the checksum the payload ends with (field 63).
PESAGEMABATE_EXPORT std::uint16_t BrCodeChecksum(std::string_view data);

}  // namespace pesagemabate
