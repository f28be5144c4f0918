/*
 * Binds the route monitoring service to the generic SOAP layer: tables describe its operations,
 * classes and port types, visitors list the members of two messages, and two typed calls wrap the
 * client. A call names its operation as a string; the client finds it in its copy of the
 * registered port type, checks the arguments against the parameter list and sends them.
 * RegisterRouteMonitoring has to run before a client is made, because the client constructor
 * throws for an unregistered port type. Tables, visitors and registrations are tied together by
 * plain strings, so renaming a type or member means changing it in each of those places.
 */
#include "soap/RouteMonitoringClient.h"

#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// Constant-initialised: registration may run from a load-time constructor before dynamic initialisers.
constexpr const char* kUnit = "WSIntegracaoRavex";

// A row holds the operation name, its parameters as name:type pairs split by semicolons, and the
// result type. Invoke pairs arguments with parameters by position, so the order within a row is
// part of the contract: Autenticar with "Login:string;Senha:string" takes exactly two arguments,
// login first. The names also become the element names in the request. A type such as Viagem is
// looked up in the type registry when an argument is checked, and GravarLog names no result type.
constexpr OperationRow kSoapOperations[] = {
    {"sgrImportarProgramacao", "Login:string;Senha:string;CNPJUnidade:string;IdUnidade:Integer;programacao:programacao",
     "sgrAdicionarProgramacaoResult"},
    {"sgrAdicionarProgramacao", "Login:string;Senha:string;CNPJUnidade:string;IdUnidade:Integer;programacao:programacao",
     "sgrAdicionarProgramacaoResult"},
    {"sgrCancelaProgramacao",
     "Login:string;Senha:string;CNPJUnidade:string;IdUnidade:Integer;cdProgramacao:string;cdMotivoCancelaProg:string;dsDetalhamentoCancela:"
     "string;dsEmail:string",
     "sgrCancelaProgramacaoResult2"},
    {"sgrEditarProgramacao", "Login:string;Senha:string;CNPJUnidade:string;IdUnidade:Integer;programacao:programacao",
     "sgrEditarProgramacaoResult"},
    {"sgrRetornaReservasCliente", "Login:string;Senha:string;CNPJUnidade:string;IdUnidade:Integer;dtInicial:XsDateTime;dtFinal:XsDateTime",
     "sgrRetornaReservasClienteResult2"},
    {"Autenticar", "Login:string;Senha:string", "Retorno2"},
    {"ImportarViagem", "Login:string;Senha:string;Viagem:Viagem", "Retorno2"},
    {"ImportarVendedor", "Login:string;Senha:string;Vendedor:Pessoa", "Retorno2"},
    {"ImportarGerente", "Login:string;Senha:string;Gerente:Pessoa", "Retorno2"},
    {"ImportarSupervisor", "Login:string;Senha:string;Supervisor:Pessoa", "Retorno2"},
    {"ImportarPromotor", "Login:string;Senha:string;Promotor:Pessoa", "Retorno2"},
    {"ImportarMotorista", "Login:string;Senha:string;Motorista:Motorista", "Retorno2"},
    {"GravarLog", "Login:string;Senha:string;Texto:string;Arquivo:string", ""},
    {"ImportarCliente", "Login:string;Senha:string;Cliente:Cliente", "Retorno2"},
    {"ImportarTransportadora", "Login:string;Senha:string;Transportadora:Transportadora", "Retorno2"},
    {"ImportarProduto", "Login:string;Senha:string;Produto:Produto", "Retorno2"},
    {"RetornarViagemDevolucao",
     "Login:string;Senha:string;CNPJEmissor:string;viagemFechadas:Boolean;viagensCanceladas:Boolean;periodoHoras:Integer",
     "ArrayOfRetornoDevolucao2"},
    {"CancelarViagem", "Login:string;Senha:string;IdViagem:Integer;Identificador:string;Cnpj:string;Anomalia:string", "Retorno2"},
    {"ConsultaIndicadores",
     "Login:string;Senha:string;IdUnidade:Integer;TipoRetorno:string;CNPJTransportadora:string;InicioPeriodo:XsDateTime;FimPeriodo:"
     "XsDateTime",
     "ArrayOfIndicadores"},
    {"ImportarRoteiroViagem", "Login:string;Senha:string;Roteiro:RoteiroViagem", "Retorno2"},
    {"RetornarAnomalias",
     "Login:string;Senha:string;CNPJEmissor:string;viagemFechadas:Boolean;viagensCanceladas:Boolean;periodoHoras:Integer",
     "ArrayOfAnomalia2"},
    {"RetornarNFsEntregues", "Login:string;Senha:string;CNPJEmissor:string;viagemFechadas:Boolean;periodoHoras:Integer",
     "ArrayOfNotaEntregue2"},
    {"RetornarStatusVeiculo", "Login:string;Senha:string;Placa:string", "StatusVeiculo2"},
    {"ConsultarPlacaDisponivel", "Login:string;Senha:string;Placa:string", "StatusVeiculo2"},
    {"ImportarViagemFaturada", "Login:string;Senha:string;Viagem:Viagem", "Retorno2"},
    {"ImportarViagemPlanejada", "Login:string;Senha:string;ViagemPlanejada:ViagemPlanejada", "Retorno2"},
    {"CancelarViagemPlanejada", "Login:string;Senha:string;IdViagem:Integer;Identificador:string;Anomalia:string", "Retorno2"},
};

