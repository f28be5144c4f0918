// The dialogs library as another program of the system uses it: linked as the shared library, its
// headers only, on the test database and real windows of the offscreen platform.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <pesagemabate/Error.h>
#include <pesagemabate/ErrorDialog.h>
#include <pesagemabate/Lookup.h>
#include <pesagemabate/Session.h>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/Modal.h"
#include "support/PgTestDb.h"

namespace {

using Row = std::vector<std::string>;

// Rows whose order by id differs from their order by name; one name with a quote, one null.
constexpr const char* kPeople =
    "select * from (values (1, 'JOANA D''AVILA'), (2, 'BIA SOUZA'), (3, 'CAIO ANA'), (4, null), (5, 'ANA SILVA')) v(id, nome)";

std::string ConnInfo() { return testsupport::PgTestDb::Instance().ConnInfo(); }

// Runs `act` on the next modal window other than `other` (a dialog opened over another one).
class ModalOver {
 public:
  ModalOver(const QWidget* other, std::function<void(QWidget*)> act) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, other, act] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && w != other && w->isVisible()) {
        timer_.stop();
        done_ = true;
        act(w);
      } else if (clock_.elapsed() > 5000) {
        timer_.stop();
      }
    });
    timer_.start(10);
  }
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  bool done_ = false;
};

// What the operator reads in the error dialog `w`, which is then closed.
std::string ReadAndClose(QWidget* w) {
  auto* memo = w->findChild<QPlainTextEdit*>();
  const std::string text = memo ? memo->toPlainText().toStdString() : std::string("(no memo)");
  w->close();
  return text;
}

