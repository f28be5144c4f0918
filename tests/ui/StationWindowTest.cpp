#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtime has it; gcc installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "StationFixture.h"
#include "peripherals/ScaleLinks.h"
#include "platform/db/Session.h"
#include "platform/ui/DataSetModel.h"
#include "session/SharedSession.h"
#include "support/PgTestDb.h"
#include "support/Wait.h"
#include "ui/StationWindow.h"

namespace {

using testsupport::WaitFor;

// Every text a label was painted with: the station paints its status line at once, so a status
// that lasts a few milliseconds on the line is still seen.
class PaintedTexts : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool Saw(const QString& text) const { return texts_.contains(text); }
  QString All() const { return texts_.join(" | "); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint && (texts_.isEmpty() || texts_.back() != label_->text()))
      texts_.append(label_->text());
    return false;
  }

 private:
  QLabel* label_;
  QStringList texts_;
};

// Bytes the program holds on its heap now (the sanitizers' allocator in a sanitized build).
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class StationWindowTest : public StationTest {
 protected:
  // scale-sim on a free loopback port, playing over and over an empty scale, a carcass swinging and
  // settling at 250.0 kg, and its removal.
  int StartScale() {
    scaleSim.setProcessChannelMode(QProcess::MergedChannels);
    scaleSim.start(PA_SCALE_SIM, {"--tcp", "0", "--rate", "40", "--script", "0x20,~240x6,250x20,0x20"});
    int port = 0;
    WaitFor([&] {
      const QString output = QString::fromUtf8(scaleSim.peek(4096));
      const auto m = QRegularExpression("listening on [0-9.]+:([0-9]+)").match(output);
      if (m.hasMatch()) port = m.captured(1).toInt();
      return port > 0;
    });
    return port;
  }
  void TearDown() override {
    scaleSim.kill();
    scaleSim.waitForFinished();
    StationTest::TearDown();
  }
  // The window as the module opens it: on the session's connection, with the workstation's real scale link.
  std::unique_ptr<ui::StationWindow> OpenWindow() {
    return std::make_unique<ui::StationWindow>(
        dm->Database(),
        [](const peripherals::PeripheralParameters& p, const serial::SerialSettings& port) { return peripherals::MakeScaleLink(p, port); });
  }
  template <typename T>
  static T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QProcess scaleSim;
};

// The width a column needs for its title and values to show whole.
int ColumnNeeds(QTableView* grid, int column) {
  return std::max(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(column), grid->horizontalHeader()->sectionSizeHint(column));
}

bool ScrollsSideways(QTableView* grid) { return grid->horizontalScrollBar()->maximum() > 0; }

QColor Background(QTableView* grid, int row) { return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(); }

