// Waits and polling intervals from the parameter rows are bounded, and a clamped value is said in
// the log once.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <climits>
#include <string>
#include <vector>

#include "peripherals/PeripheralParameters.h"

namespace {

using peripherals::BoundedWaitMs;
using peripherals::kMaxWaitMs;

std::vector<std::string> avisos;

void Registra(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  if (tipo == QtWarningMsg) avisos.push_back(texto.toStdString());
}

TEST(BoundedWaitMs, ClampsToTheLongestWaitHonoured) {
  struct Caso {
    int pedido, esperado;
    bool avisa;
  };
  const std::vector<Caso> casos{
      {0, 0, false},
      {1, 1, false},
      {250, 250, false},
      {kMaxWaitMs, kMaxWaitMs, false},
      {kMaxWaitMs + 1, kMaxWaitMs, true},
      {32767, kMaxWaitMs, true},
      {40000, kMaxWaitMs, true},
      {INT_MAX, kMaxWaitMs, true},
      {-1, 0, true},
      {-25536, 0, true},
      {INT_MIN, 0, true},
  };
  const QtMessageHandler anterior = qInstallMessageHandler(Registra);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pedido);
    avisos.clear();
    EXPECT_EQ(BoundedWaitMs(c.pedido), c.esperado);
    ASSERT_EQ(avisos.size(), c.avisa ? 1u : 0u);
    if (c.avisa) {
      EXPECT_NE(avisos[0].find(std::to_string(c.pedido)), std::string::npos) << avisos[0];
    }
    // Asked again for the same value (the station asks for every frame): no second warning.
    avisos.clear();
    EXPECT_EQ(BoundedWaitMs(c.pedido), c.esperado);
    EXPECT_TRUE(avisos.empty());
  }
  qInstallMessageHandler(anterior);
}

}  // namespace
