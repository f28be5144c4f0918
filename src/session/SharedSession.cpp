#include "session/SharedSession.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/Log.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/text/Text.h"

namespace session {

int DefaultEmpresa(const db::Connection& c) {
  const std::optional<std::string> text = c.Param("DEFAULT COMPANY");
  if (!text) return 1;
  bool ok = false;
  const int v = QString::fromStdString(text::Trim(*text)).toInt(&ok);
  return ok ? v : 1;
}

SharedSession::SharedSession() {
  db::Session::Default().Register(database_);
  database_.SetAfterConnect([](db::Connection& c) { PrepareSession(c, DefaultEmpresa(c)); });
  LoadToolkitTranslation();
}

SharedSession::~SharedSession() {
  if (toolkitTranslation_) QCoreApplication::removeTranslator(toolkitTranslation_.get());
  db::Session::Default().Unregister(database_);
}

void SharedSession::LoadToolkitTranslation() {
  // The toolkit's own texts (grid menus, standard buttons) in the plant's language, from the
  // translation file beside the host program when there is one.
  const QString file = QCoreApplication::applicationDirPath() + "/traducaodevexpress.qm";
  if (!QFileInfo::exists(file)) return;
  auto t = std::make_unique<QTranslator>();
  if (t->load(file) && QCoreApplication::installTranslator(t.get()))
    toolkitTranslation_ = std::move(t);
  else
    qCWarning(lcStation).noquote() << "translation file could not be loaded:" << file;
}

void PrepareSession(db::Connection& c, int empresa) {
  // PostgreSQL roles take no password; the Oracle role password (setting database/role_password)
  // belongs to an Oracle dialect only and is never logged.
  // The station's statements are short: parallel workers only add their start-up time (tens of ms).
  c.ExecuteSimple("SET ROLE orvex_user; SET max_parallel_workers_per_gather = 0");
  db::Query(c, "select orvex.set_nls_parameters()").Open();
  SetEmpresa(c, empresa);
}

void SetEmpresa(db::Connection& c, int empresa) {
  db::Query(c, "select orvex.pkg_orvex__set_empresa(:empresa)").Bind("empresa", empresa).Open();
}

void SharedSession::SetEmpresa(int empresa) { session::SetEmpresa(database_, empresa); }

}  // namespace session
