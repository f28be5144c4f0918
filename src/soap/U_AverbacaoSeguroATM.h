#pragma once
// Cargo-insurance endorsement of CT-e and NF-e documents (RPC, ISO-8859-1).
#include <string>

#include "soap/SoapClient.h"

namespace soap::U_AverbacaoSeguroATM {

// The port type's short operations; averbaATM (49 text arguments) goes through Client().Call.
class ATMWebSvrPortType {
 public:
  explicit ATMWebSvrPortType(ClientOptions options) : client_("ATMWebSvrPortType", std::move(options), "U_AverbacaoSeguroATM") {}
  std::string averbaCTe(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlCTe);
  std::string averbaCTe20(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlCTe);
  std::string averbaNFe(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlNFe);
  std::string averbaNFe20(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlNFe);
  std::string listaErros(const std::string& usuario, const std::string& senha, const std::string& codatm);
  SoapClient& Client() { return client_; }

 private:
  std::string Averba(const char* op, const std::string& usuario, const std::string& senha, const std::string& codatm,
                     const std::string& xml);
  SoapClient client_;
};

// Registers the unit's port type with the SOAP runtime.
void Register();

}  // namespace soap::U_AverbacaoSeguroATM
