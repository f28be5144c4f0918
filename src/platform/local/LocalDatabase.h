#pragma once
// A small database file on the station's own disk (SQLite), for what must survive the program
// and the machine stopping at any moment: written in WAL mode with synchronous=FULL, so a row
// whose write returned is on the disk. One thread uses one object.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace local {

class LocalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another process holds the file's lock.
class LocalInUse : public LocalError {
 public:
  using LocalError::LocalError;
};

class LocalStatement;

struct LocalOptions {
  bool shared = false;     // mode 0660, for every operator of the folder's group; else 0600
  bool exclusive = false;  // held under a lock (file + ".lock") for the object's life
};

class LocalDatabase {
 public:
  // Opens or creates the file; a link in the file's own place is refused, links in the folders
  // above it are followed. Throws LocalError, LocalInUse when another process holds its lock.
  explicit LocalDatabase(const std::filesystem::path& file, LocalOptions options = {});
  ~LocalDatabase();
  LocalDatabase(const LocalDatabase&) = delete;
  LocalDatabase& operator=(const LocalDatabase&) = delete;

  const std::filesystem::path& File() const { return file_; }
  // Statements with no parameters and no rows (the schema, pragmas).
  void Execute(const std::string& sql);
  LocalStatement Prepare(const std::string& sql);

 private:
  friend class LocalStatement;
  [[noreturn]] void Fail(const std::string& what) const;

  std::filesystem::path file_;
  int lock_ = -1;
  sqlite3* db_ = nullptr;
};

// A prepared statement: bind by position (from 1), then Step through its rows.
class LocalStatement {
 public:
  LocalStatement(LocalStatement&& other) noexcept;
  LocalStatement& operator=(LocalStatement&&) = delete;
  ~LocalStatement();

  LocalStatement& Bind(int index, int64_t value);
  LocalStatement& Bind(int index, double value);
  LocalStatement& Bind(int index, const std::string& value);
  LocalStatement& BindNull(int index);
  // True while there is a row to read; false when done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  int64_t Integer(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  friend class LocalDatabase;
  LocalStatement(const LocalDatabase& database, sqlite3_stmt* statement) : database_(database), statement_(statement) {}

  const LocalDatabase& database_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace local
