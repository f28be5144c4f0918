/*
 * Builds the weighing terminal's window and paints whatever the station logic hands it. The
 * constructor creates the tool bar, the table models and the panels, then the station object with
 * this window as its view, and last connects the buttons and starts the station. From then on
 * clicks travel to the station, and results come back through the Exibe methods, which put texts
 * into labels and data sets into models. The flag destaque_ is shared by both carcass grids and
 * decides which of them may show a green row.
 */
#include "station/U_PesagemAbateNovoJanela.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/DataSetModel.h"
#include "platform/ui/ExceptionHandler.h"
#include "session/GlobalRoutines.h"
#include "station/FormataNumero.h"
#include "ui/ToolBar.h"

namespace {

const QColor kVerdeDestaque(0x7c, 0xd9, 0x7c);
constexpr const char* kFundoBalanca = "#10161f";

// Builds a cell formatter for a column. A null value becomes an empty cell instead of a zero. The
// returned function keeps only the pointer to the mask, not its text, so pass a string literal or
// something that lives as long as the model.
std::function<QString(const db::Value&)> Mascara(const char* mascara) {
  return [mascara](const db::Value& v) {
    return v.IsNull() ? QString() : QString::fromStdString(station::FormataNumero(v.AsFloat(), mascara));
  };
}

// Pads day and month to two digits, so day 5, month 3 of 2024 gives 05/03/2024; a null date gives
// an empty text.
QString DataCurta(const db::Value& v) {
  if (v.IsNull()) return {};
  const db::Date d = v.AsDate();
  return QString::asprintf("%02d/%02d/%04d", d.day, d.month, d.year);
}

QLabel* Titulo(const QString& texto, QWidget* pai) {
  auto* l = new QLabel(texto, pai);
  l->setStyleSheet("QLabel { background: #1b2a4a; color: white; font-weight: bold; padding: 3px; }");
  return l;
}

const auto kDireita = Qt::AlignRight | Qt::AlignVCenter;
const auto kCentro = Qt::AlignCenter;

}  // namespace

