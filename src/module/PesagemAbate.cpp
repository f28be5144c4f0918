// The three exports of libpesagemabate.so. Failures the module does not handle itself reach a C++
// host as exceptions thrown through the export.
#include "pesagemabate.h"

#include "module/Modulo.h"
#include "soap/SoapRegistration.h"
#include "peripherals/ScaleLinks.h"
#include "platform/db/Session.h"
#include "ui/StationWindow.h"

namespace {
// Library initialisation runs at load when the host already has its QApplication; otherwise at
// the first export call.
__attribute__((constructor)) void AoCarregar() {
  soap::RegisterAll();  // the outside services' bindings, for callers elsewhere in the system
  module::SetFabricaEstacao([] { return new StationWindow(db::Session::Default().Get("Data_Base"), [](const auto& p, const auto& port) { return peripherals::MakeScaleLink(p, port); }); });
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
