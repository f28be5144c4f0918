#pragma once
// Base form of the module's windows: a white tool panel on top holding the tool bar, and a
// client area below for the form's own content. Opens centred on its screen.
#include <QDialog>

class QFrame;
class QVBoxLayout;

namespace ui {

class BaseForm : public QDialog {
 public:
  explicit BaseForm(QWidget* parent = nullptr);

 protected:
  // Children placed by ArrangeToolBar in their "Tag" order.
  QWidget* ToolBar() const { return toolBar_; }
  QWidget* ClientArea() const { return clientArea_; }
  QVBoxLayout* ClientLayout() const { return clientLayout_; }
  void showEvent(QShowEvent* e) override;
  // The language changed: every text kept by ui::SetText and its kin is shown again.
  void changeEvent(QEvent* e) override;

 private:
  QFrame* toolPanel_;
  QWidget* toolBar_;
  QWidget* clientArea_;
  QVBoxLayout* clientLayout_;
};

}  // namespace ui
