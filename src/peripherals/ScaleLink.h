#pragma once
// One way to the scale, whatever carries it: a serial port, a TCP socket (a serial-to-Ethernet
// converter), a polled indicator on a serial port, or a replay of recorded characters for tests
// and demos. The station never knows which one it has. Characters are delivered on the thread
// that owns the link (the user-interface thread), in whatever pieces they arrive.
#include <QObject>
#include <string>

namespace peripherals {

class ScaleLink : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens the way to the scale, closing it first when open. False when it could not be opened;
  // the reason has been logged (and, where the operator must act, shown).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Drops characters the scale sent that were not delivered yet.
  virtual void Discard() = 0;
  // For the log: "serial /dev/ttyUSB0", "tcp 10.0.0.5:4001".
  virtual std::string Describe() const = 0;
  // Opens again after the scale was lost, without telling the operator of each failed try.
  virtual bool Reopen() { return Open(); }

 Q_SIGNALS:
  void Received(const std::string& characters);
  // The way to the scale broke (the connection closed, the device went away).
  void Lost(const std::string& reason);
};

}  // namespace peripherals
