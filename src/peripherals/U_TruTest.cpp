#include "peripherals/U_TruTest.h"

#include <chrono>

#include "platform/serial/SerialPort.h"

TTruTest::TTruTest(serial::SerialPort& comPort, int16_t tempoMilessegundos)
    : FPortaComunicacao(comPort), FTempoSolicitacaoPeso(tempoMilessegundos) {
  start();
}

TTruTest::~TTruTest() {
  Terminate();
  wait();
}

void TTruTest::Terminate() {
  {
    std::lock_guard lock(mutex_);
    terminar_ = true;
  }
  acordar_.notify_all();
}

void TTruTest::run() {
  const auto intervalo = std::chrono::milliseconds(FTempoSolicitacaoPeso > 0 ? FTempoSolicitacaoPeso : 0);
  std::unique_lock lock(mutex_);
  while (!terminar_) {
    // The pause ends early on a stop request, so stopping never waits a whole interval.
    if (acordar_.wait_for(lock, intervalo, [this] { return terminar_; })) break;
    lock.unlock();
    // A closed port (the station stopped reading) is skipped until it is open again.
    if (FPortaComunicacao.Connected()) FPortaComunicacao.WriteText(kComandoLeitura);
    lock.lock();
  }
  FprocessoTerminado = true;
}
