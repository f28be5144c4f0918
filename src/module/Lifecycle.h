#pragma once
// The module's lifecycle: the module-wide objects created at load, the work behind the three
// exports, and the release. Kept apart from the exports so tests can drive it directly.
#include <functional>
#include <memory>

#include "platform/db/Value.h"

class QDialog;

namespace db {
class Connection;
}
namespace session {
class SharedSession;
}
namespace ui {
class ErrorDialog;
class StatementLookupDialog;
class ColumnLookupDialog;
class SortedLookupDialog;
class MultiSelectLookupDialog;
}  // namespace ui

namespace module {

struct ModuleObjects {
  std::unique_ptr<ui::StatementLookupDialog> statementLookup;
  std::unique_ptr<ui::ColumnLookupDialog> columnLookup;
  std::unique_ptr<ui::SortedLookupDialog> sortedLookup;
  // Not freed by Release: it goes with the application object, or when the library unloads.
  std::unique_ptr<ui::MultiSelectLookupDialog> multiSelectLookup;
  std::unique_ptr<ui::ErrorDialog> errorDialog;
  std::unique_ptr<session::SharedSession> session;
};

// Module-wide objects; null before load and after Release.
const ModuleObjects& Objects();
session::SharedSession* Session();
// The newest station window; null once it is gone.
QDialog* CurrentStation();

// Library initialisation (idempotent): the dialogs and the shared session.
void Load();
// DBSync: the shared session adopts the host's PGconn* and takes over its parameters and language.
void SyncDatabase(void* pgconn);
// Ex_F_PesagemAbateNovo: a new station window, modal after the server clock check, or modeless.
void OpenStation(bool modal);
// LibExit: frees the module-wide objects; safe to call twice.
void Release();

// A connection of the station's own, opened from the shared session's parameters with the
// network bounds and prepared as the session's: the host's handle is never reset under it.
std::unique_ptr<db::Connection> OpenStationConnection();

// The station window; the module's exports register its factory.
void SetStationFactory(std::function<QDialog*()> factory);
// The local clock, replaceable by tests.
void SetLocalClock(std::function<db::DateTime()> clock);

}  // namespace module
