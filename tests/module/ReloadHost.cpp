// A host that loads, uses and unloads the module twice in one process, the way a program of the
// plant may, and exits. Run as its own process because what it checks is the exit: a connection
// into unloaded code crashes only when the application object goes.
//   test_module_reload application-last   the application object outlives both unloads
//   test_module_reload application-first  the application object goes while the second load is
//                                           still in use; LibExit and dlclose come after it
// Exits 0 when both uses spoke the language the host asked for and nothing crashed.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "HostSession.h"
#include "pesagemabate.h"

namespace {

struct Module {
  void* lib = nullptr;
  PesagemAbate_DBSync dbSync = nullptr;
  PesagemAbate_Ex_F_PesagemAbateNovo open = nullptr;
  PesagemAbate_LibExit libExit = nullptr;
};

Module Load() {
  Module m;
  m.lib = dlopen(PA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!m.lib) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  m.dbSync = reinterpret_cast<PesagemAbate_DBSync>(dlsym(m.lib, "DBSync"));
  m.open = reinterpret_cast<PesagemAbate_Ex_F_PesagemAbateNovo>(dlsym(m.lib, "Ex_F_PesagemAbateNovo"));
  m.libExit = reinterpret_cast<PesagemAbate_LibExit>(dlsym(m.lib, "LibExit"));
  if (!m.dbSync || !m.open || !m.libExit) throw std::runtime_error("the module lacks an export");
  return m;
}

// Hands the session over in `language` and opens a modeless station; true when its start button
// reads `startText`.
bool Use(const Module& m, HostSession& host, const char* language, const char* startText) {
  host.Exec("begin");
  host.WriteRows({{"*BDE*LANGUAGE", language, 1}});
  m.dbSync(0, host.conn, 0);
  host.Exec("commit");
  m.open(0, 0);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->objectName() != "F_PesagemAbateNovo") continue;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
      if (b->text() == startText) return true;
    std::fprintf(stderr, "language %s: no button reads %s\n", language, startText);
    return false;
  }
  std::fprintf(stderr, "language %s: no station window shown\n", language);
  return false;
}

// Whether the module's file is still mapped after its dlclose.
bool StillLoaded() {
  void* again = dlopen(PA_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (again) dlclose(again);
  return again != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool applicationFirst = argc > 1 && std::strcmp(argv[1], "application-first") == 0;
  auto app = std::make_unique<QApplication>(argc, argv);
  int failures = 0;
  try {
    HostSession host;
    host.Exec("delete from orvex.orvex_session");
    {
      const Module first = Load();
      failures += !Use(first, host, "1", "&Iniciar Pesagem");
      first.libExit();
      dlclose(first.lib);
      std::fprintf(stderr, "after the first unload the module is %s\n", StillLoaded() ? "resident" : "unmapped");
    }
    const Module second = Load();
    failures += !Use(second, host, "3", "&Start weighing");
    if (applicationFirst) app.reset();
    second.libExit();
    dlclose(second.lib);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  app.reset();
  return failures == 0 ? 0 : 1;
}
