/*
 * Defines the address record and a client whose two lookups return lists of it. The client is
 * bound to its port type and unit at construction, and Client() opens the way to operations
 * without a wrapper, such as AS_GetRecords.
 */
#pragma once
// Postal code and address lookup, plus the remote data-provider operations.
#include <memory>
#include <string>
#include <vector>

#include "soap/Remotable.h"
#include "soap/SoapClient.h"

namespace soap {

class CepStruct : public Remotable {
  SOAP_PROPERTY(std::string, cod_munic)
  SOAP_PROPERTY(std::string, cep)
  SOAP_PROPERTY(std::string, endereco)
  SOAP_PROPERTY(std::string, uf)
  SOAP_PROPERTY(std::string, nome_munic)
  SOAP_PROPERTY(std::string, bairro)

 public:
  std::string ClassName() const override { return "CepStruct"; }
  void DefineProperties(PropertyVisitor& v) override {
    // Unlike the optional fields of the payment card classes, these pass no Specified flag, so an
    // absent value can't be told from an empty one through a flag. WideRef matches the WideString
    // used throughout this service.
    v.Scalar("cod_munic", WideRef(cod_munic_), nullptr);
    v.Scalar("cep", WideRef(cep_), nullptr);
    v.Scalar("endereco", WideRef(endereco_), nullptr);
    v.Scalar("uf", WideRef(uf_), nullptr);
    v.Scalar("nome_munic", WideRef(nome_munic_), nullptr);
    v.Scalar("bairro", WideRef(bairro_), nullptr);
  }
};

using CepStructArray = std::vector<std::unique_ptr<CepStruct>>;

class PostalCodeClient {
 public:
  explicit PostalCodeClient(ClientOptions options) : client_("ISDMCep", std::move(options), "WS_CEP") {}
  CepStructArray ConsultaCep(const std::string& pHashAut, const std::string& cep, const std::string& pInfo);
  CepStructArray ConsultaEndereco(const std::string& pHashAut, const std::string& endereco, const std::string& bairro,
                                  const std::string& nome_munic, const std::string& uf, int limit, const std::string& pInfo);
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