TEST(DialogsSession, ABadConnectionStringIsAClearErrorThatNeverShowsThePassword) {
  const std::string host = testsupport::PgTestDb::Instance().Host();
  struct Case {
    std::string conninfo;
    const char* reason;  // libpq's words for what is wrong
  } cases[] = {
      {"hots=" + host + " password=segredo-da-sessao", "hots"},
      {"host=" + host + " dbname=no_such_database password=segredo-da-sessao", "no_such_database"},
      {"host=/nonexistent/socket/folder dbname=x password=segredo-da-sessao", "/nonexistent/socket/folder"},
  };
  for (const auto& c : cases) {
    try {
      pesagemabate::Session s(c.conninfo);
      ADD_FAILURE() << "opened " << c.conninfo;
    } catch (const pesagemabate::Error& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("Não foi possível abrir a sessão do banco de dados: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_EQ(what.find("segredo-da-sessao"), std::string::npos) << what;
    }
  }
  EXPECT_THROW(pesagemabate::Session::Borrow(static_cast<PGconn*>(nullptr)), pesagemabate::Error);
}

TEST(DialogsSession, IsPreparedAsTheStationsAndABorrowedConnectionStaysTheCallers) {
  PGconn* own = PQconnectdb(ConnInfo().c_str());
  ASSERT_EQ(PQstatus(own), CONNECTION_OK) << PQerrorMessage(own);
  struct Case {
    const char* name;
    std::function<pesagemabate::Session()> open;
    const char* company;
  } cases[] = {
      {"opened", [] { return pesagemabate::Session(ConnInfo(), 7); }, "7"},
      {"borrowed", [own] { return pesagemabate::Session::Borrow(own, 9); }, "9"},
  };
  for (const auto& c : cases) {
    {
      pesagemabate::Session session = c.open();
      EXPECT_TRUE(session.Connected());
      pesagemabate::StatementLookupDialog lookup(session);
      lookup.SetStatement("select current_user::text as usuario, orvex.pkg_orvex__get_empresa() as empresa");
      lookup.SetResultField(2);
      auto w = testsupport::OnNextModal([](QWidget* d) { QTest::keyClick(d->findChild<QTableView*>(), Qt::Key_Return); });
      EXPECT_EQ(lookup.Open(), c.company) << c.name;
      ASSERT_TRUE(w->Done());
      const std::vector<pesagemabate::LookupValue> row = lookup.AcceptedRow();
      ASSERT_EQ(row.size(), 2u);
      EXPECT_EQ(row[0], "orvex_user") << c.name;
    }
    // Every copy of the session and the dialog are gone: the borrowed connection is still open.
    ASSERT_EQ(PQstatus(own), CONNECTION_OK) << c.name;
  }
  PGresult* r = PQexec(own, "select 1");
  EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << "the caller's connection was not closed";
  PQclear(r);
  PQfinish(own);
}

// What a program sees of its connection: the user, the role and every built-in setting, and the
// company setting the station's preparation writes.
std::string ConnectionState(PGconn* c) {
  PGresult* r = PQexec(c,
                       "select current_user || ' ' || current_setting('role') || ' ' || "
                       "coalesce(current_setting('orvex.empresa', true), '') || ' ' || "
                       "(select string_agg(name || '=' || setting, ' ' order by name) from pg_settings where name not like '%.%')");
  std::string state = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : PQresultErrorMessage(r);
  PQclear(r);
  return state;
}

TEST(DialogsSession, ABorrowedConnectionIsGivenBackAsItWas) {
  PGconn* own = PQconnectdb(ConnInfo().c_str());
  ASSERT_EQ(PQstatus(own), CONNECTION_OK) << PQerrorMessage(own);
  PQclear(PQexec(own, "set search_path = public"));  // the caller's own choice
  const std::string before = ConnectionState(own);
  {
    pesagemabate::Session session = pesagemabate::Session::Borrow(own, 9);
    const pesagemabate::Session copy = session;
    EXPECT_NE(ConnectionState(own), before) << "prepared as the station's";
    session.SetCompany(4);
  }
  EXPECT_EQ(ConnectionState(own), before);
  PQfinish(own);
}

class DialogsApi : public ::testing::Test {
 protected:
  pesagemabate::Session session{ConnInfo()};
};

TEST_F(DialogsApi, LookupsReturnTheRowTheOperatorChose) {
  // The sorted lookup opens on its value box: a typed value with a single hit accepts at once,
  // quotes and all (the value is bound, never written into the statement).
  pesagemabate::SortedLookupDialog sorted(session);
  struct Case {
    const char* typed;
    pesagemabate::LookupValue expected;
  } cases[] = {{"caio", "3"}, {"d'avila", "1"}, {"x' or '1'='1", std::nullopt}};
  for (const auto& c : cases) {
    auto w = testsupport::OnNextModal([&](QWidget* d) {
      QWidget* box = d->focusWidget();
      if (qobject_cast<QLineEdit*>(box)) {
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return);
      } else {
        ADD_FAILURE() << "does not open on the value box";
      }
      if (d->isVisible()) d->close();  // no single hit: the operator gives up
    });
    sorted.Widget()->findChild<QLineEdit*>("Word_Search")->clear();
    EXPECT_EQ(sorted.Open(kPeople, 1, 2, 3, pesagemabate::LookupStyle::WordSearch, "id"), c.expected) << c.typed;
    ASSERT_TRUE(w->Done());
  }

  // The parameter-record lookup returns the whole row, as text.
  pesagemabate::MultiSelectLookupDialog list(session);
  auto w = testsupport::OnNextModal([](QWidget* d) {
    QTest::keyClicks(d->focusWidget(), "bia");
    QTest::keyClick(d->focusWidget(), Qt::Key_Return);
  });
  const auto row = list.Open({.sql = kPeople});
  ASSERT_TRUE(w->Done());
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, (Row{"2", "BIA SOUZA"}));
  auto cancel = testsupport::CloseNextModal();
  EXPECT_FALSE(list.Open({.sql = kPeople}).has_value()) << "closed without OK";
}

