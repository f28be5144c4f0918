#include "ui/StationWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/text/NumberFormat.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"
#include "ui/ToolBar.h"
#include "ui/Translation.h"

namespace {

const QColor kHighlightGreen(0x7c, 0xd9, 0x7c);
const QColor kKeptAmber(0xff, 0xc8, 0x57);
constexpr const char* kScaleBackground = "#10161f";
// Header sections drawn by the style sheet alone, border included. With the border left to the
// platform's style, that style keeps a pixmap of each section painted, keyed by its size among
// others: columns as wide as their values take new widths all day, and the station's memory grew
// with the cache up to its 10 MB bound, and its keys beyond.
constexpr const char* kHeaderSections =
    "QHeaderView::section { background: #dfe6ef; font-weight: bold; border: none;"
    " border-right: 1px solid #c9d1dc; border-bottom: 1px solid #c9d1dc; padding: 0px 2px; }";
constexpr const char* kMainGridTable = "QTableView { font-size: 10pt; gridline-color: #c9d1dc; }";
// Six panels side by side at 1366 px: their titles, which set most columns' widths, a point
// smaller than the figures and a pixel closer to the lines between them.
constexpr const char* kSummaryGridTable =
    "QTableView { font-size: 9pt; } QHeaderView { font-size: 8pt; } QHeaderView::section { padding: 0px 1px; }";

std::function<QString(const db::Value&)> Masked(const char* mask) {
  return [mask](const db::Value& v) { return v.IsNull() ? QString() : QString::fromStdString(text::FormatNumber(v.AsFloat(), mask)); };
}

// Head counts go by halves: 27 and 0.5, never 27.0.
constexpr const char* kHeadsMask = "#######0.#";
constexpr const char* kKilogramsMask = "#######0.0";

// A column of kilograms says so in its title, in every language.
QString InKilograms(ui::SourceText title) { return ui::Translated(title) + " (kg)"; }

QString ShortDate(const db::Value& v) {
  if (v.IsNull()) return {};
  const db::Date d = v.AsDate();
  return QString::asprintf("%02d/%02d/%04d", d.day, d.month, d.year);
}

QLabel* Title(ui::SourceText text, QWidget* parent) {
  auto* l = new QLabel(parent);
  ui::SetText(l, text);
  l->setStyleSheet("QLabel { background: #1b2a4a; color: white; font-weight: bold; padding: 3px; }");
  return l;
}

// The width a grid needs to show every column whole: what each column's title and values ask for,
// the frame, and the vertical scroll bar when the rows need it.
int ColumnsWidth(const QTableView* grid) {
  int width = 2 * grid->frameWidth() + (grid->showGrid() ? 1 : 0);  // the grid's closing line
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c))
      width += std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c), grid->horizontalHeader()->sectionSizeHint(c));
  if (grid->verticalScrollBar()->maximum() > 0) width += grid->verticalScrollBar()->sizeHint().width();
  return width;
}

// A grid never narrower than its columns: the layout gives the room to it, not a sideways scroll bar.
void KeepColumnsWhole(QTableView* grid) {
  auto fit = [grid] { grid->setMinimumWidth(ColumnsWidth(grid)); };
  QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, fit);
  QObject::connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, grid, fit);
  fit();
}

const auto kRight = Qt::AlignRight | Qt::AlignVCenter;
const auto kCentre = Qt::AlignCenter;

}  // namespace

