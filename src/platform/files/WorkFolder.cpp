/*
 * Prepares the folders that hold the module's files and writes private files into one of them.
 * WorkFolder and StateFolder take a base from the environment and pass it to PrivateFolder, which
 * creates and checks the folder anew on each call, as no path is cached. SharedFolder works on the
 * caller's path with looser checks. Failures are thrown as WorkFolderError.
 */
#include "platform/files/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace files {
namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset, and the next one is tried.
fs::path BaseFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return fs::path(runtime);
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return fs::path(cache);
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache";
  throw WorkFolderError("no XDG_RUNTIME_DIR, XDG_CACHE_HOME or HOME for the work folder");
}

// Reads errno, so call it straight after the call that failed.
[[noreturn]] void Fail(const std::string& what, const fs::path& path) {
  throw WorkFolderError(what + " " + path.string() + ": " + std::strerror(errno));
}

fs::path StateBase() {
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state);
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state";
  throw WorkFolderError("no XDG_STATE_HOME or HOME for the state folder");
}

// `base`/pesagem-abate, created private; a folder or link planted by someone else is refused.
fs::path PrivateFolder(const fs::path& base) {
  std::error_code ec;
  // The error is dropped because the mkdir below then fails too and reports the path.
  fs::create_directories(base, ec);
  const fs::path folder = base / "pesagem-abate";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot create", folder);
  // lstat: a link in the folder's place is refused, not followed.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) Fail("cannot inspect", folder);
  if (!S_ISDIR(st.st_mode)) throw WorkFolderError(folder.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) throw WorkFolderError(folder.string() + " belongs to another user");
  // Comes after the type and owner checks, as chmod follows links. A folder at 0755 shares 055
  // with the mask 077 and is tightened to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) Fail("cannot make private", folder);
  return folder;
}

}  // namespace

fs::path WorkFolder() { return PrivateFolder(BaseFolder()); }

fs::path StateFolder() { return PrivateFolder(StateBase()); }

fs::path SharedFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  // The set-group-ID bit lets new entries take the folder's group. A folder that already exists
  // keeps its own mode.
  if (::mkdir(folder.c_str(), 02770) == 0) {
    // The creator's umask must not keep the other operators out.
    if (::chmod(folder.c_str(), 02770) != 0) Fail("cannot share", folder);
  } else if (errno != EEXIST) {
    Fail("cannot create", folder);
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) Fail("cannot inspect", folder);
  if (S_ISLNK(st.st_mode)) throw WorkFolderError(folder.string() + " is a link");
  if (!S_ISDIR(st.st_mode)) throw WorkFolderError(folder.string() + " is not a folder");
  if ((st.st_mode & S_IWOTH) != 0) throw WorkFolderError(folder.string() + " may be written by anyone");
  return folder;
}

fs::path WritePrivateFile(std::string_view name, std::string_view content) {
  // filename() drops leading folders, so "a/b.txt" is written as b.txt.
  const fs::path path = WorkFolder() / fs::path(name).filename();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot open", path);
  size_t written = 0;
  // write may take only part of the data: after 4 of 10 bytes, the next round sends the other 6.
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // close may change errno, which Fail still has to read.
      const int error = errno;
      ::close(fd);
      errno = error;
      Fail("cannot write", path);
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) Fail("cannot close", path);
  return path;
}

}  // namespace files
