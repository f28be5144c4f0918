// The dynamic BR Code of a Pix charge location, as a program of the enterprise system prints it
// on a boleto title: pix-brcode LOCATION TXID
#include <pesagemabate/BrCode.h>
#include <pesagemabate/Error.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pix-brcode LOCATION TXID\n");
    return 2;
  }
  try {
    const std::string code = pesagemabate::DynamicBrCode({"Frigorífico São José", "Goiânia", "74000-000", argv[1], argv[2]});
    // The payload ends with its own checksum: "6304" and four hexadecimal digits.
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", pesagemabate::BrCodeChecksum(std::string_view(code).substr(0, code.size() - 4)));
    if (code.compare(code.size() - 4, 4, crc) != 0) {
      std::fprintf(stderr, "checksum mismatch\n");
      return 1;
    }
    std::printf("%s\n", code.c_str());
  } catch (const pesagemabate::Error& e) {
    std::fprintf(stderr, "pix-brcode: %s\n", e.what());
    return 1;
  }
  return 0;
}
