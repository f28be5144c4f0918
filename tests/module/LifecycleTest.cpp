/*
 * Drives loading, session hand-over, station opening and release in process against the test
 * database, with a plain dialog as the station and message boxes recorded instead of shown. The
 * fixture loads the module before each test and releases it afterwards. Sync plays the host: it
 * writes session rows and hands over its connection inside one transaction. The freed counter
 * follows the station dialogs, so a test can tell hiding from freeing.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "HostSession.h"
#include "module/Lifecycle.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "session/SharedSession.h"
#include "support/Modal.h"
#include "support/PgTestDb.h"

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::PgTestDb::Instance().Truncate();
    ui::SetCurrent(&dialogs);
    module::Load();
    module::SetStationFactory([this] {
      auto* f = new QDialog();
      f->setWindowTitle("Pesagem Abate");
      // QObject emits destroyed from its destructor, so this counts real deletions and not mere
      // closes.
      QObject::connect(f, &QObject::destroyed, f, [this] { ++freed; });
      return f;
    });
  }
  void TearDown() override {
    // The host member is destroyed only after TearDown, so its connection is still open while the
    // module releases.
    module::Release();
    module::SetLocalClock({});
    ui::SetCurrent(nullptr);
  }
  void Sync(const std::vector<std::tuple<std::string, std::string, int>>& rows) {
    host.Exec("begin");
    host.WriteRows(rows);
    module::SyncDatabase(host.conn);
    host.Exec("commit");
  }
  // The local clock `offsetSeconds` away from the server's.
  void LocalClockOffset(int offsetSeconds) {
    // The query finds its connection by name, so Sync must run before this helper.
    db::Query q("Data_Base", "select localtimestamp(0) + make_interval(secs => :s) as agora");
    q.Bind("s", offsetSeconds).Open();
    const db::DateTime local = q.FieldByName("agora").AsDateTime();
    module::SetLocalClock([local] { return local; });
  }

  HostSession host;
  ui::RecordingDialogs dialogs;
  int freed = 0;
};

TEST_F(Lifecycle, LanguageComesFromTheSessionRows) {
  // Text that is not a number and a missing LANGUAGE row both give language 1.
  struct Case {
    const char* value;
    int language;
  } cases[] = {{"2", 2}, {"3", 3}, {"abc", 1}, {nullptr, 1}};
  for (const auto& c : cases) {
    std::vector<std::tuple<std::string, std::string, int>> rows{{"*BDE*USER NAME", "operador", 1}};
    if (c.value) rows.emplace_back("*BDE*LANGUAGE", c.value, 2);
    Sync(rows);
    EXPECT_EQ(module::Session()->Languages().ActiveLanguage(), c.language) << (c.value ? c.value : "(none)");
  }
}

TEST_F(Lifecycle, ParametersReplaceTheConnectionListAndSelectTheCompany) {
  Sync({{"*BDE*DEFAULT COMPANY", "4", 1}, {"*BDE*LANGUAGE", "1", 2}});
  auto& c = module::Session()->Database();
  // The row's name was in upper case: parameter names are found whatever their case.
  EXPECT_EQ(c.Param("default company").value_or(""), "4");
  db::Query q("data_base", "select orvex.pkg_orvex__get_empresa() as e from dual");
  q.Open();
  EXPECT_EQ(q.FieldByName("e").AsInteger(), 4);
  Sync({{"*BDE*DEFAULT COMPANY", "x", 1}});
  q.Open();
  EXPECT_EQ(q.FieldByName("e").AsInteger(), 1) << "not a number: company 1";
}

TEST_F(Lifecycle, FailedSessionReadKeepsThePreviousParameters) {
  Sync({{"*BDE*DEFAULT COMPANY", "4", 1}});
  host.Exec("reset role");  // the module switched the session to orvex_user, which owns no tables
  host.Exec("alter table orvex.orvex_session rename to orvex_session_x");
  EXPECT_THROW(module::SyncDatabase(host.conn), std::exception);
  // The table gets its name back at once, because the other tests use the same database.
  host.Exec("alter table orvex.orvex_session_x rename to orvex_session");
  EXPECT_EQ(module::Session()->Database().Param("DEFAULT COMPANY").value_or(""), "4");
}

TEST_F(Lifecycle, ServerClockCheckGuardsTheModalOpening) {
  Sync({});
  struct Case {
    int offsetSeconds;
    bool shown;
  } cases[] = {
      {-(3 * 3600 + 60), false},  // 3 h 1 min behind
      {3 * 3600, true},           // exactly 3 h ahead is accepted
      {-3 * 3600, true},
      {3 * 3600 + 1, false},
  };
  // The limit is 10800 seconds either way, inclusive: 10801 ahead and 10860 behind are refused.
  for (const auto& c : cases) {
    dialogs.Clear();
    freed = 0;
    LocalClockOffset(c.offsetSeconds);
    bool sawStation = false;
    // Must be armed before OpenStation(true), which blocks while the modal form is open. If no
    // form appears, the callback does not run and sawStation stays false.
    auto closed = testsupport::CloseNextModal([&](QWidget* w) { sawStation = w->windowTitle() == "Pesagem Abate"; }, 300);
    module::OpenStation(true);
    EXPECT_EQ(sawStation, c.shown) << c.offsetSeconds;
    EXPECT_EQ(dialogs.shown.size(), c.shown ? 0u : 1u) << c.offsetSeconds;
    if (!c.shown) {
      EXPECT_EQ(dialogs.shown[0].text, "Data/hora do servidor é muito diferente do computador local.");
      EXPECT_EQ(dialogs.shown[0].icon, ui::Icon::Warning);
    }
    EXPECT_EQ(freed, 1) << "the modal form is freed in both cases";
    EXPECT_EQ(module::CurrentStation(), nullptr);
  }
}

TEST_F(Lifecycle, ModelessOpeningSkipsTheClockCheck) {
  Sync({});
  // A whole day is far beyond what the modal opening accepts, so a check made here would show a
  // warning.
  LocalClockOffset(86400);
  module::OpenStation(false);
  ASSERT_NE(module::CurrentStation(), nullptr);
  EXPECT_TRUE(module::CurrentStation()->isVisible());
  EXPECT_TRUE(dialogs.shown.empty());
  module::CurrentStation()->close();  // closing only hides it
  EXPECT_EQ(freed, 0);
  module::Release();
  EXPECT_EQ(freed, 1);
  module::Release();
}

}  // namespace
