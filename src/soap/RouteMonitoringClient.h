/*
 * Declares the typed messages of the route monitoring service and a thin client that sends them. A
 * message describes itself through ClassName, which is the key into the type registry, and
 * DefineProperties, which the envelope writer and reader both walk. The client adds typed calls on
 * top of a SoapClient bound to the SOAP port type, and that port type has to be registered before
 * the client is constructed.
 */
#pragma once
// Route and delivery monitoring: loading schedules, trips, people, customers, carriers, products,
// returns, anomalies, delivered invoices, vehicle status. SOAP and plain HTTP GET/POST bindings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "soap/Remotable.h"
#include "soap/SoapClient.h"

namespace soap {

SOAP_GENERIC_CLASS(DestinatarioProgramacao)
SOAP_GENERIC_CLASS(NotaFiscal)

using ArrayOfDestinatarioProgramacao = std::vector<std::unique_ptr<DestinatarioProgramacao>>;
using ArrayOfNotaFiscal = std::vector<std::unique_ptr<NotaFiscal>>;

// The type "Retorno"; the global element of that name is the subclass Retorno.
class Retorno2 : public Remotable {
  SOAP_PROPERTY(int32_t, Id)
  SOAP_OPTIONAL(std::string, Mensagem)
  SOAP_OPTIONAL(std::string, Identificador)

 public:
  std::string ClassName() const override { return "Retorno2"; }
  // Id has no flag, so after reading, a missing Id looks the same as one that kept its initial
  // value. The flags of the two texts become true when their element is present and not nil, even
  // if it is empty.
  void DefineProperties(PropertyVisitor& v) override {
    v.Scalar("Id", Ref(Id_), nullptr);
    v.Scalar("Mensagem", Ref(Mensagem_), &MensagemSpecified_);
    v.Scalar("Identificador", Ref(Identificador_), &IdentificadorSpecified_);
  }
};

// Inherits the members and their order; what differs is the class name used for registry lookups.
// Code that expects a Retorno2 accepts this class too.
class Retorno : public Retorno2 {
 public:
  std::string ClassName() const override { return "Retorno"; }
};

class Programacao : public Remotable {
  SOAP_OPTIONAL(std::string, nrProgramacao)
  SOAP_OPTIONAL(std::string, cdProduto)
  SOAP_OBJECT(XsDecimal, vlPeso)
  SOAP_OPTIONAL(std::string, cdTipoCarga)
  SOAP_OPTIONAL(std::string, nrCGCCPFLocalCarregamento)
  SOAP_OBJECT(XsDateTime, dtPrevIniCarreg)
  SOAP_OBJECT(XsDateTime, dtPrevFimCarreg)
  SOAP_OBJECT(XsDateTime, dtConfirmacao)
  SOAP_OPTIONAL_ARRAY(DestinatarioProgramacao, destinatarios)

 public:
  // Lower case, unlike the C++ class. The registration, the item name of destinatarios and the
  // operation table use this spelling.
  std::string ClassName() const override { return "programacao"; }
  void DefineProperties(PropertyVisitor& v) override;
};

class Entrega : public Remotable {
  // A 16-bit field: values above 32767 do not fit.
  SOAP_PROPERTY(int16_t, Sequencia)
  SOAP_OPTIONAL(std::string, Codigo)
  SOAP_OPTIONAL(std::string, Referencia)
  SOAP_OBJECT(XsDecimal, Latitude)
  SOAP_OBJECT(XsDecimal, Longitude)
  SOAP_OBJECT(XsDateTime, EstimativaInicio)
  SOAP_OBJECT(XsDateTime, EstimativaFim)
  SOAP_OBJECT(XsDecimal, Peso)
  SOAP_OBJECT(XsDecimal, Cubagem)
  SOAP_OBJECT(XsDecimal, Valor)
  SOAP_OPTIONAL(std::string, Endereco)
  SOAP_OPTIONAL(std::string, Bairro)
  SOAP_OPTIONAL(std::string, Cidade)
  SOAP_OPTIONAL(std::string, TipoCliente)
  SOAP_OPTIONAL_ARRAY(NotaFiscal, NotasFiscais)
  SOAP_PROPERTY(int32_t, QtdCaixas)
  SOAP_PROPERTY(int32_t, TempoEntrega)
  SOAP_OPTIONAL(std::string, IniRecebManha)
  SOAP_OPTIONAL(std::string, FimRecebManha)
  SOAP_OPTIONAL(std::string, IniRecebTarde)
  SOAP_OPTIONAL(std::string, FimRecebTarde)

 public:
  std::string ClassName() const override { return "Entrega"; }
  void DefineProperties(PropertyVisitor& v) override;
};

// The SOAP port type at an endpoint the caller gives; the provider's host goes into the
// namespace through Invocations().SetProviderHost("WSIntegracaoRavex", host) first.
class RouteMonitoringClient {
 public:
  // Throws SoapUsageError when the port type is not registered under this unit. The unit text has
  // to equal the one used by RegisterRouteMonitoring.
  explicit RouteMonitoringClient(ClientOptions options) : client_("SiviraFullWebServiceSoap", std::move(options), "WSIntegracaoRavex") {}
  std::unique_ptr<Retorno2> Autenticar(const std::string& login, const std::string& senha);
  Value AdicionarProgramacao(const std::string& login, const std::string& senha, const std::string& cnpjUnidade, int idUnidade,
                             const Programacao& prog);
  // Gives access to the operations without a typed method, for example
  // Call("RetornarStatusVeiculo", login, senha, placa). The reference is valid as long as this
  // object lives.
  SoapClient& Client() { return client_; }

 private:
  SoapClient client_;
};

}  // namespace soap