namespace ui {

StationWindow::StationWindow(std::unique_ptr<db::Connection> database, station::ScaleLinkFactory makeScaleLink, QWidget* parent)
    : StationWindow(*database, std::move(makeScaleLink), parent) {
  database_ = std::move(database);
}

StationWindow::StationWindow(db::Connection& database, station::ScaleLinkFactory makeScaleLink, QWidget* parent)
    : ui::SingleWindowForm(parent) {
  setObjectName("F_PesagemAbateNovo");
  setWindowTitle("Pesagem Abate");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  resize(1089, 532);
  setMinimumSize(900, 500);

  auto* margin = new QWidget(ToolBar());  // the tool bar's first place: a small left margin
  margin->resize(6, 28);
  ui::SetToolBarOrder(margin, 0);
  startPanel_ = new QFrame(ToolBar());
  startPanel_->setObjectName("pnlIniciar");
  startPanel_->resize(160, 28);
  ui::SetToolBarOrder(startPanel_, 1);
  startButton_ = new QPushButton(startPanel_);
  startButton_->setObjectName("btnIniciarPesagem");
  ui::SetToolTip(startButton_, ui::Source("StationWindow", "Iniciar Pesagem"));
  startButton_->setFlat(true);
  startButton_->setStyleSheet("QPushButton { color: white; font-weight: bold; font-size: 11pt; }");
  auto* l = new QHBoxLayout(startPanel_);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(startButton_);
  reverseButton_ =
      ui::NewToolBarButton(ToolBar(), ui::Source("StationWindow", "&Estornar"), ui::Source("StationWindow", "Estornar Ultima Pesagem"), 2);
  reverseButton_->setObjectName("btnEstornar");
  nameHalfButton_ = ui::NewToolBarButton(ToolBar(), ui::Source("StationWindow", "&Indicar Banda"),
                                         ui::Source("StationWindow", "A próxima pesagem vai para a banda que o operador indicar (F6)"), 3);
  nameHalfButton_->setObjectName("btnIndicarBanda");
  nameHalfButton_->setShortcut(Qt::Key_F6);
  auto* separator = new QFrame(ToolBar());
  separator->setFrameShape(QFrame::VLine);
  separator->resize(6, 28);
  ui::SetToolBarOrder(separator, 4);
  ui::SetToolBarOrder(ExitButton(), 5);
  ShowReading(false);

  queueModel_ =
      new ui::DataSetModel({{"NUMERO_LOTE", ui::Translated(ui::Source("StationWindow", "Lote")), {}, kCentre},
                            {"SEQUENCIA_ABATE", ui::Translated(ui::Source("StationWindow", "Sequência")), {}, kCentre},
                            {"BANDA", ui::Translated(ui::Source("StationWindow", "Banda")), {}, kCentre},
                            {"HORA_CLASSIFICACAO",
                             ui::Translated(ui::Source("StationWindow", "Classificação", "queue column: time the half was classified")),
                             {},
                             kCentre},
                            {"SIGLA", ui::Translated(ui::Source("StationWindow", "Habilitação")), {}, kCentre}},
                           this);
  weighedModel_ = new ui::DataSetModel(
      {{"NUMERO_LOTE", ui::Translated(ui::Source("StationWindow", "Lote")), {}, kCentre},
       {"Rastreabilidade", ui::Translated(ui::Source("StationWindow", "Sequência")), {}, kCentre},
       {"BANDA", ui::Translated(ui::Source("StationWindow", "Banda")), {}, kCentre},
       {"HORA_PESAGEM", ui::Translated(ui::Source("StationWindow", "Pesagem", "weighed column: time of weighing")), {}, kCentre},
       {"Peso", InKilograms(ui::Source("StationWindow", "Peso")), Masked("##,###,##0.0"), kRight}},
      this);
  // The next half (left, until a recording) or the half just recorded (right) is green; a half
  // holding a weight kept on the station is amber, whatever else.
  auto highlight = [this](ui::DataSetModel* m, bool afterRecording) {
    m->rowStyle = [this, m, afterRecording](int row, int role) -> QVariant {
      if (role != Qt::BackgroundRole) return {};
      const auto field = [m, row](const char* name) -> std::optional<db::Value> {
        const int f = m->Data().FindField(name);
        if (f < 0) return std::nullopt;
        return m->Data().Rows()[static_cast<size_t>(row)][static_cast<size_t>(f)];
      };
      if (!afterRecording && !keptHalves_.empty()) {
        const auto registro = field("ID_REGISTRO_ABATE"), banda = field("BANDA");
        if (registro && banda &&
            std::ranges::find(keptHalves_, station::HalfKey{registro->AsInteger(), banda->AsString()}) != keptHalves_.end())
          return kKeptAmber;
      }
      if (justRecorded_ != afterRecording) return {};
      if (const auto linha = field("LINHA"); linha && linha->AsInteger() == 1) return kHighlightGreen;
      return {};
    };
  };
  highlight(queueModel_, false);
  highlight(weighedModel_, true);

  ClientLayout()->setSpacing(4);
  ClientLayout()->addWidget(BuildHeader());
  auto* meio = new QHBoxLayout();
  auto* esquerda = new QVBoxLayout();
  esquerda->addWidget(Title(ui::Source("StationWindow", "Carcaças Classificadas e não Pesadas"), this));
  esquerda->addWidget(queueGrid_ = Grid(queueModel_, kMainGridTable), 1);
  queueGrid_->setObjectName("grdProxima");
  auto* direita = new QVBoxLayout();
  direita->addWidget(Title(ui::Source("StationWindow", "Carcaças Classificadas e Pesadas"), this));
  direita->addWidget(weighedGrid_ = Grid(weighedModel_, kMainGridTable), 1);
  weighedGrid_->setObjectName("grdPrincipal");
  meio->addLayout(esquerda, 3);
  meio->addWidget(BuildScale(), 4);
  meio->addLayout(direita, 3);
  ClientLayout()->addLayout(meio, 3);
  ClientLayout()->addWidget(BuildSummary(), 2);

  controller_ = std::make_unique<station::StationController>(*this, database, std::move(makeScaleLink));
  connect(startButton_, &QPushButton::clicked, this, ui::Guarded([this] { controller_->ToggleReading(); }));
  connect(reverseButton_, &QPushButton::clicked, this, ui::Guarded([this] { controller_->ReverseLastWeighing(); }));
  connect(nameHalfButton_, &QPushButton::clicked, this, ui::Guarded([this] { controller_->NameNextHalf(); }));
  disconnect(ExitButton(), &QPushButton::clicked, this, nullptr);
  connect(ExitButton(), &QPushButton::clicked, this, ui::Guarded([this] { controller_->Exit(); }));
  // The grids are read as far as the screen needs; scrolled to their last row read, they read on.
  ReadOnAtTheEnd(
      queueGrid_, [this] { return controller_->QueueMayContinue(); }, [this] { controller_->ReadMoreQueue(); });
  ReadOnAtTheEnd(
      weighedGrid_, [this] { return controller_->WeighedMayContinue(); }, [this] { controller_->ReadMoreWeighed(); });
  connect(weighedGrid_, &QTableView::clicked, this,
          [this](const QModelIndex& i) { ui::Guarded([this, row = i.row()] { controller_->SelectWeighedRow(row); })(); });
  ui::ArrangeToolBar(ToolBar());
  controller_->Open();
}

StationWindow::~StationWindow() {
  controller_.reset();
  // The base dialog hides its children as it goes, and the grids ask their rows' colours then:
  // no colour may read this window's members once they are gone.
  queueModel_->rowStyle = nullptr;
  weighedModel_->rowStyle = nullptr;
}

void StationWindow::ReadOnAtTheEnd(QTableView* grid, std::function<bool()> mayContinue, std::function<void()> readMore) {
  QScrollBar* bar = grid->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [bar, mayContinue, readMore](int value) {
    if (value < bar->maximum() || !mayContinue()) return;
    ui::Guarded([bar, value, &readMore] {
      readMore();
      bar->setValue(value);  // where the operator was, the new rows below
    })();
  });
}

