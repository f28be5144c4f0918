/*
 * Wraps a QTcpSocket and passes its connect, read and error events on as this class's own signals.
 * Host and port are set first, Open() starts the connection and returns at once, and Connected or
 * Error tells the outcome unless the caller blocks in WaitForConnected().
 */
#include "platform/serial/ClientSocket.h"

#include "platform/Log.h"

namespace serial {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent) {
  connect(&socket_, &QTcpSocket::connected, this, [this] { Q_EMIT Connected(); });
  connect(&socket_, &QTcpSocket::readyRead, this, [this] { Q_EMIT Read(); });
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { OnError(e); });
}

ClientSocket::~ClientSocket() {
  // Teardown is not an event the owner wants to hear about.
  socket_.disconnect(this);
  // Drops the connection without waiting for unsent data.
  socket_.abort();
}

bool ClientSocket::Active() const { return socket_.state() == QAbstractSocket::ConnectedState; }

void ClientSocket::Open() {
  if (host_.empty()) throw SocketError("Endereço do servidor não informado.");
  if (port_ == 0) throw SocketError("Porta do servidor não informada.");
  // A socket still connecting or connected cannot start another connection, so the old one is
  // dropped first.
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  socket_.connectToHost(QString::fromStdString(host_), port_);
}

bool ClientSocket::WaitForConnected(int milliseconds) { return Active() || socket_.waitForConnected(milliseconds); }

void ClientSocket::Disconnect() {
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.disconnectFromHost();
}

void ClientSocket::Close() { socket_.abort(); }

std::string ClientSocket::ReceiveText() { return socket_.readAll().toStdString(); }

bool ClientSocket::SendText(const std::string& text) {
  if (!Active()) return false;
  // True means that Qt took all the bytes into its buffer, not that the peer has received them.
  return socket_.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// The handler gets a pointer to a local variable, so it must change the code during the signal and
// not keep the pointer.
void ClientSocket::OnError(QAbstractSocket::SocketError e) {
  int code = static_cast<int>(e) + 1;  // Qt numbers its first error 0, which here means "suppressed"
  Q_EMIT Error(&code);
  if (code != 0) qCWarning(lcScale) << "socket" << QString::fromStdString(host_) << port_ << "error:" << socket_.errorString();
}

}  // namespace serial
