#pragma once
// Polls a Tru-Test weighing indicator: writes "{RW}" to the station's serial port at a fixed
// interval. The answers arrive through the port's ordinary receive event; this thread reads
// nothing and touches nothing but the port's thread-safe write.
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace serial {
class SerialPort;
}

class TTruTest : public QThread {
  Q_OBJECT
 public:
  // Starts polling at once; the port is shared, not owned.
  TTruTest(serial::SerialPort& comPort, int16_t tempoMilessegundos);
  static TTruTest* SolicitarPesagens(serial::SerialPort& comPort, int16_t tempoMilessegundos) {
    return new TTruTest(comPort, tempoMilessegundos);
  }
  // Stops and waits, so a forgotten stop never leaves the thread writing to a freed port.
  ~TTruTest() override;

  // The owner's stop: ask, then wait (WaitFor) and delete.
  void Terminate();
  void WaitFor() { wait(); }
  bool processoTerminado() const { return FprocessoTerminado; }

  static constexpr const char* kComandoLeitura = "{RW}";

 protected:
  void run() override;

 private:
  serial::SerialPort& FPortaComunicacao;
  const int16_t FTempoSolicitacaoPeso;
  std::atomic<bool> FprocessoTerminado{false};
  std::mutex mutex_;
  std::condition_variable acordar_;
  bool terminar_ = false;
};
