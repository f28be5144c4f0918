#include "module/U_Datamodule_Library.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

namespace {

int ToIntOr(const std::optional<std::string>& text, int fallback) {
  if (!text) return fallback;
  bool ok = false;
  const int v = QString::fromStdString(*text).trimmed().toInt(&ok);
  return ok ? v : fallback;
}

QString TranslationsFolder() { return QCoreApplication::applicationDirPath() + "/translations"; }

}  // namespace

int EmpresaPadrao(const db::Connection& c) { return ToIntOr(c.Param("DEFAULT COMPANY"), 1); }

TDataModule_Library::TDataModule_Library() {
  db::Session::Default().Register(Database1);
  Database1.SetAfterConnect([this](db::Connection& c) { Database1AfterConnect(c); });
  DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
  if (cxLocalizer_) QCoreApplication::removeTranslator(cxLocalizer_.get());
  db::Session::Default().Unregister(Database1);
}

void TDataModule_Library::DataModuleCreate() {
  // The toolkit's own texts (grid menus, standard buttons) in the plant's language, from the
  // translation file beside the host program when there is one.
  const QString file = QCoreApplication::applicationDirPath() + "/traducaodevexpress.qm";
  if (!QFileInfo::exists(file)) return;
  auto t = std::make_unique<QTranslator>();
  if (t->load(file) && QCoreApplication::installTranslator(t.get()))
    cxLocalizer_ = std::move(t);
  else
    qCWarning(lcStation).noquote() << "translation file could not be loaded:" << file;
}

void PreparaSessao(db::Connection& c, int empresa) {
  // PostgreSQL roles take no password; the Oracle role password (setting database/role_password)
  // belongs to an Oracle dialect only and is never logged.
  // The station's statements are short: parallel workers only add their start-up time (tens of ms).
  c.ExecuteSimple("SET ROLE orvex_user; SET max_parallel_workers_per_gather = 0");
  db::Query(c, "select orvex.set_nls_parameters()").Open();
  db::Query(c, "select orvex.pkg_orvex__set_empresa(:empresa)").Bind("empresa", empresa).Open();
}

void TDataModule_Library::Database1AfterConnect(db::Connection& c) { PreparaSessao(c, EmpresaPadrao(c)); }

void TDataModule_Library::SetEmpresa(int empresa) {
  db::Query(Database1, "select orvex.pkg_orvex__set_empresa(:empresa)").Bind("empresa", empresa).Open();
}

void TDataModule_Library::LanguageDispatcher::SetActiveLanguage(int index) {
  if (index < 1 || index > 3) index = 1;
  active_ = index;
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
  translator_.reset();
  static const char* const kFiles[] = {nullptr, nullptr, "pesagemabate_es", "pesagemabate_en"};
  if (!kFiles[index]) return;  // the module's own texts are Portuguese
  auto t = std::make_unique<QTranslator>();
  if (t->load(kFiles[index], TranslationsFolder()) && QCoreApplication::installTranslator(t.get())) translator_ = std::move(t);
}
