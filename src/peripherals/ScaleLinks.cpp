// TEMPORARY until the peripherals reshaping lands (replaced by it).
#include "peripherals/ScaleLinks.h"

#include "peripherals/U_TruTest.h"
#include "platform/serial/ClientSocket.h"
#include "platform/serial/SerialPort.h"

namespace peripherals {
namespace {

class TempSerial : public ScaleLink {
 public:
  TempSerial(const PeripheralParameters& p, const serial::SerialSettings& s) : p_(p), s_(s) {
    connect(&port_, &serial::SerialPort::RxChar, this, [this](int) {
      for (std::string r = port_.Read(50); !r.empty(); r = port_.Read(50)) Q_EMIT Received(r);
    });
  }
  ~TempSerial() override { Close(); }
  bool Open() override {
    Close();
    if (!PortaSerialExiste(s_.port)) return false;
    try {
      port_.SetPort(s_.port);
      port_.SetBaudRate(s_.baudRate);
      port_.SetDataBits(s_.dataBits);
      port_.SetStopBits(s_.stopBits);
      port_.SetParity(s_.parity);
      port_.SetFlowControl(s_.flowControl);
      port_.Open();
      port_.ClearBuffers();
    } catch (const std::exception&) {
      return false;
    }
    if (p_.frame.captureProtocol == 2) poll_ = std::make_unique<TTruTest>(port_, static_cast<int16_t>(BoundedWaitMs(p_.waitMs)));
    return true;
  }
  void Close() override {
    poll_.reset();
    if (port_.Connected()) {
      port_.ClearBuffers();
      port_.Close();
    }
  }
  bool IsOpen() const override { return port_.Connected(); }
  void Discard() override {
    if (port_.Connected()) port_.ClearBuffers();
  }
  std::string Describe() const override { return "serial " + s_.port; }

 private:
  PeripheralParameters p_;
  serial::SerialSettings s_;
  serial::SerialPort port_;
  std::unique_ptr<TTruTest> poll_;
};

class TempTcp : public ScaleLink {
 public:
  explicit TempTcp(const PeripheralParameters& p) : p_(p) {
    connect(&socket_, &serial::ClientSocket::Read, this, [this] { Q_EMIT Received(socket_.ReceiveText()); });
    connect(&socket_, &serial::ClientSocket::Error, this, [](int* code) { *code = 0; });
  }
  bool Open() override {
    FecharPortaPeriferico(&socket_);
    AbrirPortaPeriferico(&socket_, p_.old);
    return AguardarConexaoBalanca(socket_);
  }
  void Close() override { FecharPortaPeriferico(&socket_); }
  bool IsOpen() const override { return socket_.Active(); }
  void Discard() override {}
  std::string Describe() const override { return "tcp " + p_.host; }

 private:
  PeripheralParameters p_;
  serial::ClientSocket socket_;
};

}  // namespace

std::unique_ptr<ScaleLink> MakeScaleLink(const PeripheralParameters& p, const serial::SerialSettings& stationPort, QObject*) {
  if (p.communication == "S") return std::make_unique<TempSerial>(p, stationPort);
  return std::make_unique<TempTcp>(p);
}

}  // namespace peripherals
