#pragma once
// The weighing station window ("Pesagem Abate"): read from across the slaughter hall, big weight
// digits and a high-contrast status line. It only shows what the station controller tells it and
// forwards the operator's actions.
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableView>
#include <functional>
#include <memory>

#include "station/StationController.h"
#include "station/StationView.h"
#include "ui/SingleWindowForm.h"

namespace ui {

class DataSetModel;

class StationWindow : public SingleWindowForm, public station::StationView {
 public:
  StationWindow(db::Connection& database, station::ScaleLinkFactory makeScaleLink, QWidget* parent = nullptr);
  // On a connection of the station's own, which the window keeps as long as it lives.
  StationWindow(std::unique_ptr<db::Connection> database, station::ScaleLinkFactory makeScaleLink, QWidget* parent = nullptr);
  ~StationWindow() override;

  station::StationController& Controller() { return *controller_; }

  // The arroba (15 kg) columns of the lot summary: the trade's unit where the screen is Portuguese;
  // elsewhere nobody reads carcasses in it, and the kilograms beside it say the same.
  void ShowArrobas(bool shown);

  // StationView
  void Tell(const std::string& text, ui::Icon icon) override;
  void Ask(const std::string& question, std::function<void(bool yes)> answer) override;
  void Choose(const std::string& question, const std::vector<std::string>& options,
              std::function<void(std::optional<size_t> chosen)> answer) override;
  void Sound(bool error) override;
  void ShowStatus(const std::string& text, bool error) override;
  void ShowBacklog(const std::string& text, bool late) override;
  void ShowKept(const std::string& text, const std::vector<station::HalfKey>& halves) override;
  void ShowWeight(const std::string& net, const std::string& tara) override;
  void ShowWeightColour(station::WeightColour colour) override;
  void ShowReading(bool reading) override;
  void ShowQueue(const db::DataSet& queue) override;
  void ShowWeighed(const db::DataSet& weighed) override;
  void ShowLotHeader(const db::DataSet& header, const std::string& progress) override;
  void ShowSummary(const station::LotSummary& summary) override;
  void ShowPanels(const station::SummaryPanels& panels) override;
  void ShowHighlight(bool justRecorded) override;
  void SuspendWeighedGrid(bool suspended) override;
  void PaintNow() override;
  void Close() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QWidget* BuildHeader();
  QWidget* BuildScale();
  QWidget* BuildSummary();
  void MakeSummaryModels();
  QLayout* BuildLotSummary();
  QLayout* BuildDaySummary(QWidget* parent);
  QWidget* SummaryPanel(const QString& name, ui::DataSetModel* model);
  // `tableStyle`: the style sheet rule of the table; its header sections look the same in every grid.
  QTableView* Grid(ui::DataSetModel* model, const char* tableStyle);
  // Scrolled to its last row, the grid reads more rows while there may be more.
  void ReadOnAtTheEnd(QTableView* grid, std::function<bool()> mayContinue, std::function<void()> readMore);

  // Tool bar
  QFrame* startPanel_;
  QPushButton* startButton_;
  QPushButton* reverseButton_;
  QPushButton* nameHalfButton_ = nullptr;
  // Lot header
  QLabel *pecuarista_, *ordemCompra_, *dataAbate_, *lote_, *andamento_;
  // Scale
  QLabel *status_, *netWeight_, *tara_, *backlog_, *kept_;
  // Grids
  QTableView *queueGrid_, *weighedGrid_;
  ui::DataSetModel *queueModel_, *weighedModel_;
  // Summaries
  QLabel* summaryTitle_;
  QWidget *byClassPanel_, *bySpeciesPanel_, *byNomenclaturePanel_, *totalsPanel_, *byTypingPanel_, *bySexPanel_;
  ui::DataSetModel *byClassModel_, *averagesModel_, *byNomenclatureModel_, *totalsModel_, *byTypingModel_, *averagesBySexModel_;
  QLabel *dayHeads_, *dayWeighed_, *dayGraxaria_, *dayRemaining_;

  std::unique_ptr<db::Connection> database_;  // before the controller: it outlives it
  std::unique_ptr<station::StationController> controller_;
  bool shown_ = false;
  bool justRecorded_ = false;
  std::vector<station::HalfKey> keptHalves_;  // marked in the queue
};

}  // namespace ui
