#pragma once
// Invoices issued to the company (received NF-e) and stored-XML check, plus the remote
// data-provider operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "soap/Remotable.h"
#include "soap/SoapClient.h"

namespace soap {

class NFeStruct : public Remotable {
  SOAP_PROPERTY(std::string, chave)
  SOAP_PROPERTY(std::string, situacao)
  SOAP_PROPERTY(std::string, serie)
  SOAP_PROPERTY(std::string, dtautorizacao)
  SOAP_PROPERTY(std::string, dtemissao)
  SOAP_PROPERTY(std::string, dtcancelamento)
  SOAP_PROPERTY(std::string, docdestinatario)
  SOAP_PROPERTY(std::string, nomedestinatario)
  SOAP_PROPERTY(std::string, cnpj)
  SOAP_PROPERTY(int32_t, nnf)
  SOAP_PROPERTY(int32_t, codnf)
  SOAP_PROPERTY(std::string, xmldestinatario)
  SOAP_PROPERTY(int32_t, eventos)
  SOAP_PROPERTY(std::string, email)

 public:
  std::string ClassName() const override { return "NFeStruct"; }
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("chave", WideRef(Fchave), nullptr);
    v.Scalar("situacao", WideRef(Fsituacao), nullptr);
    v.Scalar("serie", WideRef(Fserie), nullptr);
    v.Scalar("dtautorizacao", WideRef(Fdtautorizacao), nullptr);
    v.Scalar("dtemissao", WideRef(Fdtemissao), nullptr);
    v.Scalar("dtcancelamento", WideRef(Fdtcancelamento), nullptr);
    v.Scalar("docdestinatario", WideRef(Fdocdestinatario), nullptr);
    v.Scalar("nomedestinatario", WideRef(Fnomedestinatario), nullptr);
    v.Scalar("cnpj", WideRef(Fcnpj), nullptr);
    v.Scalar("nnf", Ref(Fnnf), nullptr);
    v.Scalar("codnf", Ref(Fcodnf), nullptr);
    v.Scalar("xmldestinatario", WideRef(Fxmldestinatario), nullptr);
    v.Scalar("eventos", Ref(Feventos), nullptr);
    v.Scalar("email", WideRef(Femail), nullptr);
  }
};

using NFeStructArray = std::vector<std::unique_ptr<NFeStruct>>;

class ReceivedInvoiceClient {
 public:
  explicit ReceivedInvoiceClient(ClientOptions options) : client_("ISDM", std::move(options), "WS_MDE") {}
  uint8_t XmlArmazenado(const std::string& grupo, const std::string& chave);
  NFeStructArray ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj, const std::string& datainicial,
                                         const std::string& datafinal, int limit, const std::string& customwhere);
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
