// The three exports of libpesagemabate.so. Failures the module does not handle itself reach a C++
// host as exceptions thrown through the export.
#include "pesagemabate.h"

#include "module/Modulo.h"
#include "soap/SoapRegistration.h"
#include "station/U_PesagemAbateNovoJanela.h"

namespace {
// Library initialisation runs at load when the host already has its QApplication; otherwise at
// the first export call.
__attribute__((constructor)) void AoCarregar() {
  soap::RegisterAll();  // the outside services' bindings, for callers elsewhere in the system
  module::SetFabricaEstacao([] { return new TF_PesagemAbateNovoJanela(); });
  try {
    module::Inicializa();
  } catch (...) {
  }
}
}  // namespace

extern "C" {

void DBSync(int32_t, void* pgconn, int32_t) { module::DBSync(pgconn); }

void Ex_F_PesagemAbateNovo(int32_t, int32_t modal) {
  module::Inicializa();
  module::Ex_F_PesagemAbateNovo((modal & 0xFF) != 0);
}

void LibExit(void) { module::LibExit(); }
}