// One name per search operator for every lookup, whatever the order its chooser lists them in; the
// accepted row is there whole on each.
TEST_F(DialogsApi, LookupsShareOneOperatorConventionAndGiveTheWholeRow) {
  using pesagemabate::LookupOperator;
  pesagemabate::ColumnLookupDialog column(session);
  pesagemabate::SortedLookupDialog sorted(session);
  struct Case {
    LookupOperator op;
    const char* shown;
  } cases[] = {{LookupOperator::Contains, "Contendo"},
               {LookupOperator::StartsWith, "Iniciado"},
               {LookupOperator::EndsWith, "Finalizado"},
               {LookupOperator::LessOrEqual, "<="},
               {LookupOperator::NotEqual, "<>"}};
  const std::function<void(LookupOperator)> opens[] = {
      [&](LookupOperator op) { column.Open(kPeople, 1, 2, op, pesagemabate::LookupStyle::WordSearch); },
      [&](LookupOperator op) { sorted.Open(kPeople, 1, 2, op, pesagemabate::LookupStyle::WordSearch); },
  };
  for (const auto& c : cases) {
    for (const auto& open : opens) {
      std::string shown;
      auto w = testsupport::CloseNextModal([&](QWidget* d) { shown = d->findChild<QComboBox*>("ComboBox2")->currentText().toStdString(); });
      open(c.op);
      ASSERT_TRUE(w->Done());
      EXPECT_EQ(shown, c.shown);
    }
  }

  auto w = testsupport::OnNextModal([](QWidget* d) { QTest::keyClick(d->findChild<QTableView*>(), Qt::Key_Return); });
  EXPECT_EQ(column.Open(kPeople, 2, 1, LookupOperator::Contains, pesagemabate::LookupStyle::Single), "JOANA D'AVILA");
  ASSERT_TRUE(w->Done());
  EXPECT_EQ(column.AcceptedRow(), (std::vector<pesagemabate::LookupValue>{"1", "JOANA D'AVILA"}));
  auto cancel = testsupport::CloseNextModal();
  EXPECT_EQ(column.Open(kPeople, 2, 1, LookupOperator::Contains, pesagemabate::LookupStyle::Single), std::nullopt);
  EXPECT_TRUE(column.AcceptedRow().empty()) << "nothing accepted";
}

