#pragma once
// The workstation's peripheral parameters: its station row, the chosen scale item and that item's
// scale model merged into one record, and the serial settings of a parameter row.
#include <cstdint>
#include <string>

#include "peripherals/ScaleFrameLayout.h"
#include "platform/serial/SerialSettings.h"

namespace db {
class Connection;
class Row;
}  // namespace db

namespace peripherals {

struct PeripheralParameters {
  bool configured = false;        // a parameter row was found
  int64_t scaleItem = 0;          // the scale item the row came from; 0: the station row alone
  std::string scaleRoutine;       // reading routine; "G": generic scale
  std::string communication;      // "S": serial port; anything else: TCP
  serial::SerialSettings serial;  // port name upper-cased
  std::string host;               // a network scale's address
  uint16_t tcpPort = 0;           // and its port
  int waitMs = 0;                 // pause before each frame; the indicator's polling interval
  int weighingInterval = 0;       // rounding step of the recorded weight (1, 2 or 5)
  ScaleFrameLayout frame;
  bool difTerminal = false;  // the station is reserved for the DIF weighing
  std::string labelPrinter1, labelPrinter2;
};

// Parameters of a station of a company; the scale item by its key, or the default item.
// A station without parameters gives configured == false. Database errors propagate.
PeripheralParameters LoadStationParameters(db::Connection& connection, int company, const std::string& station);
PeripheralParameters LoadPeripheralParameters(db::Connection& connection, int company, const std::string& station, int scaleItem);

// Longest wait or polling interval honoured, in milliseconds. A row may hold any number; a larger
// one is clamped (with a warning in the log, once per value) rather than stalling the station or,
// wrapped, polling back to back.
inline constexpr int kMaxWaitMs = 10000;
int BoundedWaitMs(int waitMs);  // waitMs clamped to 0..kMaxWaitMs

// The serial settings of a parameter row (columns PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA,
// PARIDADE, CONTROLE_FLUXO). A rate outside the standard ones, data bits outside 5 to 8 and an
// unknown flow-control word (an empty column among them) keep what `current` holds; the port name
// is taken as written.
serial::SerialSettings ScalePortSettings(const db::Row& row, const serial::SerialSettings& current = {});

}  // namespace peripherals