QTableView* StationWindow::Grid(ui::DataSetModel* modelo, const char* tableStyle) {
  auto* g = new QTableView(this);
  g->setModel(modelo);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  // Columns as wide as their titles and values; the last one takes what is left (a stretched last
  // section would keep its default width and scroll where the room is just enough).
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  g->horizontalHeader()->setSectionResizeMode(modelo->columnCount() - 1, QHeaderView::Stretch);
  g->verticalHeader()->setDefaultSectionSize(22);
  g->setAlternatingRowColors(true);
  g->setStyleSheet(QString(kHeaderSections) + ' ' + tableStyle);  // the table's own rules last: they win
  KeepColumnsWhole(g);
  return g;
}

QWidget* StationWindow::BuildHeader() {
  auto* w = new QFrame(this);
  w->setObjectName("pnlCabecalho");
  w->setStyleSheet("#pnlCabecalho { background: white; border: 1px solid #c9d1dc; } QLabel { font-size: 10pt; }");
  auto* g = new QHBoxLayout(w);
  g->setContentsMargins(8, 4, 8, 4);
  // Each value label is named as the header field it shows ("lblLote", ...).
  auto field = [&](ui::SourceText caption, const char* name, QLabel*& value, bool large) {
    auto* column = new QVBoxLayout();
    auto* label = new QLabel(w);
    ui::SetText(label, caption);
    label->setStyleSheet("QLabel { color: #5a6678; font-size: 8pt; }");
    value = new QLabel("-", w);
    value->setObjectName(name);
    value->setStyleSheet(large ? "QLabel { color: #c0161d; font-size: 20pt; font-weight: bold; }"
                               : "QLabel { font-size: 12pt; font-weight: bold; }");
    column->addWidget(label);
    column->addWidget(value);
    g->addLayout(column, large ? 1 : 2);
    g->addSpacing(12);  // two large figures side by side read as two
  };
  field(ui::Source("StationWindow", "Pecuarista"), "lblPecuarista", pecuarista_, false);
  field(ui::Source("StationWindow", "Ordem Compra"), "lblOrdemCompra", ordemCompra_, false);
  field(ui::Source("StationWindow", "Data Abate"), "lblDataAbate", dataAbate_, false);
  field(ui::Source("StationWindow", "Lote"), "lblLote", lote_, true);
  // The animal on the scale (or the last one begun, when nothing waits) of the lot's animals: a
  // progress, counted by animals begun, not the heads weighed that the lot's summary counts by halves.
  field(ui::Source("StationWindow", "Animal", "lot header: the animal on the scale / animals of the lot"), "lblPesagem", andamento_, true);
  return w;
}

