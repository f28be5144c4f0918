/*
 * Gives each label test a freshly emptied database, a temporary folder and a printer that records
 * its jobs. A test stores a layout and, where needed, slaughter records, builds a request that
 * matches them, prints, and reads the outcome back from the sink, the port files, the recorded
 * messages or the record flags. The sink is shared by the whole suite and cleared before each
 * test, while the folder, connection and printer belong to a single test. Test data must go in
 * after SetUp, which empties the tables.
 */
#pragma once
// The label tests' fixture: the real database with layouts, stations and slaughter records, the
// printer-sink tool as the printer on a loopback TCP port, files as printer ports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "PrinterSink.h"
#include "labels/CarcassLabelPrinter.h"
#include "platform/db/Query.h"
#include "platform/files/WorkFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "support/PgTestDb.h"

namespace labelstest {

using testsupport::PgTestDb;

// The date shared by Request and the lot that Animals creates, so that a default request finds its
// records.
inline const db::Date kAbate{2026, 3, 2};

// A null formato or an absent tamanho is stored as an empty value, meaning no format and no width.
struct Campo {
  const char* tipo;  // "V" column, "U" Unicode column, "C" constant
  const char* conteudo;
  const char* formato = nullptr;
  std::optional<int> tamanho = std::nullopt;
  int elimina = 0;
};
// One line of a label. With fixo 1 the fields are fitted to their tamanho: "Boi gordo" at width 5
// prints as "Boi g".
struct Registro {
  int fixo;
  std::vector<Campo> campos;
};

class Labels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sink = new PrinterSink;
    // Counts every recorded use of a layout, one row per call.
    auto c = PgTestDb::Instance().Connect("setup");
    // The trigger fires whenever an update names data_utilizacao, even if the value stays the
    // same, so repeated uses on one day are all counted. The statements can run again on a
    // database that already has these objects.
    c->ExecuteSimple(R"(
      CREATE TABLE IF NOT EXISTS public.uso_layout (id integer);
      CREATE OR REPLACE FUNCTION public.conta_uso_layout() RETURNS trigger LANGUAGE plpgsql AS
        $$ BEGIN INSERT INTO public.uso_layout VALUES (NEW.id_layout_exp); RETURN NEW; END $$;
      CREATE OR REPLACE TRIGGER conta_uso AFTER UPDATE OF data_utilizacao ON orvex_ven.layout_exp
        FOR EACH ROW EXECUTE FUNCTION public.conta_uso_layout();)");
  }
  static void TearDownTestSuite() { delete sink; }

  void SetUp() override {
    ASSERT_TRUE(sink->Running());
    ASSERT_TRUE(tmp.isValid());
    // The sink outlives the test, so jobs left from the previous one would otherwise be counted
    // here.
    sink->Clear();
    // The shared temporary folder, where print files used to go, and the user's runtime folder.
    qputenv("TMPDIR", tmp.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/run"));
    // Lies inside tmp, like TMPDIR, so whatever is written there disappears with the test's
    // folder.
    qputenv("XDG_RUNTIME_DIR", (tmp.path() + "/run").toUtf8());
    qputenv("ClientName", "Balanca01");
    // No socket exists at this path, so spooler requests fail instead of reaching a real printer.
    qputenv("CUPS_SERVER", (tmp.path() + "/no-cups.sock").toUtf8());
    PgTestDb::Instance().Truncate();
    Exec("TRUNCATE public.uso_layout");
    // Sets the company on conn, the connection the printer also works on.
    Exec("SELECT orvex.pkg_orvex__set_empresa(1)");
    Exec("INSERT INTO orvex_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico'), (2, 'Outra')");
  }

  void Exec(const std::string& sql) { conn->ExecuteSimple(sql); }
  db::Value Scalar(const std::string& sql) {
    db::Query q(*conn, sql);
    q.Open();
    return q.Field(0);
  }
  std::string File(const std::string& name) const { return (tmp.path() + "/" + QString::fromStdString(name)).toStdString(); }
  static std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    // The marker keeps a file that was never written apart from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
  }
  static QString WorkFolder() { return QString::fromStdString(files::WorkFolder().string()); }
  static QStringList PrintFiles() { return QDir(WorkFolder()).entryList(QDir::Files); }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& s : dialogs.shown) out.push_back(s.text);
    return out;
  }

  void Layout(int id, const std::string& sql, int novo, const char* z203 = nullptr, const char* z300 = nullptr, const char* z600 = nullptr,
              int ativo = 1) {
    // Lines and fields go before the layout they belong to. Only one layout exists at a time, so a
    // second call within a test replaces the first.
    Exec("DELETE FROM orvex_ven.layout_exp_campo; DELETE FROM orvex_ven.layout_exp_registro; DELETE FROM orvex_ven.layout_exp");
    db::Query q(*conn,
                "INSERT INTO orvex_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, ativo, layout_etiqueta, "
                "layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES (:id, 'Etiqueta carcaça', :sql, :novo, :ativo, :z1, :z2, :z3)");
    q.Bind("id", id).Bind("sql", sql).Bind("novo", novo).Bind("ativo", ativo);
    q.Bind("z1", z203 ? db::Value(z203) : db::Value()).Bind("z2", z300 ? db::Value(z300) : db::Value());
    q.Bind("z3", z600 ? db::Value(z600) : db::Value()).ExecSQL();
  }
  // A column layout; the lines are stored in reverse so that only their ORDEM orders them.
  void ColumnLayout(int id, const std::string& sql, const std::vector<Registro>& registros, int ativo = 1) {
    Layout(id, sql, 0, nullptr, nullptr, nullptr, ativo);
    // Runs on across all lines because it is the key of the field rows, whereas ordem starts again
    // at 1 in each line.
    int campoId = 1;
    // The test comes before the decrement, so the unsigned index stops correctly: three lines give
    // r = 2, 1, 0.
    for (size_t r = registros.size(); r-- > 0;) {
      // Ids rise while the order falls. For layout 9 with three lines, the last line gets 901 and
      // ordem 3, the first 903 and ordem 1, so sorting by id would print them backwards.
      const int regId = id * 100 + static_cast<int>(registros.size() - r);
      db::Query reg(*conn, "INSERT INTO orvex_ven.layout_exp_registro VALUES (:id, :layout, :ordem, :fixo)");
      reg.Bind("id", regId).Bind("layout", id).Bind("ordem", static_cast<int>(r + 1)).Bind("fixo", registros[r].fixo).ExecSQL();
      int ordem = 1;
      for (const Campo& c : registros[r].campos) {
        db::Query q(*conn,
                    "INSERT INTO orvex_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato, "
                    "tamanho, conteudo, nome, elimina_espaco_vazio) VALUES (:id, :reg, :ordem, :tipo, :formato, :tamanho, :conteudo, "
                    "'campo', :elimina)");
        q.Bind("id", campoId++).Bind("reg", regId).Bind("ordem", ordem++).Bind("tipo", c.tipo).Bind("conteudo", c.conteudo);
        q.Bind("formato", c.formato ? db::Value(c.formato) : db::Value());
        q.Bind("tamanho", c.tamanho ? db::Value(*c.tamanho) : db::Value()).Bind("elimina", c.elimina).ExecSQL();
      }
    }
  }
  void Station(const char* resolucao) {
    Exec("DELETE FROM orvex_pcp.parametro_balanca");
    // A null resolution leaves the table empty, which stands for a station without settings.
    if (!resolucao) return;
    db::Query q(
        *conn, "INSERT INTO orvex_pcp.parametro_balanca (codigo_empresa, estacao, resolucao_impressora_zebra) VALUES (1, 'BALANCA01', :r)");
    q.Bind("r", resolucao).ExecSQL();
  }
  // Slaughter records: badge, date, company, printed flag.
  void Animals(const std::vector<std::tuple<int, const char*, db::Date, int, std::optional<int>>>& rows) {
    // Owner, purchase order and lot come first because the slaughter records hang on them. Their
    // ids are fixed at 1, so call this once per test.
    Exec("INSERT INTO orvex_ven.entidade VALUES (1, 'Produtor')");
    Exec("INSERT INTO orvex_pec.ordem_compra_gado (id_ordem_compra_gado, id_entidade_proprietario, codigo_empresa) VALUES (1, 1, 1)");
    Exec(
        "INSERT INTO orvex_pec.lote_abate (id_lote_abate, numero_lote, sequencia, data, id_ordem_compra_gado) VALUES (1, '77', 1, "
        "'2026-03-02', 1)");
    for (const auto& [id, badge, data, empresa, imprimiu] : rows) {
      db::Query q(*conn,
                  "INSERT INTO orvex_pec.registro_abate (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, "
                  "cracha, imprimiu) VALUES (:id, 1, :data, :empresa, :seq, :cracha, :imprimiu)");
      q.Bind("id", id).Bind("seq", id).Bind("data", data).Bind("empresa", empresa).Bind("cracha", badge);
      q.Bind("imprimiu", imprimiu ? db::Value(*imprimiu) : db::Value()).ExecSQL();
    }
  }
  // Joins printed flag, second-copy flag and second-copy user. Empty values leave only the
  // slashes: "//" is an untouched record, "1//" a printed one.
  std::string Flags(int id) {
    db::Query q(*conn, "SELECT imprimiu, segunda_via, usuario_segunda_via FROM orvex_pec.registro_abate WHERE id_registro_abate = :id");
    q.Bind("id", id).Open();
    return q.Field(0).AsString() + "/" + q.Field(1).AsString() + "/" + q.Field(2).AsString();
  }
  // The defaults fit a record with badge 0001A, company 1 and date kAbate. The box number ISENTO
  // makes the print file etiqueta_ISENTO.
  labels::LabelRequest Request(double layout, const std::string& porta) const {
    labels::LabelRequest e;
    e.layoutId = layout;
    e.printerPort = porta;
    e.boxNumber = "ISENTO";
    e.badge = "0001A";
    e.slaughterDate = kAbate;
    e.companyCode = 1;
    e.netWeight = 132.7;
    e.banda = 1;
    return e;
  }

  static inline PrinterSink* sink = nullptr;
  QTemporaryDir tmp;
  // No named connection anywhere: the printer works on the one it is given.
  std::unique_ptr<db::Connection> conn = PgTestDb::Instance().Connect("labels");
  ui::RecordingDialogs dialogs;
  // Declared last because it uses conn and dialogs: members are built in this order and destroyed
  // in reverse, so both outlive the printer.
  labels::CarcassLabelPrinter printer{*conn,
                                      [this](const std::string& text, ui::Icon icon) { dialogs.Message(text, icon, ui::Buttons::Ok, {}); }};
};

}  // namespace labelstest
