#pragma once
// The carcass label printer: turns a label request into printer output for template layouts
// (ZplTemplate) and column layouts (one SQL statement that formats every field of every line,
// written to a print file and copied to the port), and prints a badge's labels on up to two
// printers, each receiving the pieces configured for it.
#include <cstdint>
#include <string>
#include <vector>

#include "labels/LabelRequest.h"
#include "platform/db/Connection.h"
#include "platform/db/Row.h"
#include "platform/ui/Notice.h"

namespace labels {

// One printer of a badge print and the pieces it receives.
struct BadgePrinter {
  std::string port;
  std::string pieces;  // comma-separated piece codes, matched against the layout query's ORIGEM
};

// Flags the slaughter records of the request's badge as printed (or as second copy).
void RegisterPrint(db::Connection& database, const LabelRequest& request);

class CarcassLabelPrinter {
 public:
  // Two empty printers. Layouts are read and prints registered on `database` (the station's own
  // connection); what the operator must be told goes to `notify`, never to a dialog of its own.
  CarcassLabelPrinter(db::Connection& database, ui::Notify notify);

  // Prints the labels of one request. True when label text reached the printer without error. A
  // missing layout ends with ui::Abort after its message; printer-port errors of the print file
  // and registration errors propagate.
  bool Print(const LabelRequest& request);
  // Prints layout LayoutId() for a badge and half on the configured printers: every printer with a
  // port when `port` is empty, else the printer whose port is `port`. Only the request of the first
  // printer registers the print.
  void PrintBadge(const std::string& badge, const std::string& port, int16_t banda);

  int LayoutId() const { return layoutId_; }
  void SetLayoutId(int id) { layoutId_ = id; }
  void SetSlaughterDate(const db::Date& date) { slaughterDate_ = date; }
  std::vector<BadgePrinter>& Printers() { return printers_; }

 private:
  bool PrintTemplateLayout(const LabelRequest& request, const db::Row& header);
  bool PrintColumnLayout(const LabelRequest& request, const db::Row& header);
  void Tell(const std::string& text, ui::Icon icon) const;
  // Closing steps of a column layout, also after a reported failure: layout use, registration,
  // copy of the print file to the port (its failure propagates once the file is deleted).
  bool Finish(const LabelRequest& request, const std::string& file, bool unicode);

  int layoutId_ = 0;
  db::Date slaughterDate_;
  std::vector<BadgePrinter> printers_;
  db::Connection& database_;
  ui::Notify notify_;
  bool unicodeOutput_ = false;  // a field of the column layout holds Unicode text
};

}  // namespace labels
