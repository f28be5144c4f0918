/*
 * Declares the seven operations of an RPC port type as constant tables and wraps five of them as
 * calls that take and return plain strings. The four document calls go through Averba, which
 * differs only in the operation name it is given, while ListaErros builds its own shorter call.
 * Arguments travel by position, so each call has to follow the parameter order of its row in the
 * table. Registration and the client's constructor name the same port type and unit, and those two
 * strings have to change together.
 */
#include "soap/CargoInsuranceClient.h"

#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

// A row holds the operation name, its parameters as name:type pairs parted by semicolons, and the
// result type. Adjacent literals join into one string, so a pair may be split across lines, as
// CPFMotorista is from its type; a semicolon lost at such a break would fuse two parameters.
constexpr OperationRow kOperations[] = {
    {"averbaCTe", "usuario:WideString;senha:WideString;codatm:WideString;xmlCTe:WideString", "WideString"},
    {"averbaCTe20", "usuario:WideString;senha:WideString;codatm:WideString;xmlCTe:WideString", "WideString"},
    {"averbaNFe", "usuario:WideString;senha:WideString;codatm:WideString;xmlNFe:WideString", "WideString"},
    {"averbaNFe20", "usuario:WideString;senha:WideString;codatm:WideString;xmlNFe:WideString", "WideString"},
    {"averbaATM",
     "usuario:WideString;senha:WideString;codatm:WideString;Serie:WideString;Numero:WideString;UFOrigem:WideString;UFDestino:WideString;"
     "Urbano:WideString;TipoMercadoria:WideString;ValorMercadoria:WideString;Placa:WideString;CodigoLiberacao:WideString;CPFMotorista:"
     "WideString;CNPJEmissor:WideString;OCD:WideString;IC:WideString;RI:WideString;TranspProprio:WideString;DataEmissao:WideString;"
     "TipoDocto:WideString;TipoTransporte:WideString;TipoMovimento:WideString;TaxaRCFDC:WideString;PercursoComplementar:WideString;"
     "PercursoComplementarTransporte:WideString;PercursoComplementarUFOrigem:WideString;PercursoComplementarUFDestino:WideString;"
     "RGMotorista:WideString;Ramo:WideString;Filial:WideString;Rastreado:WideString;Escolta:WideString;Observacoes:WideString;"
     "ValorContainner:WideString;ValorAcessorios:WideString;MeiosProprios:WideString;DataEmbarque:WideString;ValorFrete:WideString;"
     "ValorDespesas:WideString;ValorImpostos:WideString;ValorLucrosEsperados:WideString;ValorAvarias:WideString;CodigoDaMercadoria:"
     "WideString;HoraEmbarque:WideString;CEPOrigem:WideString;CEPDestino:WideString;CNPJDDR:WideString;MercadoriaNova:WideString;"
     "TipoDeViagem:WideString",
     "WideString"},
    {"listaErros", "usuario:WideString;senha:WideString;codatm:WideString", "WideString"},
    {"AddBackMail",
     "usuario:WideString;senha:WideString;codatm:WideString;aplicacao:WideString;assunto:WideString;remetentes:WideString;destinatarios:"
     "WideString;corpo:WideString;chave:WideString;chaveresp:WideString",
     "WideString"},
};

// The action pattern is filled in for each operation: averbaCTe20 gives an action ending in
// #averbaCTe20.
constexpr PortTypeRow kATMWebSvrPortType = {"ATMWebSvrPortType",
                                            "{96F21771-09E5-5FDC-965C-C38DD49FA1A9}",
                                            "urn:ATMWebSvr",
                                            "urn:ATMWebSvr#%operationName%",
                                            BindingStyle::Rpc,
                                            "ISO-8859-1",
                                            ReturnElement::Return,
                                            false,
                                            false};

}  // namespace

// Works only for rows with exactly four text parameters in the order user, password, codatm,
// document. The last is called xmlCTe in two rows and xmlNFe in the other two, which doesn't
// matter here because no parameter name is passed.
std::string CargoInsuranceClient::Averba(const char* op, const std::string& usuario, const std::string& senha, const std::string& codatm,
                                         const std::string& xml) {
  return client_.Call(op, Value::Wide(usuario), Value::Wide(senha), Value::Wide(codatm), Value::Wide(xml)).result.AsString();
}

std::string CargoInsuranceClient::AverbaCTe(const std::string& u, const std::string& s, const std::string& c, const std::string& x) {
  return Averba("averbaCTe", u, s, c, x);
}
std::string CargoInsuranceClient::AverbaCTe20(const std::string& u, const std::string& s, const std::string& c, const std::string& x) {
  return Averba("averbaCTe20", u, s, c, x);
}
std::string CargoInsuranceClient::AverbaNFe(const std::string& u, const std::string& s, const std::string& c, const std::string& x) {
  return Averba("averbaNFe", u, s, c, x);
}
std::string CargoInsuranceClient::AverbaNFe20(const std::string& u, const std::string& s, const std::string& c, const std::string& x) {
  return Averba("averbaNFe20", u, s, c, x);
}

// Can't share Averba, which would send a fourth argument that this operation doesn't declare.
std::string CargoInsuranceClient::ListaErros(const std::string& usuario, const std::string& senha, const std::string& codatm) {
  return client_.Call("listaErros", Value::Wide(usuario), Value::Wide(senha), Value::Wide(codatm)).result.AsString();
}

void RegisterCargoInsurance() { RegisterPortType("U_AverbacaoSeguroATM", kATMWebSvrPortType, kOperations); }

}  // namespace soap
