/*
 * Lets the user pick a row from the result of a given SELECT, with an optional search panel. The
 * constructor adds a search button and menu entries to the base dialog, all leading to Search.
 * Open then prepares each lookup, runs the dialog modally and returns the chosen field through
 * AcceptedValue.
 */
#include "ui/ColumnLookupDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "platform/ui/ExceptionHandler.h"

namespace ui {

ColumnLookupDialog::ColumnLookupDialog(DatabaseSource database, QWidget* parent)
    : ColumnSearchDialog(std::move(database),
                         {QT_TRANSLATE_NOOP("ColumnSearchDialog", "Contendo"), QT_TRANSLATE_NOOP("ColumnSearchDialog", "Iniciado"),
                          QT_TRANSLATE_NOOP("ColumnSearchDialog", "Finalizado"), "=", "<", "<=", ">", ">=", "<>"},
                         parent) {
  setObjectName("F_PesquisaGlobal2");
  searchButton_ = new QPushButton(searchPanel_);
  SetText(searchButton_, Source("ColumnLookupDialog", "&Pesquisar"));
  searchButton_->setObjectName("B_Pesquisa");
  searchButton_->setAutoDefault(false);
  searchLayout_->addWidget(searchButton_);
  connect(searchButton_, &QPushButton::clicked, this, Guarded([this] { Search(); }));

  QMenu* mainMenu = MainMenu(
      Source("ColumnLookupDialog", "&Pesquisar"), [this] { Search(); }, &searchItem_);
  AttachMenu(this, mainMenu);
  AttachMenu(grid_, mainMenu);
  SearchMenu(Source("ColumnLookupDialog", "&Localizar"), searchPanel_, [this] { Search(); });
}

db::Value ColumnLookupDialog::Open(const std::string& sql, int resultField, int defaultField, int defaultOperator, LookupStyle style) {
  CloseQuery();
  searchValue_.reset();
  // Wrapping the caller's SELECT as derived table T lets its result columns be addressed from
  // outside, whatever joins it contains.
  statement_.Build("SELECT * FROM (", sql, ") T");
  ReopenStatement();
  const bool search = style == LookupStyle::WordSearch;
  // Other styles hide the panel and also disable the menu item, so Search cannot be started from
  // there either.
  searchButton_->setVisible(search);
  searchPanel_->setVisible(search);
  searchItem_->setEnabled(search);
  if (search) {
    FillColumnChooser();
    SelectDefaults(defaultField, defaultOperator);
  }
  return AcceptedValue(exec() == Accepted, resultField);
}

void ColumnLookupDialog::showEvent(QShowEvent* e) {
  ColumnSearchDialog::showEvent(e);
  // In styles without search the box is hidden, so focus stays where the base class left it.
  if (valueBox_->isVisibleTo(this) && valueBox_->isEnabled()) valueBox_->setFocus();
}

}  // namespace ui
