#pragma once
// Base form of the module's windows: a white tool panel on top holding the tool bar, and a
// client area below for the form's own content.
#include <QDialog>

class QFrame;
class QVBoxLayout;

class TF_Global_Form5 : public QDialog {
 public:
  explicit TF_Global_Form5(QWidget* parent = nullptr);

  QFrame* Panel_ToolBar;
  QWidget* Panel_TopToolBar;
  QWidget* ToolBar1;  // children placed by OrganizaToolBar in their "Tag" order
  QWidget* ClientArea;
  QVBoxLayout* ClientLayout;

 protected:
  void showEvent(QShowEvent* e) override;
};

// Sets the "Tag" used by OrganizaToolBar.
void SetTag(QWidget* w, int tag);
