#include "module/Lifecycle.h"

#include <dlfcn.h>
#include <link.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstring>

#include "platform/config/Settings.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"
#include "session/SharedSession.h"
#include "ui/ColumnLookupDialog.h"
#include "ui/ErrorDialog.h"
#include "ui/MultiSelectLookupDialog.h"
#include "ui/QtDialogs.h"
#include "ui/SortedLookupDialog.h"
#include "ui/StatementLookupDialog.h"
#include "ui/StationWindowOpener.h"

namespace module {
namespace {

// Modeless stations belong to the application object: freed with it, or at release.
ui::StationWindowOpener& Stations() {
  static ui::StationWindowOpener s;
  return s;
}

std::function<db::DateTime()>& LocalClock() {
  static std::function<db::DateTime()> r = [] {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return db::DateTime{{d.year(), d.month(), d.day()}, t.hour(), t.minute(), t.second(), t.msec()};
  };
  return r;
}

// The module's message dialogs and sounds (unless a test installed its own).
ui::QtDialogs& ModuleDialogs() {
  static ui::QtDialogs dialogs;
  return dialogs;
}

// Undone at release: the host may unload the library long before its application object goes.
QMetaObject::Connection& ReleaseWithApplication() {
  static QMetaObject::Connection c;
  return c;
}

// The report lookup dialog's tie to the application object. Cut when the library unloads, so the
// application object never calls into code that is gone.
struct OwnerTie {
  QMetaObject::Connection connection;
  ~OwnerTie() { QObject::disconnect(connection); }
};

OwnerTie& MultiSelectLookupOwner() {
  static OwnerTie t;
  return t;
}

ModuleObjects& MutableObjects() {
  static ModuleObjects o;
  return o;
}

// The shared session's connection, which the host hands over at each DBSync: the dialogs made once
// find it here each time they read.
db::Connection& SessionDatabase() { return db::Session::Default().Get("Data_Base"); }

void CreateMultiSelectLookup(ModuleObjects& m) {
  if (m.multiSelectLookup) return;  // outlives Release: a new load reuses it
  m.multiSelectLookup = std::make_unique<ui::MultiSelectLookupDialog>(SessionDatabase);
  MultiSelectLookupOwner().connection = QObject::connect(QCoreApplication::instance(), &QObject::destroyed, QCoreApplication::instance(),
                                                         [] { (void)MutableObjects().multiSelectLookup.release(); });
}

constexpr double kClockTolerance = 0.125;  // three hours, in days

// The Qt libraries the module brought into the host (Network, Multimedia, SerialPort,
// PrintSupport) tie state of theirs to the host's application object once used: Qt Network's
// host-name lookup manager, for one, is reset from the application object's destroyed signal, and
// none of it is undone when the library goes. Unloaded with the module, they leave the
// application object calling into unmapped code. They stay loaded for the life of the process
// (as in any Qt program); the module itself still unloads.
void KeepToolkitLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/libQt6")) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// The module's objects go at the latest when the library is unloaded (or the process exits), even
// when the host never called LibExit: nothing of the module may stay among the application
// object's children, filters or translators. Statics go in the reverse order of their making, at
// exit as at unload: the release is made after every static it uses, so it runs before any of
// them is gone.
void ReleaseAtUnload() {
  struct Release {
    ~Release() { module::Release(); }
  };
  (void)Stations();
  (void)ModuleDialogs();
  (void)ReleaseWithApplication();
  ui::SetExceptionHandler({});  // the module's own; set again at DBSync
  static Release release;
}

}  // namespace

const ModuleObjects& Objects() { return MutableObjects(); }

session::SharedSession* Session() { return MutableObjects().session.get(); }
QDialog* CurrentStation() { return Stations().Newest(); }

void SetStationFactory(std::function<QDialog*()> factory) { Stations().SetFactory(std::move(factory)); }
void SetLocalClock(std::function<db::DateTime()> clock) { LocalClock() = std::move(clock); }

void Load() {
  auto& m = MutableObjects();
  if (m.session) return;
  if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QApplication"))
    throw std::runtime_error("pesagemabate: the host must create its QApplication before loading the module");
  KeepToolkitLoaded();
  try {
    config::Settings::Instance().ApplyLogRules();
  } catch (const config::SettingsError&) {
    // Said to the operator where the settings are needed; the log keeps its rules meanwhile.
  }
  if (!ui::HasCurrent()) {  // tests install their recording dialogs first
    ui::SetCurrent(&ModuleDialogs());
    ModuleDialogs().LoadSounds();
  }
  m.statementLookup = std::make_unique<ui::StatementLookupDialog>(SessionDatabase);
  m.columnLookup = std::make_unique<ui::ColumnLookupDialog>(SessionDatabase);
  m.sortedLookup = std::make_unique<ui::SortedLookupDialog>(SessionDatabase);
  CreateMultiSelectLookup(m);
  m.errorDialog = std::make_unique<ui::ErrorDialog>(SessionDatabase);
  m.session = std::make_unique<session::SharedSession>();
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));  // short date dd/mm/yyyy
  // Module objects must go before the application object does.
  ReleaseWithApplication() =
      QObject::connect(QCoreApplication::instance(), &QObject::destroyed, QCoreApplication::instance(), [] { Release(); });
  ReleaseAtUnload();
}

