#pragma once
// Itaú (bank 341) as Pix provider. Its addresses per environment come from the installation
// settings, section [pix_itau]:
//   url_token_<environment>, url_api_<environment>   (<environment>: teste, producao, preproducao)
//   ca_file            extra CA for the provider's server certificate (else [http] ca_file, else the system's)
//   key_password       password of the private-key file, when it is encrypted (file must be chmod 600)
#include "pix/PixClient.h"

namespace pix {

constexpr int kItauBankCode = 341;

class ItauPixProvider : public PixProvider {
 protected:
  ProviderAccess ReadAccess(int environment) const override;
};

}  // namespace pix