QWidget* StationWindow::BuildScale() {
  auto* w = new QFrame(this);
  w->setObjectName("pnlBalanca");
  w->setStyleSheet(QString("#pnlBalanca { background: %1; border-radius: 4px; }").arg(kScaleBackground));
  auto* v = new QVBoxLayout(w);
  status_ = new QLabel(w);
  status_->setObjectName("lblMensagem");
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  status_->setMinimumHeight(44);
  netWeight_ = new QLabel("0000.0", w);
  netWeight_->setObjectName("lblPesoLiquido");
  netWeight_->setAlignment(Qt::AlignCenter);
  netWeight_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);  // the unit right after the digits
  auto unit = [w](int points) {
    auto* l = new QLabel("kg", w);
    l->setStyleSheet(QString("QLabel { color: #c9d1dc; font-size: %1pt; }").arg(points));
    return l;
  };
  auto* weight = new QHBoxLayout();
  weight->addStretch();
  weight->addWidget(netWeight_);
  weight->addWidget(unit(28), 0, Qt::AlignBottom);
  weight->addStretch();
  auto* tara = new QHBoxLayout();
  auto* rotuloTara = new QLabel(w);
  ui::SetText(rotuloTara, ui::Source("StationWindow", "Tara"));
  rotuloTara->setStyleSheet("QLabel { color: #c9d1dc; font-size: 16pt; }");
  tara_ = new QLabel("-0.0", w);
  tara_->setObjectName("lblTara");
  tara_->setStyleSheet("QLabel { color: #c9d1dc; font-size: 16pt; font-weight: bold; }");
  tara->addStretch();
  tara->addWidget(rotuloTara);
  tara->addWidget(tara_);
  tara->addWidget(unit(16));
  tara->addStretch();
  // Quiet: small, on the scale panel's edge, and only while something waits.
  backlog_ = new QLabel(w);
  backlog_->setObjectName("lblRastreabilidade");
  backlog_->setAlignment(Qt::AlignRight);
  backlog_->hide();
  // Loud, and steady while it lasts: readings do not overwrite it as they do the status line.
  kept_ = new QLabel(w);
  kept_->setObjectName("lblPesagensGuardadas");
  kept_->setAlignment(Qt::AlignCenter);
  kept_->setWordWrap(true);
  kept_->setStyleSheet("QLabel { color: #10161f; background: #ffc857; font-size: 14pt; font-weight: bold; padding: 2px; }");
  kept_->hide();
  v->addWidget(kept_);
  v->addWidget(status_);
  v->addLayout(weight, 1);
  v->addLayout(tara);
  v->addWidget(backlog_);
  ShowStatus("", false);
  ShowWeightColour(station::WeightColour::Yellow);
  return w;
}

QWidget* StationWindow::SummaryPanel(const QString& nome, ui::DataSetModel* modelo) {
  auto* p = new QWidget(this);
  p->setObjectName(nome);
  auto* l = new QVBoxLayout(p);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(Grid(modelo, kSummaryGridTable));
  return p;
}

