#pragma once
// One way to the scale, whatever carries it: a serial port, a TCP socket (a serial-to-Ethernet
// converter), a polled indicator on a serial port, or a replay of recorded characters for tests
// and demos. The station never knows which one it has. Characters are delivered on the thread
// that owns the link (the user-interface thread), in whatever pieces they arrive. A link never
// opens a dialog: what the operator must be told goes up as Warning.
#include <QObject>
#include <string>

namespace peripherals {

class ScaleLink : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Opens the way to the scale, closing it first when open. False when it failed at once (the
  // reason logged, or sent as Warning where the operator must act). A link that connects in the
  // background returns true at once and signals Opened, or Lost when it could not connect.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Drops characters the scale sent that were not delivered yet.
  virtual void Discard() = 0;
  // For the log: "serial /dev/ttyUSB0", "tcp 10.0.0.5:4001".
  virtual std::string Describe() const = 0;
  // Opens again after the scale was lost, without telling the operator of each failed try.
  virtual bool Reopen() { return Open(); }
  // Texts to drop after a recording: a serial scale's first texts may still be the half just recorded.
  virtual int TextsStaleAfterRecording() const { return 0; }
  // A converter that serves one connection at a time is connected anew after every half.
  virtual bool ReconnectsAfterRecording() const { return false; }

 Q_SIGNALS:
  void Received(const std::string& characters);
  // The way to the scale is up (a background connect succeeded; a port opened).
  void Opened();
  // The way to the scale broke (the connection closed, the device went away) or could not be made.
  void Lost(const std::string& reason);
  // A text for the operator: the scale's port or address cannot be reached.
  void Warning(const std::string& text);
};

}  // namespace peripherals
