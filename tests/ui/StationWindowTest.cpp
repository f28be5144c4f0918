#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "StationFixture.h"
#include "module/U_Datamodule_Library.h"
#include "platform/ui/DataSetModel.h"
#include "peripherals/ScaleLinks.h"
#include "platform/db/Session.h"
#include "ui/StationWindow.h"
#include "support/Wait.h"

namespace {

using testsupport::WaitFor;

class StationWindowTest : public StationTest {
 protected:
  // scale-sim on a free loopback port, playing over and over an empty scale, a carcass swinging and
  // settling at 250.0 kg, and its removal.
  int StartScale() {
    simulador.setProcessChannelMode(QProcess::MergedChannels);
    simulador.start(PA_SCALE_SIM, {"--tcp", "0", "--rate", "40", "--script", "0x20,~240x6,250x20,0x20"});
    int porta = 0;
    WaitFor([&] {
      const QString saida = QString::fromUtf8(simulador.peek(4096));
      const auto m = QRegularExpression("listening on [0-9.]+:([0-9]+)").match(saida);
      if (m.hasMatch()) porta = m.captured(1).toInt();
      return porta > 0;
    });
    return porta;
  }
  void TearDown() override {
    simulador.kill();
    simulador.waitForFinished();
    StationTest::TearDown();
  }
  // The window as the module opens it: on the session's connection, with the workstation's real scale link.
  std::unique_ptr<StationWindow> OpenWindow() {
    return std::make_unique<StationWindow>(dm->Database1, [](const peripherals::PeripheralParameters& p, const serial::SerialSettings& port) {
      return peripherals::MakeScaleLink(p, port);
    });
  }
  template <typename T>
  static T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QProcess simulador;
};

QColor Background(QTableView* grade, int linha) { return grade->model()->index(linha, 0).data(Qt::BackgroundRole).value<QColor>(); }

TEST_F(StationWindowTest, RecordsAHalfFromTheScaleAndReversesIt) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  const int porta = StartScale();
  ASSERT_GT(porta, 0);
  Workstation("I", porta);
  auto window = OpenWindow();
  StationWindow& janela = *window;
  janela.show();
  ASSERT_TRUE(WaitFor([&] { return janela.isVisible(); }));
  EXPECT_EQ(janela.windowTitle(), "Pesagem Abate");
  EXPECT_EQ(Child<QTableView>(janela, "grdProxima")->model()->rowCount(), 4);
  EXPECT_EQ(Child<QLabel>(janela, "lblLote")->text(), "7");
  EXPECT_EQ(Child<QLabel>(janela, "lblPesagem")->text(), "1 / 30");
  EXPECT_TRUE(Background(Child<QTableView>(janela, "grdProxima"), 0).isValid()) << "the next half is green before a recording";

  Child<QPushButton>(janela, "btnIniciarPesagem")->click();
  EXPECT_EQ(Child<QPushButton>(janela, "btnIniciarPesagem")->text(), "&Parar Pesagem");
  ASSERT_TRUE(WaitFor([&] { return Child<QTableView>(janela, "grdPrincipal")->model()->rowCount() >= 1; }, std::chrono::seconds(20)))
      << Child<QLabel>(janela, "lblMensagem")->text().toStdString() << " / " << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_EQ(Child<QLabel>(janela, "lblMensagem")->text(), "Peso Confirmado!");
  EXPECT_TRUE(Background(Child<QTableView>(janela, "grdPrincipal"), 0).isValid()) << "the half just recorded is green";
  EXPECT_FALSE(Background(Child<QTableView>(janela, "grdProxima"), 0).isValid());
  Child<QPushButton>(janela, "btnIniciarPesagem")->click();  // stop: the scale keeps playing carcasses
  EXPECT_EQ(Child<QPushButton>(janela, "btnIniciarPesagem")->text(), "&Iniciar Pesagem");
  const int pesadas = Child<QTableView>(janela, "grdPrincipal")->model()->rowCount();
  EXPECT_EQ(Child<QTableView>(janela, "grdProxima")->model()->rowCount(), 4 - pesadas) << "recorded halves left the queue";
  EXPECT_EQ(Child<QTableView>(janela, "grdPrincipal")->model()->index(0, 4).data().toString(), "247.0");
  EXPECT_EQ(Child<QWidget>(janela, "pnlResumo")->findChild<QTableView*>()->model()->index(0, 1).data().toString(), QString::number(pesadas * 0.5, 'f', 1)) << "Pesadas of the lot";
  EXPECT_EQ(Child<QLabel>(janela, "lblDiaPesadas")->text(), QString::number(pesadas * 0.5, 'f', 1));

  dialogs.answers.push_back(ui::Answer::Yes);
  Child<QPushButton>(janela, "btnEstornar")->click();
  EXPECT_EQ(Child<QTableView>(janela, "grdPrincipal")->model()->rowCount(), pesadas - 1);
  EXPECT_EQ(Child<QTableView>(janela, "grdProxima")->model()->rowCount(), 4 - pesadas + 1) << "the half is back in the queue";
  janela.close();
}

TEST_F(StationWindowTest, OnlyTheLotTotalsPanelWhenNoSummaryIsChosen) {
  Exec("update orvex_pec.parametros set exibir_resumo_abate_peso = 0, exibir_resumo_abate_sexo = 0");
  Animal(1, "10:00:00");
  Workstation();
  auto window = OpenWindow();
  StationWindow& janela = *window;
  janela.show();
  for (const char* name : {"pnlClassificacao", "pnlEspecie", "pnlNomenclatura", "pnlTipificacao", "pnlSexo"}) {
    QWidget* p = Child<QWidget>(janela, name);
    EXPECT_FALSE(p->isVisible()) << name;
  }
  EXPECT_TRUE(Child<QWidget>(janela, "pnlResumo")->isVisible());
  janela.close();
}

}  // namespace