TEST_F(StationWindowTest, RecordsAHalfFromTheScaleAndReversesIt) {
  Animal(1, "10:00:00");
  Animal(2, "10:05:00");
  const int port = StartScale();
  ASSERT_GT(port, 0);
  Workstation("I", port);
  auto windowOwner = OpenWindow();
  ui::StationWindow& window = *windowOwner;
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
  EXPECT_EQ(window.windowTitle(), "Pesagem Abate");
  EXPECT_EQ(Child<QTableView>(window, "grdProxima")->model()->rowCount(), 4);
  EXPECT_EQ(Child<QLabel>(window, "lblLote")->text(), "L-001");  // as the grids name the lot
  EXPECT_EQ(Child<QLabel>(window, "lblPesagem")->text(), "1 / 30");
  EXPECT_TRUE(Background(Child<QTableView>(window, "grdProxima"), 0).isValid()) << "the next half is green before a recording";

  PaintedTexts status(Child<QLabel>(window, "lblMensagem"));
  Child<QPushButton>(window, "btnIniciarPesagem")->click();
  EXPECT_EQ(Child<QPushButton>(window, "btnIniciarPesagem")->text(), "&Parar Pesagem");
  ASSERT_TRUE(WaitFor([&] { return Child<QTableView>(window, "grdPrincipal")->model()->rowCount() >= 1; }, std::chrono::seconds(20)))
      << Child<QLabel>(window, "lblMensagem")->text().toStdString() << " / " << (dialogs.shown.empty() ? "" : dialogs.shown.back().text);
  EXPECT_TRUE(status.Saw("Peso Confirmado!")) << status.All().toStdString();
  EXPECT_TRUE(Background(Child<QTableView>(window, "grdPrincipal"), 0).isValid()) << "the half just recorded is green";
  EXPECT_FALSE(Background(Child<QTableView>(window, "grdProxima"), 0).isValid());
  Child<QPushButton>(window, "btnIniciarPesagem")->click();  // stop: the scale keeps playing carcasses
  EXPECT_EQ(Child<QPushButton>(window, "btnIniciarPesagem")->text(), "&Iniciar Pesagem");
  const int weighed = Child<QTableView>(window, "grdPrincipal")->model()->rowCount();
  EXPECT_EQ(Child<QTableView>(window, "grdProxima")->model()->rowCount(), 4 - weighed) << "recorded halves left the queue";
  EXPECT_EQ(Child<QTableView>(window, "grdPrincipal")->model()->index(0, 4).data().toString(), "247.0");
  // Heads by halves: 0.5, 1, 1.5 … never 1.0.
  const QString heads = weighed % 2 ? QString("%1.5").arg(weighed / 2) : QString::number(weighed / 2);
  EXPECT_EQ(Child<QWidget>(window, "pnlResumo")->findChild<QTableView*>()->model()->index(0, 1).data().toString(), heads)
      << "Pesadas of the lot";
  EXPECT_EQ(Child<QLabel>(window, "lblDiaPesadas")->text(), heads);

  dialogs.answers.push_back(ui::Answer::Yes);
  Child<QPushButton>(window, "btnEstornar")->click();  // asked once the click is handled
  EXPECT_TRUE(WaitFor([&] { return Child<QTableView>(window, "grdPrincipal")->model()->rowCount() == weighed - 1; }));
  EXPECT_EQ(Child<QTableView>(window, "grdPrincipal")->model()->rowCount(), weighed - 1);
  EXPECT_EQ(Child<QTableView>(window, "grdProxima")->model()->rowCount(), 4 - weighed + 1) << "the half is back in the queue";
  Child<QPushButton>(window, "btnIniciarPesagem")->click();
  ASSERT_TRUE(window.Controller().IsReading());
  window.close();  // the window's close button: the station stops, whatever carries its scale
  EXPECT_FALSE(window.Controller().IsReading());
  EXPECT_FALSE(window.Controller().IsRefreshScheduled());
  EXPECT_FALSE(window.Controller().Scale()->IsOpen());
}

// Weights kept while the database is away: a steady line says so, and the halves they hold are
// amber in the queue, the next half's green notwithstanding.
TEST_F(StationWindowTest, KeptWeightsShowOnASteadyLineAndInTheQueue) {
  Animal(1, "10:00:00");
  Workstation("I", 1);
  auto windowOwner = OpenWindow();
  ui::StationWindow& window = *windowOwner;
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
  QTableView* queue = Child<QTableView>(window, "grdProxima");
  QLabel* kept = Child<QLabel>(window, "lblPesagensGuardadas");
  EXPECT_FALSE(kept->isVisible());
  window.ShowKept("Sem conexão com o banco de dados. Pesagens em espera na estação: 1", {{1001, "A"}});
  EXPECT_TRUE(kept->isVisible());
  EXPECT_EQ(kept->text(), "Sem conexão com o banco de dados. Pesagens em espera na estação: 1");
  window.ShowStatus("Aguardando Pesagem..", false);  // a reading does not hide it
  EXPECT_TRUE(kept->isVisible());
  EXPECT_EQ(Background(queue, 0), QColor(0xff, 0xc8, 0x57)) << "1A holds a kept weight";
  EXPECT_NE(Background(queue, 1), QColor(0xff, 0xc8, 0x57)) << "1B does not";
  window.ShowKept("", {});
  EXPECT_FALSE(kept->isVisible());
  EXPECT_NE(Background(queue, 0), QColor(0xff, 0xc8, 0x57));
}

// The grids repaint with every half, all day, their columns as wide as the values shown. Those
// paints leave nothing behind: the station's heap is the same after a few hundred of them, each
// with other column widths.
TEST_F(StationWindowTest, RepaintedGridHeadersKeepNothing) {
  Animal(1, "10:00:00");
  Workstation();
  auto windowOwner = OpenWindow();
  ui::StationWindow& window = *windowOwner;
  window.show();
  ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
  QHeaderView* header = Child<QTableView>(window, "grdPrincipal")->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);  // widths set here, as the values would
  header->repaint();                                       // whatever a first paint sets up
  QApplication::processEvents();
  const size_t before = HeapInUse();
  for (int i = 0; i < 300; ++i) {
    header->resizeSection(0, 60 + i);
    header->repaint();
  }
  QApplication::processEvents();
  const double grownMb = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / (1 << 20);
  EXPECT_LT(grownMb, 1.0) << "the heap grew " << grownMb << " MB over 300 paints of a grid's header";
  window.close();
}