// The order matters: models come before the grids that use them, all widgets before the station
// that paints on them, and the station before the connections that call it.
TF_PesagemAbateNovoJanela::TF_PesagemAbateNovoJanela(QWidget* parent) : ui::SingleWindowForm(parent) {
  setObjectName("F_PesagemAbateNovo");
  setWindowTitle("Pesagem Abate");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  resize(1089, 532);
  setMinimumSize(900, 500);

  auto* margem = new QWidget(ToolBar());  // the tool bar's first place: a small left margin
  margem->resize(6, 28);
  ui::SetToolBarOrder(margem, 0);
  pnlIniciar = new QFrame(ToolBar());
  pnlIniciar->setObjectName("pnlIniciar");
  pnlIniciar->resize(160, 28);
  ui::SetToolBarOrder(pnlIniciar, 1);
  btnIniciarPesagem = new QPushButton("&Iniciar Pesagem", pnlIniciar);
  btnIniciarPesagem->setObjectName("btnIniciarPesagem");
  btnIniciarPesagem->setToolTip("Iniciar Pesagem");
  btnIniciarPesagem->setFlat(true);
  btnIniciarPesagem->setStyleSheet("QPushButton { color: white; font-weight: bold; font-size: 11pt; }");
  auto* l = new QHBoxLayout(pnlIniciar);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(btnIniciarPesagem);
  btnEstornar = ui::NewToolBarButton(ToolBar(), "&Estornar", "Estornar Ultima Pesagem", 2);
  btnEstornar->setObjectName("btnEstornar");
  Panel_Separator_1 = new QFrame(ToolBar());
  Panel_Separator_1->setFrameShape(QFrame::VLine);
  Panel_Separator_1->resize(6, 28);
  ui::SetToolBarOrder(Panel_Separator_1, 3);
  // Gives the start button its first caption and the panel its first colour. It uses both
  // pointers, so it must stay after their creation.
  ExibeLeitura(false);

  // Each entry gives the field name in the data set, the column title, an optional formatter and
  // the alignment. The field names must match the columns of the data passed to SetData. The
  // window is the parent and so deletes the model.
  DS_ProxRegistroAbate = new ui::DataSetModel({{"NUMERO_LOTE", "Lote", {}, kCentro},
                                               {"SEQUENCIA_ABATE", "Sequência", {}, kCentro},
                                               {"BANDA", "Banda", {}, kCentro},
                                               {"HORA_CLASSIFICACAO", "Classificação", {}, kCentro},
                                               {"SIGLA", "Habilitação", {}, kCentro}},
                                              this);
  DS_GridPrincipal = new ui::DataSetModel({{"NUMERO_LOTE", "Lote", {}, kCentro},
                                           {"Rastreabilidade", "Sequência", {}, kCentro},
                                           {"BANDA", "Banda", {}, kCentro},
                                           {"HORA_PESAGEM", "Pesagem", {}, kCentro},
                                           {"Peso", "Peso", Mascara("##,###,##0.0"), kDireita}},
                                          this);
  // The next half (left, until a recording) or the half just recorded (right) is green.
  auto destaque = [this](ui::DataSetModel* m, bool quandoConfirmou) {
    // The inner function runs long after this setup call has ended, so it captures the model
    // pointer and the flag by value. It reads destaque_ through the window at each call, which is
    // why changing that flag is enough to move the highlight.
    m->rowStyle = [this, m, quandoConfirmou](int row, int role) -> QVariant {
      if (role != Qt::BackgroundRole || destaque_ != quandoConfirmou) return {};
      // The column is looked up each time because SetData may bring other columns; a negative
      // index means the data has no LINHA, and the row stays uncoloured. With LINHA 1 in the left
      // grid, the row is green while destaque_ is false and plain once it is true.
      const int f = m->Data().FindField("LINHA");
      if (f >= 0 && m->Data().Rows()[static_cast<size_t>(row)][static_cast<size_t>(f)].AsInteger() == 1) return kVerdeDestaque;
      return {};
    };
  };
  destaque(DS_ProxRegistroAbate, false);
  destaque(DS_GridPrincipal, true);

  ClientLayout()->setSpacing(4);
  ClientLayout()->addWidget(CriaCabecalho());
  auto* meio = new QHBoxLayout();
  auto* esquerda = new QVBoxLayout();
  esquerda->addWidget(Titulo("Carcaças Classificadas e não Pesadas", this));
  esquerda->addWidget(grdProxima = Grade(DS_ProxRegistroAbate), 1);
  auto* direita = new QVBoxLayout();
  direita->addWidget(Titulo("Carcaças Classificadas e Pesadas", this));
  direita->addWidget(grdPrincipal = Grade(DS_GridPrincipal), 1);
  // The stretch factors share spare width 3 to 4 to 3, so the scale panel in the middle gets the
  // largest part; below, 3 to 2 shares the height between this row and the summaries.
  meio->addLayout(esquerda, 3);
  meio->addWidget(CriaBalanca(), 4);
  meio->addLayout(direita, 3);
  ClientLayout()->addLayout(meio, 3);
  ClientLayout()->addWidget(CriaResumo(), 2);

  // From here on the station may call any view method, and these use the label, grid and model
  // pointers without testing them, so every widget must already exist.
  estacao_ = std::make_unique<TF_PesagemAbateNovo>(*this);
  connect(btnIniciarPesagem, &QPushButton::clicked, this, ui::Guarded([this](bool) { estacao_->btnIniciarPesagemClick(); }));
  connect(btnEstornar, &QPushButton::clicked, this, ui::Guarded([this](bool) { estacao_->btnEstornarClick(); }));
  // Removes whatever clicked connections already lead from the exit button to this window, so that
  // one click runs only the station's handler. Done after the connect below, it would remove the
  // new connection as well.
  disconnect(ExitButton(), &QPushButton::clicked, this, nullptr);
  connect(ExitButton(), &QPushButton::clicked, this, ui::Guarded([this](bool) { estacao_->B_SairClick(); }));
  // No sorting proxy stands between grid and data, so the row passed on is the zero-based position
  // in the data set last given to ExibePesadas. A proxy would require mapping the index back
  // first.
  connect(grdPrincipal, &QTableView::clicked, this,
          ui::Guarded([this](const QModelIndex& i) { estacao_->grdPrincipalDBTableView1CellClick(i.row()); }));
  ui::ArrangeToolBar(ToolBar());
  // Comes last because start-up may already send messages, colours or data to the finished window.
  estacao_->FormCreate();
}

