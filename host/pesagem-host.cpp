// Reference host: connects to the plant database, hands the session to the module and opens the
// weighing station, in the module's fixed order. Plant scripts call it with the options below.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "pesagemabate.h"

namespace {

struct Options {
  std::string conninfo, module;
  int company = 1, language = 1;
  bool modal = true;
};

std::string DefaultConnInfo() {
  const char* state = std::getenv("XDG_STATE_HOME");
  const std::string base = state && *state ? state : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/root") + "/.local/state";
  return "host=" + base + "/pesagem-abate/pgcluster/socket dbname=orvex";
}

// An installed host finds the module beside it (<prefix>/lib/pesagem-abate); a build tree's host
// the one it was built with.
QString DefaultModule() {
  const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/pesagem-abate/libpesagemabate.so");
  return QFileInfo::exists(installed) ? installed : QStringLiteral(PA_DEFAULT_MODULE);
}

// Parsed on a plain application object: --help, --version and a wrong option answer on the
// terminal without a display.
Options ParseOptions(QCoreApplication& app) {
  QCommandLineParser p;
  p.setApplicationDescription("Abre a estação de Pesagem Abate sobre a sessão do banco de dados da planta.");
  p.addHelpOption();
  QCommandLineOption db("db", "Conexão libpq (ex.: \"host=srv dbname=orvex user=operador\"). Padrão: o cluster privado do ./run.",
                        "CONNINFO");
  QCommandLineOption company("company", "Empresa da sessão (DEFAULT COMPANY). Padrão: 1.", "N", "1");
  QCommandLineOption language("language", "Idioma: 1 português, 2 espanhol, 3 inglês. Padrão: 1.", "N", "1");
  QCommandLineOption modeless("modeless", "Abre a estação sem esperar que ela feche.");
  QCommandLineOption module("module", "Caminho da biblioteca do módulo. Padrão: " + DefaultModule() + ".", "PATH", DefaultModule());
  p.addOptions({db, company, language, modeless, module});
  p.process(app);
  Options o;
  o.conninfo = p.isSet(db) ? p.value(db).toStdString() : DefaultConnInfo();
  bool ok1 = false, ok2 = false;
  o.company = p.value(company).toInt(&ok1);
  o.language = p.value(language).toInt(&ok2);
  if (!ok1 || !ok2) throw std::invalid_argument("--company e --language recebem números");
  o.modal = !p.isSet(modeless);
  o.module = p.value(module).toStdString();
  return o;
}

void Exec(PGconn* c, const char* sql, const std::vector<std::string>& params = {}) {
  std::vector<const char*> v;
  for (const auto& s : params) v.push_back(s.c_str());
  PGresult* r = PQexecParams(c, sql, static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string err = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error(err);
}

// The session rows: every parameter the connection uses (password included: the rows live only
// inside this uncommitted transaction and the module deletes them), then LANGUAGE and DEFAULT COMPANY.
void WriteSessionRows(PGconn* c, const Options& o) {
  int order = 0;
  auto row = [&](const std::string& name, const std::string& value) {
    Exec(c, "insert into orvex.orvex_session(name, c_value, n_value) values ($1, $2, $3)",
         {"*BDE*" + name, value, std::to_string(++order)});
  };
  for (PQconninfoOption* opt = PQconninfo(c); opt && opt->keyword; ++opt)
    if (opt->val && *opt->val) row(opt->keyword, opt->val);
  row("LANGUAGE", std::to_string(o.language));
  row("DEFAULT COMPANY", std::to_string(o.company));
}

template <class F>
F Symbol(void* lib, const char* name) {
  auto f = reinterpret_cast<F>(dlsym(lib, name));
  if (!f) throw std::runtime_error(std::string("o módulo não exporta ") + name);
  return f;
}

// Demonstrations (./run without a display): press "Iniciar Pesagem" once the station shows, so
// that the screenshot shows halves being recorded. The start-up benchmark presses it at once.
void ScheduleAutostart(QApplication& app, int delayMs) {
  QTimer::singleShot(delayMs, &app, [] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* b = top->findChild<QPushButton*>("btnIniciarPesagem"); b && top->isVisible()) b->click();
  });
}

