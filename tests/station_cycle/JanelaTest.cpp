/*
 * Exercises the real window from end to end, with weights arriving over TCP from a simulator
 * process. The simulator's port has to be known before Estacao_ stores it, and the window is
 * created after that. The window takes the place of the fixture's own station and view, so these
 * tests call neither Abre nor Pesa and read the widgets and grid models instead.
 */
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "EstacaoFixture.h"
#include "session/SharedSession.h"
#include "platform/ui/DataSetModel.h"
#include "station/U_PesagemAbateNovoJanela.h"
#include "support/Wait.h"

namespace {

using testsupport::WaitFor;

class Janela : public Estacao {
 protected:
  // scale-sim on a free loopback port, playing over and over an empty scale, a carcass swinging and
  // settling at 250.0 kg, and its removal.
  int IniciaBalanca() {
    // Both output streams are merged so the search below finds the port message whichever one
    // carries it.
    simulador.setProcessChannelMode(QProcess::MergedChannels);
    simulador.start(PA_SCALE_SIM, {"--tcp", "0", "--rate", "40", "--script", "0x20,~240x6,250x20,0x20"});
    int porta = 0;
    WaitFor([&] {
      // Peeking leaves the output in the buffer, so a message that arrives in pieces is matched on
      // a later pass. If the wait runs out, the port stays 0 and the caller's assertion stops the
      // test.
      const QString saida = QString::fromUtf8(simulador.peek(4096));
      const auto m = QRegularExpression("listening on [0-9.]+:([0-9]+)").match(saida);
      if (m.hasMatch()) porta = m.captured(1).toInt();
      return porta > 0;
    });
    return porta;
  }
  void TearDown() override {
    // Waiting after the kill ensures the process has ended before its QProcess is destroyed. Where
    // the simulator was not started, both calls do nothing.
    simulador.kill();
    simulador.waitForFinished();
    Estacao::TearDown();
  }
  QProcess simulador;
};

// A cell without a background role yields an invalid colour, so isValid tells whether the row is
// highlighted.
QColor Fundo(QTableView* grade, int linha) { return grade->model()->index(linha, 0).data(Qt::BackgroundRole).value<QColor>(); }

TEST_F(Janela, RecordsAHalfFromTheScaleAndReversesIt) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  const int porta = IniciaBalanca();
  ASSERT_GT(porta, 0);
  Estacao_("I", porta);
  TF_PesagemAbateNovoJanela janela;
  janela.show();
  ASSERT_TRUE(WaitFor([&] { return janela.isVisible(); }));
  EXPECT_EQ(janela.windowTitle(), "Pesagem Abate");
  // Two animals with two halves each.
  EXPECT_EQ(janela.grdProxima->model()->rowCount(), 4);
  EXPECT_EQ(janela.lblLote->text(), "7");
  EXPECT_EQ(janela.lblPesagem->text(), "1 / 30");
  EXPECT_TRUE(Fundo(janela.grdProxima, 0).isValid()) << "the next half is green before a recording";

  janela.btnIniciarPesagem->click();
  EXPECT_EQ(janela.btnIniciarPesagem->text(), "&Parar Pesagem");
  ASSERT_TRUE(WaitFor([&] { return janela.grdPrincipal->model()->rowCount() >= 1; }, std::chrono::seconds(20)))
      << janela.lblMensagem->text().toStdString() << " / " << (dialogos.shown.empty() ? "" : dialogos.shown.back().text);
  EXPECT_EQ(janela.lblMensagem->text(), "Peso Confirmado!");
  EXPECT_TRUE(Fundo(janela.grdPrincipal, 0).isValid()) << "the half just recorded is green";
  EXPECT_FALSE(Fundo(janela.grdProxima, 0).isValid());
  janela.btnIniciarPesagem->click();  // stop: the scale keeps playing carcasses
  EXPECT_EQ(janela.btnIniciarPesagem->text(), "&Iniciar Pesagem");
  // Counted after stopping, since the looping scale may have recorded more than one half by then.
  // The checks that follow are relative to it: one half leaves 3 in the queue and shows 0.5
  // carcass, two leave 2 and show 1.0.
  const int pesadas = janela.grdPrincipal->model()->rowCount();
  EXPECT_EQ(janela.grdProxima->model()->rowCount(), 4 - pesadas) << "recorded halves left the queue";
  // The settled 250.0 kg less the 3.0 kg tare.
  EXPECT_EQ(janela.grdPrincipal->model()->index(0, 4).data().toString(), "247.0");
  EXPECT_EQ(janela.DS_TotalLote->index(0, 1).data().toString(), QString::number(pesadas * 0.5, 'f', 1)) << "Pesadas of the lot";
  EXPECT_EQ(janela.lblDiaPesadas->text(), QString::number(pesadas * 0.5, 'f', 1));

  dialogos.answers.push_back(ui::Answer::Yes);
  janela.btnEstornar->click();
  EXPECT_EQ(janela.grdPrincipal->model()->rowCount(), pesadas - 1);
  EXPECT_EQ(janela.grdProxima->model()->rowCount(), 4 - pesadas + 1) << "the half is back in the queue";
  janela.close();
}

TEST_F(Janela, OnlyTheLotTotalsPanelWhenNoSummaryIsChosen) {
  Exec("update orvex_pec.parametros set exibir_resumo_abate_peso = 0, exibir_resumo_abate_sexo = 0");
  Animal(1, "10:00:00");
  Estacao_();
  TF_PesagemAbateNovoJanela janela;
  janela.show();
  // Qt reports a child as visible only once its window is shown, so these checks mean something
  // only after show().
  for (QWidget* p : {janela.pnlClassificacao, janela.pnlEspecie, janela.pnlNomenclatura, janela.pnlTipificacao, janela.pnlSexo})
    EXPECT_FALSE(p->isVisible()) << p->objectName().toStdString();
  EXPECT_TRUE(janela.pnlResumo->isVisible());
  janela.close();
}

}  // namespace
