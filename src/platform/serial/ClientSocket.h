#pragma once
// The client socket component of the peripheral routines, over QTcpSocket: non-blocking connect,
// events on the thread that owns it. An error handler may set the code to 0 to suppress the error;
// an error nobody suppressed is logged (it never throws through the event loop).
#include <QObject>
#include <QTcpSocket>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace serial {

class SocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ClientSocket : public QObject {
  Q_OBJECT
 public:
  explicit ClientSocket(QObject* parent = nullptr);
  ~ClientSocket() override;

  const std::string& Host() const { return host_; }
  void SetHost(const std::string& host) { host_ = host; }
  uint16_t Port() const { return port_; }
  void SetPort(uint16_t port) { port_ = port; }

  bool Active() const;  // the connection is established
  void Open();          // starts connecting; throws SocketError when there is nothing to connect to
  // Blocks until the connection is established or the time is up (an address, not a name to look up,
  // keeps to the bound); true when connected.
  bool WaitForConnected(int milliseconds);
  void Disconnect();          // ends the connection gracefully
  void Close();               // drops the connection at once
  std::string ReceiveText();  // every byte received and not yet taken
  bool SendText(const std::string& text);

 Q_SIGNALS:
  void Connected();
  void Read();
  void Error(int* errorCode);  // a code from 1 (QAbstractSocket::SocketError + 1); set it to 0 to suppress

 private:
  void OnError(QAbstractSocket::SocketError e);

  std::string host_;
  uint16_t port_ = 0;
  QTcpSocket socket_;
};

}  // namespace serial
