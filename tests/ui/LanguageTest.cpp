#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QLabel>

#include "LookupFixture.h"
#include "platform/text/Text.h"
#include "ui/SortedLookupDialog.h"
#include "ui/Translation.h"

namespace {

using testsupport::WaitFor;
using LookupLanguage = LookupFixture;

// The module makes its lookup dialogs when it loads, before the session names the plant's
// language: they follow each change of language, and a search means the same in every one.
TEST_F(LookupLanguage, DialogMadeBeforeTheLanguageFollowsIt) {
  ui::SortedLookupDialog d(Database());
  struct Case {
    int language;
    const char *title, *cancel, *upperCase, *startsWith;
  } cases[] = {
      {3, "Search ", "&Cancel", "&Upper case", "Starts with"},
      {2, "Búsqueda ", "&Cancelar", "&Mayúsculas", "Empieza por"},
      {1, "Pesquisa ", "&Cancela", "&Maiúsculas", "Iniciado"},
  };
  for (const auto& c : cases) {
    dm->Languages().SetActiveLanguage(c.language);
    ASSERT_TRUE(WaitFor([&] { return Child<QPushButton>(d, "B_Cancela")->text() == QString::fromUtf8(c.cancel); }))
        << c.language << ": " << Child<QPushButton>(d, "B_Cancela")->text().toStdString();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(Child<QRadioButton>(d, "RadioMaiuscula")->text(), QString::fromUtf8(c.upperCase));
    EXPECT_EQ(Child<QComboBox>(d, "ComboBox2")->itemText(0), QString::fromUtf8(c.startsWith));

    // Operator 1 ("starts with") on the name: "ana" is ANA SILVA alone, accepted at once.
    auto w = WhenShown([&](QDialog*) {
      EXPECT_EQ(Child<QComboBox>(d, "ComboBox2")->currentText(), QString::fromUtf8(c.startsWith));
      QTest::keyClicks(Child<QLineEdit>(d, "Word_Search"), "ana");
      QTest::keyClick(Child<QLineEdit>(d, "Word_Search"), Qt::Key_Return);
    });
    Child<QLineEdit>(d, "Word_Search")->clear();
    const db::Value v = d.Open(kPeople, 1, 2, 1, ui::LookupStyle::WordSearch, "id");
    ASSERT_TRUE(w->Done());
    EXPECT_EQ(v.IsNull() ? -1 : v.AsInteger(), 5) << c.language;
  }
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
}

// A count takes the form its language gives it (Portuguese keeps its one form), and a Portuguese
// word said two ways elsewhere gets, in each place, the word of that place, also on a label made
// before the language changed.
TEST_F(LookupLanguage, CountsAndPlacesGetTheirOwnWords) {
  ui::SortedLookupDialog form(Database());  // a form follows each change of language
  auto* column = new QLabel(&form);
  ui::SetText(column, ui::Source("StationWindow", "Classificação", "queue column: time the half was classified"));
  struct Case {
    int language;
    int64_t count;
    const char *backlog, *column, *lines;
  } cases[] = {
      {2, 1, "1 pendiente", "Clasificada", "Línea"},
      {2, 3, "3 pendientes", "Clasificada", "Línea"},
      {3, 1, "1 pending", "Queued at", "Line"},
      {3, 0, "0 pending", "Queued at", "Line"},
      {1, 1, "1 pendente", "Classificação", "Classificação"},
      {1, 2, "2 pendentes", "Classificação", "Classificação"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.count);
    dm->Languages().SetActiveLanguage(c.language);
    EXPECT_EQ(text::Translate("StationController", "%n pendentes", nullptr, c.count), c.backlog);
    ASSERT_TRUE(WaitFor([&] { return column->text() == QString::fromUtf8(c.column); })) << column->text().toStdString();
    EXPECT_EQ(ui::Translated(ui::Source("StationWindow", "Classificação", "lot summary: the plant's carcass grade")),
              QString::fromUtf8(c.lines));
  }
}

}  // namespace
