#include "pix/ItauPixProvider.h"

#include "platform/config/Settings.h"

namespace pix {

ProviderAccess ItauPixProvider::Acesso(int ambiente) const {
  const config::Settings& s = config::Settings::Instance();
  const std::string sufixo = NomeAmbiente(ambiente);
  auto obrigatorio = [&](const std::string& chave) {
    auto v = s.Value("pix_itau/" + chave);
    if (!v || v->empty()) throw PixError("Endereço do PSP Pix não configurado: [pix_itau] " + chave);
    return *v;
  };
  ProviderAccess a;
  a.URLToken = obrigatorio("url_token_" + sufixo);
  a.URLPix = obrigatorio("url_api_" + sufixo);
  while (a.URLPix.ends_with('/')) a.URLPix.pop_back();  // endpoint paths begin with one
  a.ArqCA = s.Value("pix_itau/ca_file", s.Value("http/ca_file", ""));
  a.SenhaChavePrivada = s.Value("pix_itau/key_password", "");
  return a;
}

}  // namespace pix