// Destroys the station while the window is still whole. Child widgets are deleted later, by the
// base class, so anything the station's destructor shows still finds its labels and reaches the
// methods of this class.
TF_PesagemAbateNovoJanela::~TF_PesagemAbateNovoJanela() { estacao_.reset(); }

// The view does not take ownership of the model; both have the window as owner, the model through
// its own parent.
QTableView* TF_PesagemAbateNovoJanela::Grade(ui::DataSetModel* modelo) {
  auto* g = new QTableView(this);
  g->setModel(modelo);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  // Columns as wide as their titles and values; the last one takes what is left.
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->setDefaultSectionSize(22);
  g->setAlternatingRowColors(true);
  g->setStyleSheet(
      "QTableView { font-size: 10pt; gridline-color: #c9d1dc; } QHeaderView::section { background: #dfe6ef; font-weight: bold; }");
  return g;
}

QWidget* TF_PesagemAbateNovoJanela::CriaCabecalho() {
  auto* w = new QFrame(this);
  w->setObjectName("pnlCabecalho");
  w->setStyleSheet("#pnlCabecalho { background: white; border: 1px solid #c9d1dc; } QLabel { font-size: 10pt; }");
  auto* g = new QHBoxLayout(w);
  g->setContentsMargins(8, 4, 8, 4);
  // Writes the new value label into the member passed by reference, so the Exibe methods can fill
  // it later. The three normal fields take two shares of the width and the two large ones take
  // one, so Lote gets one eighth of the spare width.
  auto campo = [&](const QString& rotulo, QLabel*& valor, bool grande) {
    auto* c = new QVBoxLayout();
    auto* r = new QLabel(rotulo, w);
    r->setStyleSheet("QLabel { color: #5a6678; font-size: 8pt; }");
    valor = new QLabel("-", w);
    valor->setStyleSheet(grande ? "QLabel { color: #c0161d; font-size: 20pt; font-weight: bold; }"
                                : "QLabel { font-size: 12pt; font-weight: bold; }");
    c->addWidget(r);
    c->addWidget(valor);
    g->addLayout(c, grande ? 1 : 2);
  };
  campo("Pecuarista", lblPecuarista, false);
  campo("Ordem Compra", lblOrdemCompra, false);
  campo("Data Abate", lblDataAbate, false);
  campo("Lote", lblLote, true);
  campo("Pesagem", lblPesagem, true);
  return w;
}

QWidget* TF_PesagemAbateNovoJanela::CriaBalanca() {
  auto* w = new QFrame(this);
  w->setObjectName("pnlBalanca");
  w->setStyleSheet(QString("#pnlBalanca { background: %1; border-radius: 4px; }").arg(kFundoBalanca));
  auto* v = new QVBoxLayout(w);
  lblMensagem = new QLabel(w);
  lblMensagem->setObjectName("lblMensagem");
  lblMensagem->setAlignment(Qt::AlignCenter);
  lblMensagem->setWordWrap(true);
  // Keeps room for the message even when its text is empty, so that the weight below does not jump
  // each time a message comes or goes.
  lblMensagem->setMinimumHeight(44);
  lblPesoLiquido = new QLabel("0000.0", w);
  lblPesoLiquido->setObjectName("lblPesoLiquido");
  lblPesoLiquido->setAlignment(Qt::AlignCenter);
  auto* tara = new QHBoxLayout();
  auto* rotuloTara = new QLabel("Tara", w);
  rotuloTara->setStyleSheet("QLabel { color: #c9d1dc; font-size: 16pt; }");
  lblTara = new QLabel("-0.0", w);
  lblTara->setObjectName("lblTara");
  lblTara->setStyleSheet("QLabel { color: #c9d1dc; font-size: 16pt; font-weight: bold; }");
  tara->addStretch();
  tara->addWidget(rotuloTara);
  tara->addWidget(lblTara);
  tara->addStretch();
  v->addWidget(lblMensagem);
  // The weight is the only item here with a stretch factor, so it takes the spare height.
  v->addWidget(lblPesoLiquido, 1);
  v->addLayout(tara);
  // These two calls set the first style of labels created above; moved before that point they
  // would use pointers not yet assigned.
  ExibeMensagem("", false);
  ExibeCorPeso(station::CorPeso::Amarelo);
  return w;
}

