// Electronic invoice (NF-e) data and listing retrieval.
#include "soap/RegistrationTables.h"
#include "soap/ServiceRegistrations.h"

namespace soap {
namespace {

constexpr OperationRow kOperations[] = {
    {"ObterDadosNFe", "userName:WideString;Password:WideString;chaveNFe:WideString", "ObterDadosNFeResult"},
    {"ObterListagemNFe", "userName:WideString;Password:WideString;tipoNfe:Integer;PeriodoMesAno:WideString", "ObterListagemNFeResult"},
};

constexpr PortTypeRow kInvoiceCareServicesSoap = AsmxPortType("InvoiceCareServicesSoap", "{8003FCB9-C9F0-5A57-AF13-5E3B0E0E8641}");

}  // namespace

void RegisterInvoiceCare() {
  // The two results are plain strings under their own type names.
  for (const char* alias : {"ObterDadosNFeResult", "ObterListagemNFeResult"})
    RemotableTypes().Add(
        {.unit = "InvoiceCareServices1", .name = alias, .xmlName = alias, .kind = TypeKind::SimpleAlias, .aliasOf = "string"});
  RegisterPortType("InvoiceCareServices1", kInvoiceCareServicesSoap, kOperations);
}

}  // namespace soap
