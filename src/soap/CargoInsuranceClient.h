/*
 * Wraps one SOAP client, bound at construction to a port type and its unit, behind methods that
 * return the service's answer as unparsed text. Credentials are passed on every call and the class
 * keeps no copy of them.
 */
#pragma once
// Cargo-insurance endorsement of CT-e and NF-e documents (RPC, ISO-8859-1).
#include <string>

#include "soap/SoapClient.h"

namespace soap {

// The port type's short operations; averbaATM (49 text arguments) goes through Client().Call.
class CargoInsuranceClient {
 public:
  explicit CargoInsuranceClient(ClientOptions options) : client_("ATMWebSvrPortType", std::move(options), "U_AverbacaoSeguroATM") {}
  std::string AverbaCTe(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlCTe);
  std::string AverbaCTe20(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlCTe);
  std::string AverbaNFe(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlNFe);
  std::string AverbaNFe20(const std::string& usuario, const std::string& senha, const std::string& codatm, const std::string& xmlNFe);
  std::string ListaErros(const std::string& usuario, const std::string& senha, const std::string& codatm);
  // Returns a reference to the member, so it must not outlive this object.
  SoapClient& Client() { return client_; }

 private:
  // Shared by the four document methods; op has to be an operation name from the registered table,
  // in the same letter case.
  std::string Averba(const char* op, const std::string& usuario, const std::string& senha, const std::string& codatm,
                     const std::string& xml);
  SoapClient client_;
};

}  // namespace soap