TEST_F(StationWindowTest, OnlyTheLotTotalsPanelWhenNoSummaryIsChosen) {
  Exec("update orvex_pec.parametros set exibir_resumo_abate_peso = 0, exibir_resumo_abate_sexo = 0");
  Animal(1, "10:00:00");
  Workstation();
  auto windowOwner = OpenWindow();
  ui::StationWindow& window = *windowOwner;
  window.show();
  for (const char* name : {"pnlClassificacao", "pnlEspecie", "pnlNomenclatura", "pnlTipificacao", "pnlSexo"}) {
    QWidget* p = Child<QWidget>(window, name);
    EXPECT_FALSE(p->isVisible()) << name;
  }
  EXPECT_TRUE(Child<QWidget>(window, "pnlResumo")->isVisible());
  window.close();
}

// The usual screen beside a scale, with the demo day (long producer and class names, every lot
// panel filled), in each of the plant's languages: at 1366x768 every grid shows all its columns
// whole without a sideways scroll bar, and the weight digits are the largest text on the screen and
// fit their panel. A translated screen has its own words where Portuguese says one word for two
// things, the lot's rows of the summaries in its language, its decimal separator, and no arroba
// column (nor an empty header where it was).
TEST_F(StationWindowTest, FitsTheUsualScreenBesideAScale) {
  QFile generator(PA_SOURCE_DIR "/db/demo/gerar_abate.sql");
  ASSERT_TRUE(generator.open(QIODevice::ReadOnly));
  Exec(generator.readAll().toStdString());
  struct Case {
    int language;
    const char *progress, *weighedAt, *average;
    QChar decimal;
  } cases[] = {
      {1, "Animal", "Pesagem", "Média Geral", '.'},
      {2, "Animal", "Pesada", "Promedio general", ','},
      {3, "Animal", "Weighed at", "Overall average", '.'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The demo day named as a plant of that language names its species, typings and producers.
    testsupport::PgTestDb::Instance().Truncate();
    Exec("SELECT pg_temp.gerar_abate(CURRENT_DATE, 0, 8, " + std::to_string(c.language) + ")");
    Workstation();
    dm->Languages().SetActiveLanguage(c.language);
    auto windowOwner = OpenWindow();
    ui::StationWindow& window = *windowOwner;
    window.ShowArrobas(!dm->Languages().Translated());  // as the module opens it
    window.show();
    window.resize(1366, 768);
    ASSERT_TRUE(WaitFor([&] { return window.isVisible() && window.size() == QSize(1366, 768); }))
        << "the window cannot be that small: " << window.width() << "x" << window.height();
    std::vector<QTableView*> grids;
    for (QTableView* g : window.findChildren<QTableView*>())
      if (g->isVisible()) grids.push_back(g);
    ASSERT_EQ(grids.size(), 8u) << "the queue, the weighed halves and the six lot panels";
    WaitFor([&] { return std::none_of(grids.begin(), grids.end(), ScrollsSideways); }, std::chrono::seconds(2));
    for (QTableView* g : grids) {
      const QString name = g->objectName().isEmpty() ? g->parentWidget()->objectName() : g->objectName();
      SCOPED_TRACE(name.toStdString());
      EXPECT_GT(g->model()->rowCount(), 0) << "shown with data";
      EXPECT_TRUE(window.rect().contains(QRect(g->mapTo(&window, QPoint(0, 0)), g->size())))
          << "cut by the window's edge: " << g->mapTo(&window, QPoint(0, 0)).x() << " + " << g->width() << " px";
      EXPECT_NE(g->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_FALSE(ScrollsSideways(g)) << "scrolls " << g->horizontalScrollBar()->maximum() << " px sideways, " << g->width()
                                       << " px wide, its columns " << g->horizontalHeader()->length() << " px";
      for (int c = 0; c < g->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c)) continue;
        EXPECT_GE(g->columnWidth(c), ColumnNeeds(g, c)) << g->model()->headerData(c, Qt::Horizontal).toString().toStdString();
      }
      EXPECT_GE(g->horizontalHeader()->length(), g->viewport()->width()) << "an empty header after the last column";
    }

    // Whole also means not under a neighbour: a layout squeezed below its panels' widths overlaps them.
    for (size_t i = 0; i < grids.size(); ++i)
      for (size_t j = i + 1; j < grids.size(); ++j) {
        const QRect a(grids[i]->mapTo(&window, QPoint(0, 0)), grids[i]->size()),
            b(grids[j]->mapTo(&window, QPoint(0, 0)), grids[j]->size());
        EXPECT_FALSE(a.intersects(b)) << grids[i]->parentWidget()->objectName().toStdString() << " " << a.x() << "+" << a.width()
                                      << " under " << grids[j]->parentWidget()->objectName().toStdString() << " " << b.x() << "+"
                                      << b.width();
      }

    for (QPushButton* b : Child<QWidget>(window, "ToolBar1")->findChildren<QPushButton*>())
      if (b->isVisible()) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << "a tool bar caption cut: " << b->text().toStdString();
      }

    QLabel* weight = Child<QLabel>(window, "lblPesoLiquido");
    const int weightPixels = QFontInfo(weight->font()).pixelSize();
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (w != weight && w->isVisible()) {
        EXPECT_LT(QFontInfo(w->font()).pixelSize(), weightPixels) << w->metaObject()->className() << " " << w->objectName().toStdString();
      }
    }
    EXPECT_LE(weight->sizeHint().width(), weight->width()) << "the weight digits fit their panel";

    auto* weighed = Child<QTableView>(window, "grdPrincipal");
    EXPECT_EQ(weighed->model()->headerData(3, Qt::Horizontal).toString(), QString::fromUtf8(c.weighedAt));
    EXPECT_TRUE(weighed->model()->headerData(4, Qt::Horizontal).toString().endsWith(" (kg)"));
    const QString weighedKg = weighed->model()->index(0, 4).data().toString();
    EXPECT_EQ(weighedKg.at(weighedKg.size() - 2), c.decimal) << weighedKg.toStdString();
    const QAbstractItemModel* lines = Child<QWidget>(window, "pnlNomenclatura")->findChild<QTableView*>()->model();
    EXPECT_EQ(lines->index(lines->rowCount() - 1, 2).data().toString(), QString("100") + c.decimal + "0") << "percentages, not fractions";
    EXPECT_TRUE(std::ranges::any_of(window.findChildren<QLabel*>(), [&](QLabel* l) { return l->text() == QString::fromUtf8(c.progress); }))
        << "the lot's progress captioned " << c.progress;
    for (const char* panel : {"pnlEspecie", "pnlSexo"}) {
      auto* grid = Child<QWidget>(window, panel)->findChild<QTableView*>();
      const int arroba = grid->model()->columnCount() - 1;  // @ and @/CB close their panels
      EXPECT_EQ(grid->isColumnHidden(arroba), c.language != 1) << panel << ": the arroba column";
      const QAbstractItemModel* m = grid->model();
      EXPECT_EQ(m->index(m->rowCount() - 1, 0).data().toString(), QString::fromUtf8(c.average)) << panel << ": the lot's row";
    }
    window.close();
  }
  dm->Languages().SetActiveLanguage(1);
}

