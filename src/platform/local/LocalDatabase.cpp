#include "platform/local/LocalDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace local {

namespace {

// O_NOFOLLOW makes the open fail when the file itself is a link. The mode counts only when the
// file is created.
int OpenNoFollow(const std::filesystem::path& file, mode_t mode) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw LocalError("cannot open " + file.string() + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

LocalDatabase::LocalDatabase(const std::filesystem::path& file, LocalOptions options) {
  // The folder's own path resolved (a home or /var reached through a link is the system's), the
  // file itself never through a link.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::canonical(file.parent_path().empty() ? "." : file.parent_path(), ec);
  if (ec) throw LocalError("cannot open " + file.string() + ": " + ec.message());
  file_ = folder / file.filename();
  const mode_t mode = options.shared ? 0660 : 0600;
  if (options.exclusive) {
    const std::filesystem::path lock = file_.string() + ".lock";
    lock_ = OpenNoFollow(lock, mode);
    // Taken before the database file is touched. LOCK_NB reports a held lock at once instead of
    // waiting for it.
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(lock_);
      if (error == EWOULDBLOCK) throw LocalInUse(file_.string() + " is in use by another process");
      throw LocalError("cannot lock " + lock.string() + ": " + std::strerror(error));
    }
  }
  ::close(OpenNoFollow(file_, mode));
  // The file exists by now, created with the chosen mode, so SQLite is not asked to create it.
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open can still return a handle that needs closing. Its message was copied first
    // because it belongs to that handle.
    sqlite3_close(db_);
    db_ = nullptr;
    if (lock_ >= 0) ::close(lock_);
    throw LocalError("cannot open " + file_.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    Execute("PRAGMA journal_mode=WAL");
    Execute("PRAGMA synchronous=FULL");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection and the lock are
    // released here.
    sqlite3_close(db_);
    if (lock_ >= 0) ::close(lock_);
    throw;
  }
}

LocalDatabase::~LocalDatabase() {
  // Statements must be destroyed before this point: sqlite3_close refuses while one is
  // unfinalized.
  sqlite3_close(db_);
  if (lock_ >= 0) ::close(lock_);  // the lock goes with it
}

// The message is that of the connection's latest call, so call this right after the failure.
void LocalDatabase::Fail(const std::string& what) const { throw LocalError(what + " (" + file_.string() + "): " + sqlite3_errmsg(db_)); }

void LocalDatabase::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw LocalError(why + " (" + file_.string() + ")");
  }
}

LocalStatement LocalDatabase::Prepare(const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // Only the first statement in sql is compiled; text after it is ignored.
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail("cannot prepare");
  return LocalStatement(*this, statement);
}

// The source is left with a null statement, which sqlite3_finalize accepts as a no-op.
LocalStatement::LocalStatement(LocalStatement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

LocalStatement::~LocalStatement() { sqlite3_finalize(statement_); }

// Bind before the first Step: SQLite refuses to bind a statement already stepped, and this class
// offers no reset.
LocalStatement& LocalStatement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) database_.Fail("cannot bind");
  return *this;
}

LocalStatement& LocalStatement::Bind(int index, double value) {
  if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) database_.Fail("cannot bind");
  return *this;
}

LocalStatement& LocalStatement::Bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so value need not live until Step.
  if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    database_.Fail("cannot bind");
  return *this;
}

LocalStatement& LocalStatement::BindNull(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) database_.Fail("cannot bind");
  return *this;
}

// Stop calling once it returns false, as a further step would start the statement again.
bool LocalStatement::Step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  database_.Fail("cannot run");
}

void LocalStatement::Run() {
  while (Step()) {
  }
}

// Columns count from 0, unlike bind positions. NULL reads as 0 here, so IsNull is needed to tell
// them apart.
int64_t LocalStatement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }
double LocalStatement::Real(int column) const { return sqlite3_column_double(statement_, column); }
bool LocalStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string LocalStatement::Text(int column) const {
  // The text is fetched before its size because fetching may convert the value, and the byte count
  // must match the converted form. NULL gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

}  // namespace local