// The plain HTTP bindings take every argument as text.
constexpr OperationRow kHttpOperations[] = {
    {"sgrCancelaProgramacao", "Login;Senha;CNPJUnidade;IdUnidade;cdProgramacao;cdMotivoCancelaProg;dsDetalhamentoCancela;dsEmail",
     "sgrCancelaProgramacaoResult"},
    {"sgrRetornaReservasCliente", "Login;Senha;CNPJUnidade;IdUnidade;dtInicial;dtFinal", "sgrRetornaReservasClienteResult"},
    {"Autenticar", "Login;Senha", "Retorno"},
    {"GravarLog", "Login;Senha;Texto;Arquivo", ""},
    {"RetornarViagemDevolucao", "Login;Senha;CNPJEmissor;viagemFechadas;viagensCanceladas;periodoHoras", "ArrayOfRetornoDevolucao"},
    {"CancelarViagem", "Login;Senha;IdViagem;Identificador;Cnpj;Anomalia", "Retorno"},
    {"RetornarAnomalias", "Login;Senha;CNPJEmissor;viagemFechadas;viagensCanceladas;periodoHoras", "ArrayOfAnomalia"},
    {"RetornarNFsEntregues", "Login;Senha;CNPJEmissor;viagemFechadas;periodoHoras", "ArrayOfNotaEntregue"},
    {"RetornarStatusVeiculo", "Login;Senha;Placa", "StatusVeiculo"},
    {"ConsultarPlacaDisponivel", "Login;Senha;Placa", "StatusVeiculo"},
    {"CancelarViagemPlanejada", "Login;Senha;IdViagem;Identificador;Anomalia", "Retorno"},
};

// Names registered in bulk under kUnit. Six of them, among them Retorno2 and Entrega, are
// registered again below with a C++ class. The spelling has to agree with the operation tables and
// with ClassName(): programacao is lower case in all of these places, and
// sgrRetornaReservasCliente is a class here as well as an operation.
constexpr const char* kClasses[] = {
    "Anomalia",
    "Cliente",
    "CoordenadaRoteiro",
    "DestinatarioProgramacao",
    "Entrega",
    "EntregaPlanejada",
    "Indicadores",
    "Item",
    "ItemAnomalia",
    "ItemDevolucao",
    "Motorista",
    "NotaEntregue",
    "NotaFiscal",
    "Pessoa",
    "Produto",
    "programacao",
    "Retorno",
    "Retorno2",
    "RetornoDevolucao",
    "ReturnDataset",
    "ReturnDataset2",
    "RoteiroViagem",
    "sgrAdicionarProgramacaoResult",
    "sgrCancelaProgramacaoResult",
    "sgrCancelaProgramacaoResult2",
    "sgrEditarProgramacaoResult",
    "sgrRetornaReservasCliente",
    "sgrRetornaReservasClienteResult",
    "sgrRetornaReservasClienteResult2",
    "StatusVeiculo",
    "StatusVeiculo2",
    "Table1",
    "Transportadora",
    "Viagem",
    "ViagemPlanejada",
    "ArrayOfAnomalia",
    "ArrayOfAnomalia2",
    "ArrayOfCoordenadaRoteiro",
    "ArrayOfDestinatarioProgramacao",
    "ArrayOfEntrega",
    "ArrayOfEntregaPlanejada",
    "ArrayOfIndicadores",
    "ArrayOfItem",
    "ArrayOfItemAnomalia",
    "ArrayOfItemDevolucao",
    "ArrayOfNotaEntregue",
    "ArrayOfNotaEntregue2",
    "ArrayOfNotaFiscal",
    "ArrayOfRetornoDevolucao",
    "ArrayOfRetornoDevolucao2",
    "ArrayOfTable1",
};

