// Calls of outside services through the registered SOAP bindings at URL: the routes of a batch
// (text in, text out); the received invoices, an array of structs, asked with an integer argument;
// and a call the service answers with a fault, read by its code and detail. soap-call URL BATCH
#include <pesagemabate/Error.h>
#include <pesagemabate/Soap.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soap-call URL BATCH\n");
    return 2;
  }
  try {
    for (const pesagemabate::SoapPortType& p : pesagemabate::RegisteredSoapPortTypes())
      if (p.name == "VisiLog_Rotas_PRO_WSSoap") std::printf("%s: %zu operations\n", p.name.c_str(), p.operations.size());
    pesagemabate::SoapService routes("VisiLog_Rotas_PRO_WSSoap", {.url = argv[1]}, "U_RoterizacaoVisilogWS");
    const pesagemabate::SoapAnswer a = routes.Invoke("getRotas", {"token", argv[2], "A", "", "2026-12-15"});
    std::printf("getRotas: %s\n", a.result.c_str());

    pesagemabate::SoapService invoices("ISDM", {.url = argv[1]}, "WS_MDE");
    const pesagemabate::SoapReply notas = invoices.Call(
        "ConsultaNotasDestinadas", {"grupo", "12345678000195", "2026-12-01", "2026-12-15", pesagemabate::SoapValue::Integer(2), ""});
    for (const pesagemabate::SoapValue& nota : notas.result.Items())
      std::printf("%s chave=%s nnf=%lld cnpj=%s\n", nota.TypeName().c_str(), nota.Member("chave")->Text().c_str(),
                  static_cast<long long>(nota.Member("nnf")->AsInteger()), nota.Member("cnpj")->Text().c_str());
    try {
      invoices.Invoke("XmlArmazenado", {"grupo", "42"});
      std::printf("no fault\n");
    } catch (const pesagemabate::SoapFault& fault) {
      std::printf("fault %s: %s %s\n", fault.Code().c_str(), fault.what(), fault.Detail().c_str());
    }
  } catch (const pesagemabate::Error& e) {
    std::fprintf(stderr, "soap-call: %s\n", e.what());
    return 1;
  }
  return 0;
}