// The object name is more than a label: ExibePaineis compares it with the name of the panel that
// should fill the width, so renaming a panel here must be matched by whoever supplies that name.
QWidget* TF_PesagemAbateNovoJanela::PainelResumo(const QString& nome, ui::DataSetModel* modelo) {
  auto* p = new QWidget(this);
  p->setObjectName(nome);
  auto* l = new QVBoxLayout(p);
  l->setContentsMargins(0, 0, 0, 0);
  auto* g = Grade(modelo);
  // A new style sheet replaces the one set by Grade as a whole, so the header rule has to be
  // repeated here to survive.
  g->setStyleSheet("QTableView { font-size: 9pt; } QHeaderView::section { background: #dfe6ef; font-weight: bold; }");
  l->addWidget(g);
  return p;
}

// Builds the six lot tables side by side and the four totals of the day beside them, with width
// shared 5 to 1. The models stay empty and the totals show a dash until ExibeResumo supplies data.
QWidget* TF_PesagemAbateNovoJanela::CriaResumo() {
  const auto um = Mascara("#######0.0");
  DS_Classificacao = new ui::DataSetModel({{"Classificação", "Faixa Peso"}, {"Cabeças", "Cabeças", um, kDireita}}, this);
  DS_Media = new ui::DataSetModel({{"MEDIA", "Espécie"}, {"KG", "KG", um, kDireita}, {"ARROBA", "@", um, kDireita}}, this);
  DS_Nomenclatura = new ui::DataSetModel(
      {{"NOMENCLATURA", "Classificação"}, {"QUANTIDADE", "Qtde.", {}, kDireita}, {"PERCENTUAL", "%", {}, kDireita}}, this);
  DS_TotalLote = new ui::DataSetModel({{"QUANTIDADE_LOTE", "Totais", um, kDireita},
                                       {"Pesadas", "Pesadas", um, kDireita},
                                       {"Graxaria", "Graxaria", um, kDireita},
                                       {"Restantes", "Restantes", um, kDireita}},
                                      this);
  DS_Tipificacao = new ui::DataSetModel({{"Tipificação", "Destino"}, {"Cabeças", "Cabeças", um, kDireita}}, this);
  DS_MediaSexo = new ui::DataSetModel({{"DESCRICAO", "Sexo"},
                                       {"CABECAS", "CB", {}, kDireita},
                                       {"KG", "KG", um, kDireita},
                                       {"MEDIA_KG", "KG/CB", um, kDireita},
                                       {"MEDIA_ARROBA", "@/CB", um, kDireita}},
                                      this);
  auto* w = new QWidget(this);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  auto* lote = new QVBoxLayout();
  lblResumo = Titulo("Resumo do Lote", this);
  lote->addWidget(lblResumo);
  auto* paineis = new QHBoxLayout();
  paineis->addWidget(pnlClassificacao = PainelResumo("pnlClassificacao", DS_Classificacao));
  paineis->addWidget(pnlEspecie = PainelResumo("pnlEspecie", DS_Media));
  paineis->addWidget(pnlNomenclatura = PainelResumo("pnlNomenclatura", DS_Nomenclatura));
  paineis->addWidget(pnlResumo = PainelResumo("pnlResumo", DS_TotalLote));
  paineis->addWidget(pnlTipificacao = PainelResumo("pnlTipificacao", DS_Tipificacao));
  paineis->addWidget(pnlSexo = PainelResumo("pnlSexo", DS_MediaSexo));
  lote->addLayout(paineis, 1);
  h->addLayout(lote, 5);

  auto* dia = new QVBoxLayout();
  dia->addWidget(Titulo("Resumo do Dia", this));
  auto* g = new QGridLayout();
  // Adds one caption and value pair in the given grid row and stores the value label in the
  // member, where ExibeResumo finds it.
  auto valor = [&](int linha, const QString& rotulo, QLabel*& l) {
    auto* r = new QLabel(rotulo, w);
    r->setStyleSheet("QLabel { font-size: 10pt; }");
    l = new QLabel("-", w);
    l->setAlignment(kDireita);
    l->setStyleSheet("QLabel { font-size: 13pt; font-weight: bold; }");
    g->addWidget(r, linha, 0);
    g->addWidget(l, linha, 1);
  };
  valor(0, "Totais", lblDiaTotais);
  valor(1, "Pesadas", lblDiaPesadas);
  valor(2, "Graxaria", lblDiaGraxaria);
  valor(3, "Restantes", lblDiaRestantes);
  dia->addLayout(g);
  dia->addStretch();
  h->addLayout(dia, 1);
  return w;
}