QWidget* StationWindow::BuildSummary() {
  MakeSummaryModels();
  auto* w = new QWidget(this);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->addLayout(BuildLotSummary(), 1);  // the day totals take only their width: the lot panels need the rest
  h->addLayout(BuildDaySummary(w), 0);
  return w;
}

void StationWindow::MakeSummaryModels() {
  const auto kilograms = Masked(kKilogramsMask);
  const auto heads = Masked(kHeadsMask);
  byClassModel_ = new ui::DataSetModel({{"Classificação", ui::Translated(ui::Source("StationWindow", "Faixa Peso"))},
                                        {"Cabeças", ui::Translated(ui::Source("StationWindow", "Cabeças")), heads, kRight}},
                                       this);
  // Averages per carcass: a carcass with one half weighed counts whole, so while the lot is
  // weighed they sit below the sex table's averages per head, and the titles say which is which.
  averagesModel_ = new ui::DataSetModel({{"MEDIA", ui::Translated(ui::Source("StationWindow", "Espécie"))},
                                         {"KG", ui::Translated(ui::Source("StationWindow", "KG/Carc.")), kilograms, kRight},
                                         {"ARROBA", ui::Translated(ui::Source("StationWindow", "@/Carc.")), kilograms, kRight}},
                                        this);
  byNomenclatureModel_ = new ui::DataSetModel(
      {{"NOMENCLATURA", ui::Translated(ui::Source("StationWindow", "Classificação", "lot summary: the plant's carcass grade"))},
       {"QUANTIDADE", ui::Translated(ui::Source("StationWindow", "Qtde.")), heads, kRight},
       {"PERCENTUAL", ui::Translated(ui::Source("StationWindow", "%")), Masked("##0.0"), kRight}},
      this);
  totalsModel_ = new ui::DataSetModel({{"QUANTIDADE_LOTE", ui::Translated(ui::Source("StationWindow", "Totais")), heads, kRight},
                                       {"Pesadas", ui::Translated(ui::Source("StationWindow", "Pesadas")), heads, kRight},
                                       {"Graxaria", ui::Translated(ui::Source("StationWindow", "Graxaria")), heads, kRight},
                                       {"Restantes", ui::Translated(ui::Source("StationWindow", "Restantes")), heads, kRight}},
                                      this);
  byTypingModel_ = new ui::DataSetModel({{"Tipificação", ui::Translated(ui::Source("StationWindow", "Destino"))},
                                         {"Cabeças", ui::Translated(ui::Source("StationWindow", "Cabeças")), heads, kRight}},
                                        this);
  averagesBySexModel_ = new ui::DataSetModel({{"DESCRICAO", ui::Translated(ui::Source("StationWindow", "Sexo"))},
                                              {"CABECAS", ui::Translated(ui::Source("StationWindow", "CB")), heads, kRight},
                                              {"KG", ui::Translated(ui::Source("StationWindow", "KG")), kilograms, kRight},
                                              {"MEDIA_KG", ui::Translated(ui::Source("StationWindow", "KG/CB")), kilograms, kRight},
                                              {"MEDIA_ARROBA", ui::Translated(ui::Source("StationWindow", "@/CB")), kilograms, kRight}},
                                             this);
}

QLayout* StationWindow::BuildLotSummary() {
  auto* lot = new QVBoxLayout();
  summaryTitle_ = Title(ui::Source("StationWindow", "Resumo do Lote"), this);
  lot->addWidget(summaryTitle_);
  auto* panels = new QHBoxLayout();
  panels->setSpacing(4);
  panels->addWidget(byClassPanel_ = SummaryPanel("pnlClassificacao", byClassModel_));
  panels->addWidget(bySpeciesPanel_ = SummaryPanel("pnlEspecie", averagesModel_));
  panels->addWidget(byNomenclaturePanel_ = SummaryPanel("pnlNomenclatura", byNomenclatureModel_));
  panels->addWidget(totalsPanel_ = SummaryPanel("pnlResumo", totalsModel_));
  panels->addWidget(byTypingPanel_ = SummaryPanel("pnlTipificacao", byTypingModel_));
  panels->addWidget(bySexPanel_ = SummaryPanel("pnlSexo", averagesBySexModel_));
  lot->addLayout(panels, 1);
  return lot;
}