// Document style makes Send post an envelope without the xsi:type attributes that RPC needs. The
// host placeholder has to be filled in, from the registry or from ClientOptions::providerHost,
// because Operation refuses a call while the namespace is unresolved. The action template puts the
// operation name after the namespace, so Autenticar ends in /Autenticar.
constexpr PortTypeRow kSiviraFullWebServiceSoap = {"SiviraFullWebServiceSoap",
                                                   "{B375E76B-4EA0-5A8B-841D-86D94B939485}",
                                                   "%providerHost%/sivirafull/Service.asmx",
                                                   "%namespace%/%operationName%",
                                                   BindingStyle::Document,
                                                   "utf-8",
                                                   ReturnElement::OperationResult,
                                                   true,
                                                   false};

// The action template is empty because SendForm sends no SOAPAction header. The operation is
// chosen by the URL path, and the arguments follow in the query string.
constexpr PortTypeRow kSiviraFullWebServiceHttpGet = {"SiviraFullWebServiceHttpGet",
                                                      "{DE65A8F0-AE25-5E5D-8DCE-62E306E66108}",
                                                      "%providerHost%/sivirafull/Service.asmx",
                                                      "",
                                                      BindingStyle::HttpGet,
                                                      "utf-8",
                                                      ReturnElement::OperationResult,
                                                      true,
                                                      false};

// Differs from the GET binding in where SendForm puts the fields: they travel in the request body,
// while the operation name still goes into the URL path.
constexpr PortTypeRow kSiviraFullWebServiceHttpPost = {"SiviraFullWebServiceHttpPost",
                                                       "{CA9F088F-7B41-55C0-95BB-DFD4150E6A6A}",
                                                       "%providerHost%/sivirafull/Service.asmx",
                                                       "",
                                                       BindingStyle::HttpPost,
                                                       "utf-8",
                                                       ReturnElement::OperationResult,
                                                       true,
                                                       false};

// Every class lives in the service's own namespace.
std::string ServiceNamespace(const std::string&) { return {}; }

}  // namespace

// One member list serves both directions. When a request is written, the elements come out in the
// order of these calls, so moving a line changes the message; when an answer is read, members are
// found by name and the order does not matter. The first argument is the element name on the wire.
void Programacao::DefineProperties(PropertyVisitor& v) {
  v.Scalar("nrProgramacao", Ref(nrProgramacao_), &nrProgramacaoSpecified_);
  v.Scalar("cdProduto", Ref(cdProduto_), &cdProdutoSpecified_);
  // Without a flag the writer cannot tell that the member was never assigned. It is left out just
  // when ScalarToText yields no text for it.
  v.Scalar("vlPeso", Ref(vlPeso_), nullptr);
  v.Scalar("cdTipoCarga", Ref(cdTipoCarga_), &cdTipoCargaSpecified_);
  v.Scalar("nrCGCCPFLocalCarregamento", Ref(nrCGCCPFLocalCarregamento_), &nrCGCCPFLocalCarregamentoSpecified_);
  v.Scalar("dtPrevIniCarreg", Ref(dtPrevIniCarreg_), nullptr);
  v.Scalar("dtPrevFimCarreg", Ref(dtPrevFimCarreg_), nullptr);
  v.Scalar("dtConfirmacao", Ref(dtConfirmacao_), nullptr);
  // The items take their element name from the AddItemName entry for programacao and
  // destinatarios. Two recipients give one destinatarios element that holds two
  // DestinatarioProgramacao elements.
  VisitArray(v, "destinatarios", destinatarios_, &destinatariosSpecified_);
}