// Qt sends this event again whenever the window is shown after being hidden, so mostrada_ limits
// the resizing and the station's FormShow to the first time.
void TF_PesagemAbateNovoJanela::showEvent(QShowEvent* e) {
  if (!mostrada_ && screen()) {
    // Larger than the design size where the screen allows: it is read from across the hall.
    const QSize tela = screen()->availableGeometry().size();
    // Takes the smaller of screen and target for each side: a 1920 by 1080 area gives 1366 by 768,
    // while a 1280 by 720 area gives 1280 by 720.
    resize(std::min(tela.width(), 1366), std::min(tela.height(), 768));
  }
  ui::SingleWindowForm::showEvent(e);
  if (mostrada_) return;
  // Set before FormShow runs, so that another show event arising inside it returns early instead
  // of starting the station's display step twice.
  mostrada_ = true;
  ui::Guarded([this] { estacao_->FormShow(); })();
}

// FormCloseQuery returns nothing and so cannot refuse the closing; it is the station's chance to
// act before the event is accepted.
void TF_PesagemAbateNovoJanela::closeEvent(QCloseEvent* e) {
  ui::Guarded([this] { estacao_->FormCloseQuery(); })();
  e->accept();
}

void TF_PesagemAbateNovoJanela::ExibeMensagem(const std::string& texto, bool erro) {
  lblMensagem->setText(QString::fromStdString(texto));
  lblMensagem->setStyleSheet(QString("QLabel { background: #05080c; color: %1; font-size: 18pt; font-weight: bold; padding: 4px; }")
                                 .arg(erro ? "#ff3b30" : "#ffd60a"));
}

void TF_PesagemAbateNovoJanela::ExibePeso(const std::string& pesoLiquido, const std::string& tara) {
  lblPesoLiquido->setText(QString::fromStdString(pesoLiquido));
  lblTara->setText(QString::fromStdString(tara));
}

void TF_PesagemAbateNovoJanela::ExibeCorPeso(station::CorPeso cor) {
  // The numeric value of CorPeso is the position in this table, so the order must follow the
  // enumeration, and a colour added there needs an entry here or the read goes past the end.
  static const char* const kCores[] = {"#ffd60a", "#30d158", "#ff3b30"};
  lblPesoLiquido->setStyleSheet(
      QString("QLabel { color: %1; font-size: 96pt; font-weight: bold; font-family: 'DejaVu Sans Mono', monospace; }")
          .arg(kCores[static_cast<int>(cor)]));
}

// The button names the action a click will take, not the present state: red with the stop text
// while reading, green with the start text while idle.
void TF_PesagemAbateNovoJanela::ExibeLeitura(bool lendo) {
  btnIniciarPesagem->setText(lendo ? "&Parar Pesagem" : "&Iniciar Pesagem");
  pnlIniciar->setStyleSheet(QString("#pnlIniciar { background: %1; border-radius: 3px; }").arg(lendo ? "#c0161d" : "#2e8b3a"));
}

void TF_PesagemAbateNovoJanela::ExibeFila(const db::DataSet& fila) { DS_ProxRegistroAbate->SetData(fila); }

void TF_PesagemAbateNovoJanela::ExibePesadas(const db::DataSet& pesadas) {
  DS_GridPrincipal->SetData(pesadas);  // painted when display updates resume
}