QLayout* StationWindow::BuildDaySummary(QWidget* parent) {
  auto* day = new QVBoxLayout();
  day->addWidget(Title(ui::Source("StationWindow", "Resumo do Dia"), this));
  auto* g = new QGridLayout();
  auto total = [&](int row, ui::SourceText caption, const char* name, QLabel*& value) {
    auto* label = new QLabel(parent);
    ui::SetText(label, caption);
    label->setStyleSheet("QLabel { font-size: 10pt; }");
    value = new QLabel("-", parent);
    value->setObjectName(name);
    value->setAlignment(kRight);
    value->setStyleSheet("QLabel { font-size: 13pt; font-weight: bold; }");
    g->addWidget(label, row, 0);
    g->addWidget(value, row, 1);
  };
  total(0, ui::Source("StationWindow", "Totais"), "lblDiaTotais", dayHeads_);
  total(1, ui::Source("StationWindow", "Pesadas"), "lblDiaPesadas", dayWeighed_);
  total(2, ui::Source("StationWindow", "Graxaria"), "lblDiaGraxaria", dayGraxaria_);
  total(3, ui::Source("StationWindow", "Restantes"), "lblDiaRestantes", dayRemaining_);
  day->addLayout(g);
  day->addStretch();
  return day;
}

void StationWindow::showEvent(QShowEvent* e) {
  if (!shown_ && screen()) {
    // Larger than the design size where the screen allows: it is read from across the hall.
    const QSize tela = screen()->availableGeometry().size();
    resize(std::min(tela.width(), 1366), std::min(tela.height(), 768));
  }
  ui::SingleWindowForm::showEvent(e);
  if (shown_) return;
  shown_ = true;
  ui::Guarded([this] { controller_->Show(); })();
}

void StationWindow::closeEvent(QCloseEvent* e) {
  ui::Guarded([this] { controller_->Close(); })();
  e->accept();
}

// Messages and questions wait for the event at hand to end: a dialog's own event loop opened
// inside a scale text's handling would let the next text be handled inside it.
void StationWindow::Tell(const std::string& text, ui::Icon icon) {
  QMetaObject::invokeMethod(this, ui::Guarded([text, icon] { ui::Current().Message(text, icon, ui::Buttons::Ok); }), Qt::QueuedConnection);
}

void StationWindow::Ask(const std::string& question, std::function<void(bool yes)> answer) {
  QMetaObject::invokeMethod(
      this, ui::Guarded([question, answer = std::move(answer)] { answer(ui::Current().Confirm(question) == ui::Answer::Yes); }),
      Qt::QueuedConnection);
}

void StationWindow::Choose(const std::string& question, const std::vector<std::string>& options,
                           std::function<void(std::optional<size_t> chosen)> answer) {
  QMetaObject::invokeMethod(
      this, ui::Guarded([question, options, answer = std::move(answer)] { answer(ui::Current().Choose(question, options)); }),
      Qt::QueuedConnection);
}

void StationWindow::Sound(bool error) {
  try {
    if (error)
      ui::Current().ErrorBeep();
    else
      ui::Current().Beep();
  } catch (...) {  // a missing sound device never stops the line
  }
}

void StationWindow::ShowStatus(const std::string& text, bool error) {
  status_->setText(QString::fromStdString(text));
  status_->setStyleSheet(QString("QLabel { background: #05080c; color: %1; font-size: 18pt; font-weight: bold; padding: 4px; }")
                             .arg(error ? "#ff3b30" : "#ffd60a"));
}

void StationWindow::ShowBacklog(const std::string& text, bool late) {
  backlog_->setText(QString::fromStdString(text));
  backlog_->setStyleSheet(QString("QLabel { color: %1; font-size: 10pt; }").arg(late ? "#ff3b30" : "#c9d1dc"));
  backlog_->setVisible(!text.empty());
}

void StationWindow::ShowKept(const std::string& text, const std::vector<station::HalfKey>& halves) {
  kept_->setText(QString::fromStdString(text));
  kept_->setVisible(!text.empty());
  keptHalves_ = halves;
  queueGrid_->viewport()->update();
}

void StationWindow::ShowWeight(const std::string& net, const std::string& tara) {
  netWeight_->setText(QString::fromStdString(net));
  tara_->setText(QString::fromStdString(tara));
}