TEST_F(DialogsApi, AStatementLookupOpensWithoutWaiting) {
  pesagemabate::StatementLookupDialog lookup(session);
  lookup.SetStatement(kPeople);
  lookup.SetResultField(2);
  struct Case {
    const char* name;
    std::function<void(QDialog*)> close;
    pesagemabate::LookupValue expected;
  } cases[] = {
      {"accepted", [](QDialog* d) { QTest::keyClick(d->findChild<QTableView*>(), Qt::Key_Return); }, "JOANA D'AVILA"},
      {"cancelled", [](QDialog* d) { d->reject(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<pesagemabate::LookupValue> got;
    lookup.OpenAsync([&](pesagemabate::LookupValue v) { got = std::move(v); });
    ASSERT_TRUE(lookup.Widget()->isVisible()) << "on the screen, and OpenAsync has returned";
    EXPECT_FALSE(got.has_value());
    c.close(lookup.Widget());
    ASSERT_TRUE(got.has_value()) << "told when closed";
    EXPECT_EQ(*got, c.expected);
  }
}

TEST_F(DialogsApi, FailuresReachTheCallerAsTheLibrarysErrorOrTheSessionsErrorDialog) {
  pesagemabate::ColumnLookupDialog lookup(session);
  try {
    lookup.Open("select * from orvex.no_such_table", 1, 1, 1, pesagemabate::LookupStyle::WordSearch);
    ADD_FAILURE() << "a statement that does not open";
  } catch (const pesagemabate::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
    EXPECT_EQ(e.SqlState(), "42P01");
  }

  // A search the database refuses while the lookup is on the screen: the session's error dialog
  // shows it over the lookup, which stays open for the next search.
  std::string shown;
  bool stayedOpen = false;
  std::unique_ptr<ModalOver> errorWatch;
  auto w = testsupport::OnNextModal([&](QWidget* d) {
    errorWatch = std::make_unique<ModalOver>(d, [&](QWidget* e) { shown = ReadAndClose(e); });
    auto* value = d->findChild<QLineEdit*>("Word_Search");
    value->setText("ORA-20001: Valor inválido.");
    d->findChild<QRadioButton*>("RadioIdentico")->setChecked(true);
    d->findChild<QComboBox*>("ComboBox1")->setCurrentText("id");  // an integer column
    d->findChild<QComboBox*>("ComboBox2")->setCurrentText("<");
    QTest::keyClick(value, Qt::Key_Return);
    // The error dialog opens once the search's own event has ended, over the lookup.
    const QDeadlineTimer limit(5000);
    while (!errorWatch->Done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    stayedOpen = d->isVisible();
    d->close();
  });
  EXPECT_EQ(lookup.Open(kPeople, 1, 1, 1, pesagemabate::LookupStyle::WordSearch), std::nullopt);
  ASSERT_TRUE(w->Done());
  ASSERT_TRUE(errorWatch && errorWatch->Done()) << "no error dialog";
  // The wording is the database's (orvex.pkg_erro__mensagem_erro), asked through the session.
  EXPECT_EQ(shown.rfind("Valor inválido.", 0), 0u) << shown;
  EXPECT_TRUE(stayedOpen);
}

// A dialog given a parent is the parent's to delete, as Qt does: whichever goes first, the dialog
// is deleted once, and the public object left without it refuses to be used.
TEST_F(DialogsApi, ADialogGivenAParentIsDeletedOnceWhicheverGoesFirst) {
  struct Held {
    std::shared_ptr<void> object;
    std::function<QDialog*()> widget;
    std::function<void()> use;
  };
  auto hold = [](auto object, auto use) -> Held {
    return {object, [object] { return object->Widget(); }, [object, use] { use(*object); }};
  };
  struct Case {
    const char* name;
    std::function<Held(QWidget*)> make;
  } cases[] = {
      {"error",
       [&](QWidget* p) { return hold(std::make_shared<pesagemabate::ErrorDialog>(session, p), [](auto& d) { d.ShownMessage(); }); }},
      {"statement",
       [&](QWidget* p) {
         return hold(std::make_shared<pesagemabate::StatementLookupDialog>(session, p), [](auto& d) { d.SetStatement(kPeople); });
       }},
      {"column",
       [&](QWidget* p) {
         return hold(std::make_shared<pesagemabate::ColumnLookupDialog>(session, p),
                     [](auto& d) { d.Open(kPeople, 1, 1, 1, pesagemabate::LookupStyle::Single); });
       }},
      {"sorted",
       [&](QWidget* p) {
         return hold(std::make_shared<pesagemabate::SortedLookupDialog>(session, p),
                     [](auto& d) { d.Open(kPeople, 1, 1, 1, pesagemabate::LookupStyle::Single); });
       }},
      {"multiple selection",
       [&](QWidget* p) {
         return hold(std::make_shared<pesagemabate::MultiSelectLookupDialog>(session, p), [](auto& d) { d.Open({.sql = kPeople}); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = std::make_unique<QWidget>();
    Held held = c.make(parent.get());
    ASSERT_NE(held.widget(), nullptr);
    EXPECT_EQ(held.widget()->parentWidget(), parent.get());
    parent.reset();
    EXPECT_EQ(held.widget(), nullptr) << "deleted with its parent";
    EXPECT_THROW(held.use(), pesagemabate::UsageError);
    held = {};

    QWidget stays;
    held = c.make(&stays);
    const QPointer<QDialog> widget = held.widget();
    held = {};
    EXPECT_TRUE(widget.isNull()) << "deleted with the public object";
    EXPECT_TRUE(stays.findChildren<QDialog*>().isEmpty());
  }
}

TEST_F(DialogsApi, AMovedFromSessionSaysSoOnUse) {
  pesagemabate::Session taken(std::move(session));
  EXPECT_THROW(session.Company(), pesagemabate::UsageError);
  EXPECT_THROW(session.Connected(), pesagemabate::UsageError);
  EXPECT_THROW(pesagemabate::StatementLookupDialog{session}, pesagemabate::UsageError);
  session = taken;
  EXPECT_TRUE(session.Connected());
}

TEST_F(DialogsApi, ErrorDialogShowsTheDatabaseWordingAndKeepsTheRawText) {
  pesagemabate::ErrorDialog dialog(session);
  const std::string raw = "ORA-20001: Lote encerrado.\nVerifique o lote.\nORA-06512: at line 1";
  struct Case {
    const char* name;
    std::function<void()> show;
  } cases[] = {
      {"text", [&] { dialog.Show(raw); }},
      {"exception", [&] { dialog.Show(std::make_exception_ptr(pesagemabate::Error(raw))); }},
  };
  for (const auto& c : cases) {
    std::string seen;
    auto w = testsupport::OnNextModal([&](QWidget* d) { seen = ReadAndClose(d); });
    c.show();
    ASSERT_TRUE(w->Done()) << c.name;
    EXPECT_EQ(seen, "Lote encerrado.\nVerifique o lote.") << c.name;
    EXPECT_EQ(dialog.ShownMessage(), seen) << c.name;
    EXPECT_EQ(dialog.TechnicalMessage(), raw) << c.name;
  }
}

}  // namespace
