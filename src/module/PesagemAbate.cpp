// The three exports of libpesagemabate.so. Failures the module does not handle itself reach a C++
// host as exceptions thrown through the export.
#include "pesagemabate.h"

#include "module/Lifecycle.h"
#include "peripherals/ScaleLinks.h"
#include "session/SharedSession.h"
#include "soap/SoapRegistration.h"
#include "ui/StationWindow.h"

namespace {
// Library initialisation runs at load when the host already has its QApplication; otherwise at
// the first export call.
__attribute__((constructor)) void LoadWithLibrary() {
  soap::RegisterAll();  // the outside services' bindings, for callers elsewhere in the system
  // The station window, on a connection of its own and the workstation's own scale link.
  module::SetStationFactory([] {
    auto* window = new ui::StationWindow(module::OpenStationConnection(), [](const auto& parameters, const auto& port) {
      return peripherals::MakeScaleLink(parameters, port);
    });
    const session::SharedSession* session = module::Session();
    window->ShowArrobas(!session || !session->Languages().Translated());
    return window;
  });
  try {
    module::Load();
  } catch (...) {
  }
}
}  // namespace

extern "C" {

void DBSync(int32_t, void* pgconn, int32_t) { module::SyncDatabase(pgconn); }

void Ex_F_PesagemAbateNovo(int32_t, int32_t modal) {
  module::Load();
  module::OpenStation((modal & 0xFF) != 0);
}

void LibExit(void) { module::Release(); }
}
