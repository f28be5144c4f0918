// A lookup dialog on a table of the plant's database, as a screen of another program of the
// enterprise system opens one: lookup-table CONNINFO TEXT
// Nobody sits at this screen, so a timer plays the operator: once the dialog is up it types TEXT
// into the value box and presses Enter. When exactly one row matches, the dialog accepts it at
// once and the program prints it; otherwise the lookup is cancelled and the program fails.
#include <pesagemabate/Error.h>
#include <pesagemabate/Lookup.h>
#include <pesagemabate/Session.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>

namespace {

void PressKey(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lookup-table CONNINFO TEXT\n");
    return 2;
  }
  QApplication app(argc, argv);
  try {
    pesagemabate::Session session(argv[1]);
    pesagemabate::MultiSelectLookupDialog lookup(session);
    const QString typed = QString::fromLocal8Bit(argv[2]);
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, lookup.Widget(), [&] {
      QDialog* dialog = lookup.Widget();
      if (!dialog->isVisible()) return;
      operatorTimer.stop();
      QWidget* valueBox = dialog->focusWidget();  // the dialog opens on it
      if (!valueBox) return dialog->reject();
      for (const QChar c : typed) PressKey(valueBox, Qt::Key_unknown, QString(c));
      PressKey(valueBox, Qt::Key_Return);
      if (dialog->isVisible()) dialog->reject();  // not a single row: nobody is there to choose
    });
    operatorTimer.start(20);
    const auto row = lookup.Open({.sql = "select id_entidade, nome from orvex_ven.entidade order by nome"});
    if (!row) {
      std::fprintf(stderr, "lookup-table: no single row matches \"%s\"\n", argv[2]);
      return 1;
    }
    for (std::size_t i = 0; i < row->size(); ++i) std::printf("%s%s", i ? "\t" : "", (*row)[i].c_str());
    std::printf("\n");
  } catch (const pesagemabate::Error& e) {
    std::fprintf(stderr, "lookup-table: %s\n", e.what());
    return 1;
  }
  return 0;
}
