#pragma once
// Sending a text to a label printer by port name, as the plant configures them:
//   "host:port", "tcp://host:port"   raw socket (a Zebra printer listens on 9100)
//   "GENERIC" (any case)            raw CUPS job on the first printer whose name contains the word,
//                                   else on the default printer
//   "TSPRN", "PRN" (exact case)     the default CUPS printer ("TSPRN" as text, "PRN" raw)
//   anything else                   a device or file path (/dev/usb/lp0, /dev/ttyS0, a file)
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace printing {

// Which step of the hand-over failed; callers word their operator message by it.
enum class Stage { Open, Write, Close };

class PortError : public std::runtime_error {
 public:
  PortError(Stage stage, const std::string& detail) : std::runtime_error(detail), stage_(stage) {}
  Stage GetStage() const { return stage_; }

 private:
  Stage stage_;
};

struct SocketAddress {
  std::string host, service;
};

// "host:port" or "tcp://host:port" ("[::1]:9100" for IPv6); nullopt for any other port name.
std::optional<SocketAddress> ParseSocketPort(std::string_view port);

// Longest one hand-over to a socket or device printer may take, connecting included: setting
// printing/timeout_ms (default 3000, at most 60000). A printer that takes nothing more within it
// fails the write (PortError, Stage::Write) instead of holding the station.
std::chrono::milliseconds TimeLimit();

// Writes `data` in one connection or job. Throws PortError.
void WriteToPort(const std::string& port, std::string_view data);

// Raw spooler job named "Spooler Document Name" on the first printer whose name contains `word`
// (compared upper-cased), else the default printer. Returns false on failure (logged).
bool SendRawJob(std::string_view word, std::string_view data);

// A text job on the default printer, laid out by the CUPS text filter. Throws PortError.
void PrintTextOnDefault(std::string_view data);

}  // namespace printing