// The queue shows the first rows of the day's queue; scrolled to the last of them, it reads on, and
// the refreshes after keep the rows the operator has reached.
TEST_F(StationWindowTest, QueueReadsMoreRowsWhenScrolledPastThoseRead) {
  const int animals = station::kQueueRowsRead / 2 + 10;  // 20 halves more than one read brings
  for (int i = 1; i <= animals; ++i) {
    char hora[16];
    std::snprintf(hora, sizeof hora, "10:%02d:%02d", i / 60, i % 60);
    Animal(i, hora);
  }
  Workstation();
  auto windowOwner = OpenWindow();
  ui::StationWindow& window = *windowOwner;
  window.show();
  auto* grid = Child<QTableView>(window, "grdProxima");
  ASSERT_EQ(grid->model()->rowCount(), station::kQueueRowsRead) << "only the rows the screen and the cycle need";
  QScrollBar* bar = grid->verticalScrollBar();
  ASSERT_TRUE(WaitFor([&] { return bar->maximum() > 0; })) << "the grid laid out, more rows than it shows";
  bar->setValue(bar->maximum() / 2);
  EXPECT_EQ(grid->model()->rowCount(), station::kQueueRowsRead) << "not yet past the rows read";
  bar->setValue(bar->maximum());
  ASSERT_EQ(grid->model()->rowCount(), 2 * animals);
  EXPECT_FALSE(window.Controller().QueueMayContinue()) << "the day's whole queue is read";
  bar->setValue(bar->maximum());
  EXPECT_EQ(grid->model()->rowCount(), 2 * animals);
  Child<QPushButton>(window, "btnIniciarPesagem")->click();  // starting reads the queue again
  EXPECT_EQ(grid->model()->rowCount(), 2 * animals);
  window.close();
}

}  // namespace
