/*
 * Reads the provider's addresses, CA file and key password for one environment from the settings,
 * anew on each call, and throws PixError when an address is missing or empty.
 */
#include "pix/ItauPixProvider.h"

#include "platform/config/Settings.h"

namespace pix {

ProviderAccess ItauPixProvider::ReadAccess(int environment) const {
  const config::Settings& s = config::Settings::Instance();
  // An unknown environment number throws here, before a setting is looked up.
  const std::string suffix = EnvironmentName(environment);
  auto required = [&](const std::string& key) {
    auto v = s.Value("pix_itau/" + key);
    if (!v || v->empty()) throw PixError("Endereço do PSP Pix não configurado: [pix_itau] " + key);
    return *v;
  };
  ProviderAccess a;
  a.URLToken = required("url_token_" + suffix);
  a.URLPix = required("url_api_" + suffix);
  while (a.URLPix.ends_with('/')) a.URLPix.pop_back();  // endpoint paths begin with one
  a.ArqCA = s.Value("pix_itau/ca_file", s.Value("http/ca_file", ""));
  a.SenhaChavePrivada = s.Value("pix_itau/key_password", "");
  return a;
}

}  // namespace pix