// The start-up benchmark (PESAGEM_REPORT_START): says on stderr when the station's window and
// then the first weight from the scale are first painted, the moments an operator sees them.
class StartWatch : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (!windowShown_ && object->objectName() == "F_PesagemAbateNovo") {
      windowShown_ = true;
      std::fprintf(stderr, "pesagem-host: window shown\n");
    }
    if (auto* weight = qobject_cast<QLabel*>(object); weight && object->objectName() == "lblPesoLiquido" && IsWeight(weight->text())) {
      std::fprintf(stderr, "pesagem-host: live weight shown\n");
      QCoreApplication::instance()->removeEventFilter(this);
    }
    return false;
  }

 private:
  // The display starts as zeros and shows dashes while no weight is known.
  static bool IsWeight(QString text) {
    bool ok = false;
    const double kg = text.replace(',', '.').toDouble(&ok);
    return ok && kg > 0;
  }

  bool windowShown_ = false;
};

// Without a display (./run under Xvfb) the host saves a screenshot when asked to.
void ScheduleScreenshot(QApplication& app) {
  const QString path = qEnvironmentVariable("PESAGEM_SCREENSHOT");
  if (path.isEmpty()) return;
  const int delay = qEnvironmentVariableIntValue("PESAGEM_SCREENSHOT_DELAY_MS");
  QTimer::singleShot(delay > 0 ? delay : 3000, &app, [path] {
    QWidget* w = QApplication::activeWindow();
    const QPixmap shot = w ? w->grab() : QGuiApplication::primaryScreen()->grabWindow(0);
    std::fprintf(stderr, "pesagem-host: screenshot %s %s\n", qPrintable(path), shot.save(path) ? "saved" : "NOT saved");
    if (qEnvironmentVariableIsSet("PESAGEM_QUIT_AFTER_SCREENSHOT"))
      for (QWidget* top : QApplication::topLevelWidgets()) top->close();
  });
}

// The loaded module, unloaded last: Qt keeps pointers into it (and into the Qt libraries it
// brought in, Multimedia for the sounds) until the QApplication is gone, so it is declared before
// the application and outlives it.
struct LoadedModule {
  void* handle = nullptr;
  LoadedModule() = default;
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule() {
    if (handle) dlclose(handle);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    QCoreApplication parsing(argc, argv);
    QCoreApplication::setApplicationName("pesagem-host");
    o = ParseOptions(parsing);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pesagem-host: %s\n", e.what());
    return 2;
  }
  LoadedModule module;
  QApplication app(argc, argv);
  QApplication::setApplicationName("pesagem-host");
  PGconn* conn = PQconnectdb(o.conninfo.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "pesagem-host: não foi possível conectar ao banco de dados: %s", PQerrorMessage(conn));
    PQfinish(conn);
    return 3;
  }
  module.handle = dlopen(o.module.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* lib = module.handle;
  if (!lib) {
    std::fprintf(stderr, "pesagem-host: não foi possível carregar o módulo: %s\n", dlerror());
    PQfinish(conn);
    return 4;
  }
  int status = 0;
  const char* step = "DBSync";
  try {
    auto dbSync = Symbol<PesagemAbate_DBSync>(lib, "DBSync");
    auto abre = Symbol<PesagemAbate_Ex_F_PesagemAbateNovo>(lib, "Ex_F_PesagemAbateNovo");
    auto libExit = Symbol<PesagemAbate_LibExit>(lib, "LibExit");
    Exec(conn, "begin");
    WriteSessionRows(conn, o);
    dbSync(0, conn, 0);
    Exec(conn, "commit");
    ScheduleScreenshot(app);
    StartWatch startWatch;
    const bool reportStart = qEnvironmentVariableIsSet("PESAGEM_REPORT_START");
    if (reportStart) app.installEventFilter(&startWatch);
    if (reportStart || qEnvironmentVariableIsSet("PESAGEM_AUTOSTART")) ScheduleAutostart(app, reportStart ? 0 : 1500);
    step = "Ex_F_PesagemAbateNovo";
    abre(0, o.modal ? 1 : 0);
    if (!o.modal) {
      app.setQuitOnLastWindowClosed(true);
      app.exec();
    }
    step = "LibExit";
    libExit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pesagem-host: %s falhou: %s\n", step, e.what());
    status = 5;
  }
  PQfinish(conn);
  return status;
}
