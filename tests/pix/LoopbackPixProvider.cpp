// The tests' Pix provider as a program of its own, for the examples built from the installed
// packages: it writes the installation settings that point at it
// (CONFIG_HOME/pesagem-abate/pesagem-abate.conf) and the account of its client
// (CONFIG_HOME/pix-account.env, shell assignments), both readable by the user only, prints
// "ready", and serves on loopback until its standard input closes; then it prints one line per
// request of the API it answered ("PUT /cob/<txid>") and ends.
//   loopback-pix-provider CONFIG_HOME
#include <sys/stat.h>

#include <QDir>
#include <cstdio>
#include <fstream>

#include "pix/FakePixProvider.h"

namespace {

void WritePrivate(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::trunc) << text;
  chmod(path.c_str(), 0600);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: loopback-pix-provider CONFIG_HOME\n");
    return 2;
  }
  const std::string home = argv[1];
  pixtest::Certificates certs;
  pixtest::FakePixProvider provider(certs);
  QDir().mkpath(QString::fromStdString(home + "/pesagem-abate"));
  WritePrivate(home + "/pesagem-abate/pesagem-abate.conf", "[pix_itau]\nurl_token_teste=" + provider.URL() +
                                                               "/token\nurl_api_teste=" + provider.URL() + "/\nca_file=" + certs.ca +
                                                               "\nkey_password=" + pixtest::Certificates::kKeyPassword + "\n");
  WritePrivate(home + "/pix-account.env", std::string("PIX_CLIENT_ID=") + pixtest::FakePixProvider::kClientId +
                                              "\nPIX_CLIENT_SECRET=" + pixtest::FakePixProvider::kClientSecret +
                                              "\nPIX_CERTIFICATE=" + certs.clientCert + "\nPIX_PRIVATE_KEY=" + certs.clientKey + "\n");
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  for (const pixtest::RecordedCall& call : provider.ApiCalls()) std::printf("%s %s\n", call.method.c_str(), call.path.c_str());
  return 0;
}
