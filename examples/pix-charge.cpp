// An immediate Pix charge with the plant's provider and the BR Code its payer scans, as a program
// of the enterprise system makes one for a title: pix-charge AMOUNT
// The provider's addresses come from the installation settings ([pix_itau] in
// pesagem-abate.conf); the account from the environment, so that no secret is on a command line:
// PIX_KEY (optional), PIX_CLIENT_ID, PIX_CLIENT_SECRET, PIX_CERTIFICATE, PIX_PRIVATE_KEY.
#include <pesagemabate/BrCode.h>
#include <pesagemabate/Error.h>
#include <pesagemabate/Pix.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pix-charge AMOUNT\n");
    return 2;
  }
  pesagemabate::PixAccount account;
  account.pixKey = Environment("PIX_KEY").empty() ? "7d9f0335-8dcc-4054-9bf9-0dbd61d36906" : Environment("PIX_KEY");
  account.receiverName = "Frigorífico São José";
  account.receiverPostalCode = "74000-000";
  account.receiverCity = "Goiânia";
  account.receiverState = "GO";
  account.environment = pesagemabate::PixEnvironment::Test;
  account.timeout = std::chrono::milliseconds(10000);
  account.clientId = Environment("PIX_CLIENT_ID");
  account.clientSecret = Environment("PIX_CLIENT_SECRET");
  account.certificateFile = Environment("PIX_CERTIFICATE");
  account.privateKeyFile = Environment("PIX_PRIVATE_KEY");
  pesagemabate::PixChargeRequest request;
  request.amount = std::strtod(argv[1], nullptr);
  request.expirationSeconds = 3600;
  try {
    const pesagemabate::PixChargeCode code = pesagemabate::PixCharges(account).CreateImmediateCharge(request);
    if (code.Empty()) {
      std::fprintf(stderr, "pix-charge: the provider refused the charge (its answer is in the log)\n");
      return 1;
    }
    // The payer's code built here from the charge's location, as printed on the title.
    const std::string brCode =
        pesagemabate::DynamicBrCode({account.receiverName, account.receiverCity, account.receiverPostalCode, code.location, ""});
    std::printf("txid %s\nlocation %s\nprovider code %s\nbr code %s\n", code.txid.c_str(), code.location.c_str(), code.brCode.c_str(),
                brCode.c_str());
  } catch (const pesagemabate::Error& e) {
    std::fprintf(stderr, "pix-charge: %s\n", e.what());
    return 1;
  }
  return 0;
}
