/*
 * Hands a block of data to a socket, a device or file path, or a CUPS queue, and throws a
 * PortError naming the stage that failed. WriteToPort tries the readings of a port name in a fixed
 * order and takes the first that fits. Sockets and paths share one route: a Deadline starts before
 * anything is opened, an Fd owns the descriptor, WriteAll pushes the bytes against that same
 * Deadline, and the close is checked. CUPS jobs go through ChoosePrinter and SubmitJob instead and
 * do not use the Deadline.
 */
#include "platform/printing/PrinterPort.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <termios.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/Log.h"
#include "platform/config/Settings.h"

namespace printing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kDefaultTimeLimit{3000};
// Passed to CUPS both as the job title and as the document name.
constexpr const char* kDocumentName = "Spooler Document Name";

// Goes through QString so that letters outside ASCII are folded too ("é" becomes "É"), which a
// byte-wise toupper would not do to UTF-8.
std::string Upper(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString(); }

// Reads errno, so it has to run before another system call can overwrite the failure being
// reported.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Empty text is not a number here, so a name ending in a colon, such as "COM1:", is not taken for
// a socket address.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A descriptor closed on every path; Close() reports a failing close as its own stage.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // With two owners the same descriptor number would be closed twice, and by the second time it
  // could belong to another open file.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Close(const std::string& what) {
    const int fd = fd_;
    // Given up before the close, so that the destructor does not close the number again when the
    // throw below unwinds.
    fd_ = -1;
    if (::close(fd) != 0) throw PortError(Stage::Close, SystemError("close " + what));
  }

 private:
  int fd_;
};

// The end of one hand-over: connecting, writing and closing share it.
class Deadline {
 public:
  // The end is fixed once, here, on the steady clock: each later wait gets only what is left, and
  // a change of the system time does not move it.
  explicit Deadline(std::chrono::milliseconds limit) : limit_(limit), end_(Clock::now() + limit) {}
  int RemainingMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    // Clamped because poll() takes a negative timeout as "wait forever": 3200 ms into a 3000 ms
    // limit the difference is -200, and 0 makes poll() return at once.
    return static_cast<int>(std::max<long long>(left, 0));
  }
  long long LimitMs() const { return limit_.count(); }

 private:
  std::chrono::milliseconds limit_;
  Clock::time_point end_;
};

// Waits until `fd` takes more output or the deadline passes; false on time-out (errno ETIMEDOUT).
bool WaitWritable(int fd, const Deadline& deadline) {
  pollfd p{fd, POLLOUT, 0};
  int r;
  // The remaining time is worked out again on each retry, so signals cannot stretch the wait past
  // the deadline.
  do r = ::poll(&p, 1, deadline.RemainingMs());
  while (r < 0 && errno == EINTR);
  if (r == 0) errno = ETIMEDOUT;
  // An error or hang-up on the descriptor also counts as ready; the caller's next call on it then
  // brings out the actual error.
  return r > 0;
}

// The descriptor is non-blocking: a printer that stops reading (paper out, a stalled spooler on a
// converter, a serial line held by flow control) fails the write at the deadline instead of
// holding the station.
void WriteAll(int fd, std::string_view data, const std::string& what, const Deadline& deadline) {
  size_t done = 0;
  // Starts by assuming a socket, because send() with MSG_NOSIGNAL turns a closed connection into
  // an error instead of a SIGPIPE. The first ENOTSOCK switches to write() for the rest of the
  // data.
  bool socket = true;
  while (done < data.size()) {
    ssize_t n = socket ? ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL) : -1;
    if (socket && n < 0 && errno == ENOTSOCK) socket = false;
    if (!socket) n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waiting happens only when the descriptor is full, and the loop then resumes at `done`: if
      // 6 of 10 bytes were taken, the next call offers the last 4 from offset 6.
      if (WaitWritable(fd, deadline)) continue;
      // Output a terminal still holds would keep close() waiting for it to drain.
      if (::isatty(fd)) ::tcflush(fd, TCOFLUSH);
      throw PortError(Stage::Write, what + ": the printer took no more data within " + std::to_string(deadline.LimitMs()) + " ms");
    }
    if (n <= 0) throw PortError(Stage::Write, SystemError((socket ? "send " : "write ") + what));
    done += static_cast<size_t>(n);
  }
}

// A non-blocking connect reports its end by the socket turning writable, whether it succeeded or
// not; SO_ERROR tells which. The result is copied to errno so that ConnectTo can word it the same
// way as an immediate failure.
bool WaitConnected(int fd, const Deadline& deadline) {
  if (!WaitWritable(fd, deadline)) return false;
  int err = 0;
  socklen_t len = sizeof err;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
  errno = err;
  return err == 0;
}

// Tries the resolved addresses in order and returns the first connected descriptor, which the
// caller then owns. All attempts draw on one deadline, so an address that does not answer uses up
// the time of those after it. The error names the last connection failure.
int ConnectTo(const SocketAddress& a, const std::string& what, const Deadline& deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (int rc = ::getaddrinfo(a.host.c_str(), a.service.c_str(), &hints, &list); rc != 0)
    throw PortError(Stage::Open, "resolve " + what + ": " + ::gai_strerror(rc));
  // Frees the address list on the return as well as on the throw.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(list, &::freeaddrinfo);
  std::string last = "no address";
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0 || (errno == EINPROGRESS && WaitConnected(fd, deadline))) return fd;
    last = std::strerror(errno);
    ::close(fd);
  }
  throw PortError(Stage::Open, "connect " + what + ": " + last);
}

