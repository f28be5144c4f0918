/*
 * Declares a client for one remote service and the invoice record that its query returns. The
 * record passes the addresses of its own fields to a PropertyVisitor, which lets the runtime fill
 * or read it without knowing its type. The client holds a single SoapClient, built from the
 * caller's options, and exposes it through Client().
 */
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
  // Passing nullptr marks a member as required, so no Specified flag exists for it. The numbers
  // nnf, codnf and eventos go through Ref as int32_t, so text such as "12a" makes ScalarFromText
  // throw, while the dates are plain strings and are stored unparsed.
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("chave", WideRef(chave_), nullptr);
    v.Scalar("situacao", WideRef(situacao_), nullptr);
    v.Scalar("serie", WideRef(serie_), nullptr);
    v.Scalar("dtautorizacao", WideRef(dtautorizacao_), nullptr);
    v.Scalar("dtemissao", WideRef(dtemissao_), nullptr);
    v.Scalar("dtcancelamento", WideRef(dtcancelamento_), nullptr);
    v.Scalar("docdestinatario", WideRef(docdestinatario_), nullptr);
    v.Scalar("nomedestinatario", WideRef(nomedestinatario_), nullptr);
    v.Scalar("cnpj", WideRef(cnpj_), nullptr);
    v.Scalar("nnf", Ref(nnf_), nullptr);
    v.Scalar("codnf", Ref(codnf_), nullptr);
    v.Scalar("xmldestinatario", WideRef(xmldestinatario_), nullptr);
    v.Scalar("eventos", Ref(eventos_), nullptr);
    v.Scalar("email", WideRef(email_), nullptr);
  }
};

using NFeStructArray = std::vector<std::unique_ptr<NFeStruct>>;

class ReceivedInvoiceClient {
 public:
  explicit ReceivedInvoiceClient(ClientOptions options) : client_("ISDM", std::move(options), "WS_MDE") {}
  uint8_t XmlArmazenado(const std::string& grupo, const std::string& chave);
  // The returned vector owns its records through unique_ptr, so it can be moved but not copied.
  NFeStructArray ConsultaNotasDestinadas(const std::string& grupo, const std::string& cnpj, const std::string& datainicial,
                                         const std::string& datafinal, int limit, const std::string& customwhere);
  // The reference points to a member, so it must not outlive this object.
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