void SyncDatabase(void* pgconn) {
  Load();
  auto& m = MutableObjects();
  ui::ErrorDialog* errorDialog = m.errorDialog.get();
  ui::SetExceptionHandler([errorDialog](const std::exception_ptr& e) { errorDialog->ReportLater(e); });
  db::Connection& c = m.session->Database();
  const db::ParamList previous = c.Params();
  c.Close();
  c.Adopt(static_cast<pg_conn*>(pgconn));
  std::string lines;
  try {
    lines = session::ReadSessionParameters(c);
  } catch (...) {
    c.SetParams(previous);  // stays attached with its previous parameters
    throw;
  }
  c.Close();
  c.SetParams(db::ParseParamLines(lines));
  c.Adopt(static_cast<pg_conn*>(pgconn));
  session::PrepareSession(c, session::DefaultEmpresa(c));
  bool ok = false;
  const int language = QString::fromStdString(c.Param("LANGUAGE").value_or("")).trimmed().toInt(&ok);
  m.session->Languages().SetActiveLanguage(ok ? language : 1);
}

std::unique_ptr<db::Connection> OpenStationConnection() {
  if (!Session()) throw db::Error("Database(): a conexão com o banco de dados não foi sincronizada (DBSync)", "08003");
  auto database = std::make_unique<db::Connection>("Estacao");
  database->SetParams(Session()->Database().ConnectParams());
  database->SetAfterConnect([](db::Connection& c) { session::PrepareSession(c, session::DefaultEmpresa(c)); });
  database->Open();
  return database;
}

void OpenStation(bool modal) {
  if (!Session() || !Session()->Database().Handle())
    throw db::Error("Database(): a conexão com o banco de dados não foi sincronizada (DBSync)", "08003");
  if (!Stations().HasFactory()) throw std::runtime_error("pesagemabate: station window not available");
  Stations().Open(modal, [modal] {
    const db::DateTime server = session::ServerDateTime(Session()->Database());
    const db::DateTime local = LocalClock()();
    if (!modal) return true;  // no comparison
    const double s = db::ToSerial(server), l = db::ToSerial(local);
    // Compare in whole milliseconds so that exactly three hours is accepted.
    const auto ms = [](double days) { return std::llround(days * 86400000.0); };
    if (ms(l) >= ms(s - kClockTolerance) && ms(l) <= ms(s + kClockTolerance)) return true;
    ui::WarnClockDiffers();
    return false;
  });
}

void Release() {
  QObject::disconnect(ReleaseWithApplication());
  Stations().Release();
  auto& m = MutableObjects();
  ui::SetExceptionHandler({});
  // Each reference is null before its object goes, so a second call frees nothing twice. Once the
  // application object is going, widgets can no longer be deleted: they are left to the process.
  const auto free = [widgetsGone = QCoreApplication::closingDown()](auto& reference) {
    auto widget = std::move(reference);
    if (widgetsGone) (void)widget.release();
  };
  free(m.statementLookup);
  free(m.columnLookup);
  free(m.sortedLookup);
  free(m.errorDialog);
  auto sharedSession = std::move(m.session);
  sharedSession.reset();
  ModuleDialogs().ReleaseSounds();  // their code goes when the host unloads the module
}

}  // namespace module
