#pragma once
// Handing label text to a printer port: one label's text, a print file, a raw spooler job. The
// failures carry the printer texts operators know.
#include <stdexcept>
#include <string>

namespace labels {

// A printer port that could not be opened or written. The text is the operator's message.
class PrinterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One label's text to a port: "GENERIC" (any case) goes to the spooler, "TSPRN" to the default
// printer as text, any other name is opened as a file, device or printer socket. Nothing for a
// blank text. Raises PrinterError.
void SendLabel(const std::string& text, const std::string& port);
// One raw spooler job on the first printer whose name contains `printerName`; reports nothing.
void SendToSpooler(const std::string& printerName, const std::string& text);
// Rewrites the port with `text` and one line break, raising PrinterError ("Problemas ao abrir
// conexão com a porta ... da impressora !"). `textDevice` sends it to the default printer as text
// instead of opening the port by name.
void WritePrinterPort(const std::string& text, const std::string& port, bool textDevice);
// Copies a print file to a printer port: its lines joined without separators, then one line break.
// Returns 1; raises PrinterError, or the file's own error text when it cannot be read.
int SendPrintFile(const std::string& file, const std::string& port);

}  // namespace labels
