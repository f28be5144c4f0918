/*
 * Sends label text to a printer, either as a raw spooler job or by writing to a port. SendLabel
 * chooses the route from the port name, and SendPrintFile flattens a file first; the port route of
 * both goes through WritePrinterPort, which adds the final line break and turns port failures into
 * PrinterError. Spooler jobs bypass that step, so they get neither the line break nor the
 * conversion.
 */
#include "labels/LabelOutput.h"

#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Log.h"
#include "platform/printing/PrinterPort.h"
#include "platform/text/Text.h"

namespace labels {

void WritePrinterPort(const std::string& text, const std::string& port, bool textDevice) {
  const std::string data = text + "\r\n";
  try {
    if (textDevice)
      printing::PrintTextOnDefault(data);
    else
      printing::WriteToPort(port, data);
  } catch (const printing::PortError& e) {
    // The failed stage goes only to the log; the operator gets the same text whichever stage
    // failed.
    const char* step = e.GetStage() == printing::Stage::Write   ? "Problemas ao enviar dados para a impressora ! "
                       : e.GetStage() == printing::Stage::Close ? "Problemas ao fechar a conexão com a impressora ! "
                                                                : "";
    qCWarning(lcLabels).noquote() << step << "Problemas ao abrir a porta" << QString::fromStdString(port) << "da impressora !" << e.what();
    throw PrinterError(text::FillArgs(text::Translate("LabelOutput", "Problemas ao abrir conexão com a porta %1 da impressora !"), {port}));
  }
}

void SendLabel(const std::string& text, const std::string& port) {
  if (text::IsBlank(text)) return;
  if (text::ToUpper(port) == "GENERIC") return SendToSpooler("Generic", text);
  // Unlike GENERIC, TSPRN is matched in this exact case only.
  WritePrinterPort(text, port, port == "TSPRN");
}

void SendToSpooler(const std::string& printerName, const std::string& text) { printing::SendRawJob(printerName, text); }

int SendPrintFile(const std::string& file, const std::string& port) {
  namespace fs = std::filesystem;
  // A missing print file, like an empty one below, returns 1 and leaves the port alone.
  if (!fs::exists(file)) return 1;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error(text::FillArgs(text::Translate("LabelOutput", "Problemas ao acessar o arquivo de impressão \"%1\"!"), {file}));
  std::string text;
  // A file holding "AB\r\nCD\r\n" becomes "ABCD", and the port receives "ABCD\r\n".
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
    if (*it != '\r' && *it != '\n') text += *it;  // the lines, joined without separators
  if (in.bad())
    throw std::runtime_error(text::FillArgs(text::Translate("LabelOutput", "Problemas ao ler o arquivo de impressão \"%1\"!"), {file}));
  if (text.empty()) return 1;
  WritePrinterPort(text, port, port == "TSPRN" || port == "PRN");
  return 1;
}

}  // namespace labels