// The position of a line decides the position of its element in the request. Members with a
// Specified flag are skipped until that flag is true; the others are written whenever they convert
// to text.
void Entrega::DefineProperties(PropertyVisitor& v) {
  v.Scalar("Sequencia", Ref(Sequencia_), nullptr);
  v.Scalar("Codigo", Ref(Codigo_), &CodigoSpecified_);
  v.Scalar("Referencia", Ref(Referencia_), &ReferenciaSpecified_);
  v.Scalar("Latitude", Ref(Latitude_), nullptr);
  v.Scalar("Longitude", Ref(Longitude_), nullptr);
  v.Scalar("EstimativaInicio", Ref(EstimativaInicio_), nullptr);
  v.Scalar("EstimativaFim", Ref(EstimativaFim_), nullptr);
  v.Scalar("Peso", Ref(Peso_), nullptr);
  v.Scalar("Cubagem", Ref(Cubagem_), nullptr);
  v.Scalar("Valor", Ref(Valor_), nullptr);
  v.Scalar("Endereco", Ref(Endereco_), &EnderecoSpecified_);
  v.Scalar("Bairro", Ref(Bairro_), &BairroSpecified_);
  v.Scalar("Cidade", Ref(Cidade_), &CidadeSpecified_);
  v.Scalar("TipoCliente", Ref(TipoCliente_), &TipoClienteSpecified_);
  // Written between TipoCliente and QtdCaixas, as a NotasFiscais element with NotaFiscal children.
  // The child name comes from the registry entry for this class name and member name, so both
  // strings have to match that entry.
  VisitArray(v, "NotasFiscais", NotasFiscais_, &NotasFiscaisSpecified_);
  v.Scalar("QtdCaixas", Ref(QtdCaixas_), nullptr);
  v.Scalar("TempoEntrega", Ref(TempoEntrega_), nullptr);
  // The four receiving times are carried as free text, unlike the estimates above, which are
  // XsDateTime; no format is checked here.
  v.Scalar("IniRecebManha", Ref(IniRecebManha_), &IniRecebManhaSpecified_);
  v.Scalar("FimRecebManha", Ref(FimRecebManha_), &FimRecebManhaSpecified_);
  v.Scalar("IniRecebTarde", Ref(IniRecebTarde_), &IniRecebTardeSpecified_);
  v.Scalar("FimRecebTarde", Ref(FimRecebTarde_), &FimRecebTardeSpecified_);
}

// Arguments are matched by position, so login has to come before senha. The caller owns the
// returned object and gets a null pointer when the answer holds no result. An object of another
// class makes TakeObject throw, while a Retorno passes because it derives from Retorno2. Id and
// Mensagem are handed over without being examined.
std::unique_ptr<Retorno2> RouteMonitoringClient::Autenticar(const std::string& login, const std::string& senha) {
  auto res = client_.Call("Autenticar", login, senha);
  return TakeObject<Retorno2>(res.result);
}

// The five arguments line up with Login, Senha, CNPJUnidade, IdUnidade and programacao in the
// operation table. No C++ class is registered here for sgrAdicionarProgramacaoResult, so the
// caller receives the plain Value and picks the members out of it. The value is moved out of a
// temporary InvokeResult that ends with the statement.
Value RouteMonitoringClient::AdicionarProgramacao(const std::string& login, const std::string& senha, const std::string& cnpjUnidade,
                                                  int idUnidade, const Programacao& prog) {
  return std::move(client_.Call("sgrAdicionarProgramacao", login, senha, cnpjUnidade, idUnidade, prog).result);
}

// The entries share kUnit, the same text that RouteMonitoringClient passes as its unit. If the two
// differed, the client would ask for the port type under a unit where it was not registered.
void RegisterRouteMonitoring() {
  RegisterClassNames(kUnit, kClasses, ServiceNamespace);
  // Retorno2 and Retorno are both registered with Retorno as the name after their class name, so
  // that name alone does not tell the two apart.
  RegisterTypedClass<Retorno2>(kUnit, "Retorno2", "Retorno", "");
  RegisterTypedClass<Retorno>(kUnit, "Retorno", "Retorno", "");
  RegisterTypedClass<Programacao>(kUnit, "programacao", "programacao", "");
  RegisterTypedClass<Entrega>(kUnit, "Entrega", "Entrega", "");
  RegisterTypedClass<DestinatarioProgramacao>(kUnit, "DestinatarioProgramacao", "DestinatarioProgramacao", "");
  RegisterTypedClass<NotaFiscal>(kUnit, "NotaFiscal", "NotaFiscal", "");
  auto& reg = RemotableTypes();
  // Reader and writer ask for these names when they meet an array member. An item name equal to
  // the member name would mean repeated elements without a holder; the names in these three
  // entries differ from their members, so a holder element is used.
  reg.AddItemName("sgrRetornaReservasCliente", "Table", "Table1");
  reg.AddItemName("programacao", "destinatarios", "DestinatarioProgramacao");
  reg.AddItemName("Entrega", "NotasFiscais", "NotaFiscal");
  RegisterPortType(kUnit, kSiviraFullWebServiceSoap, kSoapOperations);
  // GET and POST share one operation table, so a change to a row of kHttpOperations affects both
  // bindings.
  RegisterPortType(kUnit, kSiviraFullWebServiceHttpGet, kHttpOperations);
  RegisterPortType(kUnit, kSiviraFullWebServiceHttpPost, kHttpOperations);
}

}  // namespace soap