// Reads the row the data set currently stands on. The date goes through DataCurta, so a null one
// clears the label.
void TF_PesagemAbateNovoJanela::ExibeCabecalho(const db::DataSet& c) {
  lblPecuarista->setText(QString::fromStdString(c.FieldByName("pecuarista").AsString()));
  lblOrdemCompra->setText(QString::fromStdString(c.FieldByName("id_ordem_compra_gado").AsString()));
  lblDataAbate->setText(DataCurta(c.FieldByName("data_abate")));
  lblLote->setText(QString::fromStdString(c.FieldByName("lote").AsString()));
  lblPesagem->setText(QString::fromStdString(c.FieldByName("andamento_lote").AsString()));
}

void TF_PesagemAbateNovoJanela::ExibeResumo(const station::ResumoLote& r) {
  lblResumo->setText(QString::fromStdString(r.titulo));
  DS_TotalLote->SetData(r.totalLote);
  DS_Tipificacao->SetData(r.tipificacao);
  DS_Classificacao->SetData(r.classificacao);
  DS_Media->SetData(r.media);
  DS_MediaSexo->SetData(r.mediaSexo);
  DS_Nomenclatura->SetData(r.nomenclatura);
  // A null total shows a dash, so the operator can tell a missing figure from a real zero.
  auto dia = [&](QLabel* l, const char* campo) {
    const db::Value v = r.totalDia.FieldByName(campo);
    l->setText(v.IsNull() ? "-" : QString::fromStdString(station::FormataNumero(v.AsFloat(), "#######0.0")));
  };
  dia(lblDiaTotais, "CABECAS");
  dia(lblDiaPesadas, "PESADAS");
  dia(lblDiaGraxaria, "GRAXARIA");
  dia(lblDiaRestantes, "RESTANTES");
}

void TF_PesagemAbateNovoJanela::ExibePaineis(const station::PaineisResumo& p) {
  // pnlResumo is absent from this list, so the lot totals keep their visibility whatever the
  // settings say.
  const std::pair<QWidget*, bool> paineis[] = {{pnlClassificacao, p.classificacao},
                                               {pnlEspecie, p.especie},
                                               {pnlNomenclatura, p.nomenclatura},
                                               {pnlTipificacao, p.tipificacao},
                                               {pnlSexo, p.sexo}};
  for (const auto& [painel, visivel] : paineis) {
    painel->setVisible(visivel);
    // Only the panel whose name equals p.preenche asks for extra width; the others keep their
    // preferred width. If no name matches, no panel in the list is favoured.
    painel->setSizePolicy(painel->objectName().toStdString() == p.preenche ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                          QSizePolicy::Expanding);
  }
  // A fixed width sets both minimum and maximum, so it overrides the horizontal policy chosen in
  // the loop, even when this panel is the one meant to fill.
  if (p.sexoLargura370) pnlSexo->setFixedWidth(370);
}

// No model data changes here, so the grids would not redraw by themselves. A table paints its
// cells in its viewport, which is why the update is requested there; both grids need it, since one
// loses the green row as the other gains it.
void TF_PesagemAbateNovoJanela::ExibeDestaque(bool confirmouPesagem) {
  destaque_ = confirmouPesagem;
  grdProxima->viewport()->update();
  grdPrincipal->viewport()->update();
}

// The argument is the reverse of Qt's: true stops painting. Data set meanwhile still reaches the
// model, and Qt repaints the grid when updates are enabled again, so each true must be followed by
// a false.
void TF_PesagemAbateNovoJanela::SuspendeGridPesadas(bool suspenso) { grdPrincipal->setUpdatesEnabled(!suspenso); }

void TF_PesagemAbateNovoJanela::Repinta() {
  // Paint now, without running other events: a scale text is never handled inside another.
  if (!isVisible()) return;
  // repaint draws before it returns, whereas update would wait for the event loop, which cannot
  // run until the current handler ends. Only these three labels are drawn at once; the grids wait
  // for the loop.
  lblMensagem->repaint();
  lblPesoLiquido->repaint();
  lblTara->repaint();
}

// The queued call closes the window only after control returns to the event loop, so a station
// method that asks for it finishes first instead of running on while its window closes. Qt drops
// the call if the window is destroyed earlier.
void TF_PesagemAbateNovoJanela::Fechar() { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); }
