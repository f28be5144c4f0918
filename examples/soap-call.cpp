// A call of an outside service through the registered SOAP bindings: the routes of a batch from
// the route-planning service at URL. soap-call URL BATCH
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
  } catch (const pesagemabate::Error& e) {
    std::fprintf(stderr, "soap-call: %s\n", e.what());
    return 1;
  }
  return 0;
}