// The write side is shut down after the last byte so that the printer sees the end of the data
// before the descriptor is closed.
void WriteToSocket(const SocketAddress& a, std::string_view data, const std::string& what) {
  const Deadline deadline(TimeLimit());
  Fd fd(ConnectTo(a, what, deadline));
  WriteAll(fd.Get(), data, what, deadline);
  ::shutdown(fd.Get(), SHUT_WR);
  fd.Close(what);
}

void WriteToPath(const std::string& path, std::string_view data) {
  // Non-blocking, so a serial line without carrier does not hang the open nor a stalled device the writes.
  const Deadline deadline(TimeLimit());
  // A regular file is created or emptied first, so it ends up holding just this data. O_NOCTTY
  // keeps a serial line from becoming the controlling terminal of the process.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666));
  if (fd.Get() < 0) throw PortError(Stage::Open, SystemError("open " + path));
  WriteAll(fd.Get(), data, path, deadline);
  fd.Close(path);
}

// The printer a spooler job goes to: the first (in CUPS's list order) whose name contains
// `word`, else the default one; empty when there is none.
std::string ChoosePrinter(std::string_view word) {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::string chosen;
  const std::string w = Upper(word);
  // An empty word skips the search, since it would be found in every name; the default printer is
  // then used.
  for (int i = 0; i < n && chosen.empty() && !w.empty(); ++i)
    if (Upper(dests[i].name).find(w) != std::string::npos) chosen = dests[i].name;
  if (chosen.empty())
    if (cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) chosen = d->name;
  // `chosen` holds its own copy of the name, so the list can go before the return.
  cupsFreeDests(n, dests);
  return chosen;
}

// One job of one document on `printer`; ends the document and the job on every path.
void SubmitJob(const std::string& printer, std::string_view data, const char* format) {
  if (printer.empty()) throw PortError(Stage::Open, "no CUPS printer");
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), kDocumentName, 0, nullptr);
  if (job <= 0) throw PortError(Stage::Open, "CUPS job on " + printer + ": " + cupsLastErrorString());
  // The 1 marks this as the last document of the job, so finishing it lets CUPS process the job.
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, kDocumentName, format, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
    throw PortError(Stage::Open, "CUPS document on " + printer + ": " + cupsLastErrorString());
  }
  const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  // Saved now because cupsFinishDocument() below replaces the last CUPS error. The document is
  // finished even after a failed write, and the write failure is the one reported.
  const std::string writeError = written ? "" : cupsLastErrorString();
  const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) == IPP_STATUS_OK;
  if (!written) throw PortError(Stage::Write, "CUPS write to " + printer + ": " + writeError);
  if (!finished) throw PortError(Stage::Close, "CUPS finish on " + printer + ": " + cupsLastErrorString());
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

}  // namespace

std::chrono::milliseconds TimeLimit() {
  return config::Settings::Instance().Milliseconds("printing/timeout_ms", kDefaultTimeLimit, std::chrono::seconds(60));
}

std::optional<SocketAddress> ParseSocketPort(std::string_view port) {
  std::string_view rest = port;
  const bool tcp = rest.size() > 6 && EqualsIgnoringCase(rest.substr(0, 6), "tcp://");
  if (tcp) rest.remove_prefix(6);
  if (!rest.empty() && rest.front() == '[') {  // [v6 address]:port
    const size_t close = rest.find("]:");
    if (close == std::string_view::npos || !IsDigits(rest.substr(close + 2))) return std::nullopt;
    // For "[::1]:9100" the "]:" is found at 4, so the host is the 3 characters from 1, "::1", and
    // the service starts at 6.
    return SocketAddress{std::string(rest.substr(1, close - 1)), std::string(rest.substr(close + 2))};
  }
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || !IsDigits(rest.substr(colon + 1))) return std::nullopt;
  const std::string_view host = rest.substr(0, colon);
  // Slashes and further colons are refused, so a path that ends in a colon and digits stays a
  // path, and an IPv6 address counts only in brackets.
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  return SocketAddress{std::string(host), std::string(rest.substr(colon + 1))};
}

// The order decides: an address wins over the reserved words, and what no rule takes is opened as
// a path. "generic" still reaches CUPS, while "prn" in lower case is treated as a path.
void WriteToPort(const std::string& port, std::string_view data) {
  if (auto address = ParseSocketPort(port)) return WriteToSocket(*address, data, port);
  if (EqualsIgnoringCase(port, "GENERIC")) return SubmitJob(ChoosePrinter(port), data, CUPS_FORMAT_RAW);
  if (port == "TSPRN") return PrintTextOnDefault(data);
  if (port == "PRN") return SubmitJob(ChoosePrinter({}), data, CUPS_FORMAT_RAW);
  WriteToPath(port, data);
}

// Only a PortError becomes false; other exceptions pass through to the caller.
bool SendRawJob(std::string_view word, std::string_view data) {
  try {
    SubmitJob(ChoosePrinter(word), data, CUPS_FORMAT_RAW);
    return true;
  } catch (const PortError& e) {
    qCWarning(lcLabels).noquote() << "spooler job not printed:" << e.what();
    return false;
  }
}

void PrintTextOnDefault(std::string_view data) { SubmitJob(ChoosePrinter({}), data, CUPS_FORMAT_TEXT); }

}  // namespace printing