void StationWindow::ShowWeightColour(station::WeightColour colour) {
  static const char* const kColours[] = {"#ffd60a", "#30d158", "#ff3b30", "#8e8e93"};
  netWeight_->setStyleSheet(QString("QLabel { color: %1; font-size: 96pt; font-weight: bold; font-family: 'DejaVu Sans Mono', monospace; }")
                                .arg(kColours[static_cast<int>(colour)]));
}

void StationWindow::ShowReading(bool reading) {
  ui::SetText(startButton_, reading ? ui::Source("StationWindow", "&Parar Pesagem") : ui::Source("StationWindow", "&Iniciar Pesagem"));
  startPanel_->setStyleSheet(QString("#pnlIniciar { background: %1; border-radius: 3px; }").arg(reading ? "#c0161d" : "#2e8b3a"));
}

void StationWindow::ShowArrobas(bool shown) {
  // ARROBA and MEDIA_ARROBA, as the models above list their columns.
  // They close their panels: without them the column before takes what is left of the width, or
  // the header would end in an empty grey section.
  for (auto [panel, column] : {std::pair{bySpeciesPanel_, 2}, std::pair{bySexPanel_, 4}}) {
    auto* grid = panel->findChild<QTableView*>();
    grid->setColumnHidden(column, !shown);
    grid->horizontalHeader()->setSectionResizeMode(column - 1, shown ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    grid->setMinimumWidth(ColumnsWidth(grid));
  }
}

void StationWindow::ShowQueue(const db::DataSet& queue) { queueModel_->SetData(queue); }

void StationWindow::ShowWeighed(const db::DataSet& weighed) {
  weighedModel_->SetData(weighed);  // painted when display updates resume
}

void StationWindow::ShowLotHeader(const db::DataSet& c, const std::string& progress) {
  pecuarista_->setText(QString::fromStdString(c.FieldByName("pecuarista").AsString()));
  ordemCompra_->setText(QString::fromStdString(c.FieldByName("id_ordem_compra_gado").AsString()));
  dataAbate_->setText(ShortDate(c.FieldByName("data_abate")));
  lote_->setText(QString::fromStdString(c.FieldByName("numero_lote").AsString()));  // as the grids and the summary name it
  andamento_->setText(QString::fromStdString(progress));
}

void StationWindow::ShowSummary(const station::LotSummary& r) {
  summaryTitle_->setText(QString::fromStdString(r.title));
  totalsModel_->SetData(r.totals);
  byTypingModel_->SetData(r.byTyping);
  byClassModel_->SetData(r.byClass);
  averagesModel_->SetData(r.averages);
  averagesBySexModel_->SetData(r.averagesBySex);
  byNomenclatureModel_->SetData(r.byNomenclature);
  auto dayTotal = [&](QLabel* l, const char* field) {
    const db::Value v = r.dayTotals.FieldByName(field);
    l->setText(v.IsNull() ? "-" : QString::fromStdString(text::FormatNumber(v.AsFloat(), kHeadsMask)));
  };
  dayTotal(dayHeads_, "CABECAS");
  dayTotal(dayWeighed_, "PESADAS");
  dayTotal(dayGraxaria_, "GRAXARIA");
  dayTotal(dayRemaining_, "RESTANTES");
}

void StationWindow::ShowPanels(const station::SummaryPanels& p) {
  const std::pair<QWidget*, bool> panelsShown[] = {{byClassPanel_, p.classification},
                                                   {bySpeciesPanel_, p.species},
                                                   {byNomenclaturePanel_, p.nomenclature},
                                                   {byTypingPanel_, p.typing},
                                                   {bySexPanel_, p.sex}};
  for (const auto& [panel, visible] : panelsShown) {
    panel->setVisible(visible);
    panel->setSizePolicy(panel->objectName().toStdString() == p.filling ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                         QSizePolicy::Expanding);
  }
}

void StationWindow::ShowHighlight(bool justRecorded) {
  justRecorded_ = justRecorded;
  queueGrid_->viewport()->update();
  weighedGrid_->viewport()->update();
}

void StationWindow::SuspendWeighedGrid(bool suspenso) { weighedGrid_->setUpdatesEnabled(!suspenso); }

void StationWindow::PaintNow() {
  // Paint now, without running other events: a scale text is never handled inside another.
  if (!isVisible()) return;
  status_->repaint();
  netWeight_->repaint();
  tara_->repaint();
}

void StationWindow::Close() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }

}  // namespace ui
