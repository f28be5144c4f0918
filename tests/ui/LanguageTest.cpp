#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "LookupFixture.h"
#include "ui/SortedLookupDialog.h"

namespace {

using testsupport::WaitFor;
using LookupLanguage = LookupFixture;

// The module makes its lookup dialogs when it loads, before the session names the plant's
// language: they follow each change of language, and a search means the same in every one.
TEST_F(LookupLanguage, DialogMadeBeforeTheLanguageFollowsIt) {
  ui::SortedLookupDialog d;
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

}  // namespace
