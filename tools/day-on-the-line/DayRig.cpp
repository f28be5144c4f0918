/*
 * Builds and drives the surroundings of a simulated day: a PostgreSQL cluster and child processes
 * that play the scales, the weight service and the label printer. The order of calls matters:
 * StartDatabase sets conninfo_, StartSimulators learns the ports, and Seed writes those ports into
 * the station's settings. StartSecondLine then copies rows that must already be there, and Go sets
 * the scales going. During the day other methods cause faults, by shell command, SQL or a line to
 * a simulator, while Query reads the results.
 */
#include "DayRig.h"

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <stdexcept>

namespace day {
namespace {

using namespace std::chrono_literals;

// Keeps a path or a connection string, which has blanks in it, one word for the shell.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

int PortOf(const std::string& line) { return std::stoi(line.substr(line.rfind(':') + 1)); }

}  // namespace

DayRig::DayRig(RigPaths paths) : paths_(std::move(paths)), cluster_(paths_.work + "/pgcluster") {
  QDir().mkpath(QString::fromStdString(paths_.work + "/labels"));
  // Labels and journal of an earlier run have to go, because LabelsPrinted counts the files in the
  // directory and the report reads the whole journal.
  QDir(QString::fromStdString(paths_.work + "/labels")).removeRecursively();
  QDir().mkpath(QString::fromStdString(paths_.work + "/labels"));
  QFile::remove(QString::fromStdString(JournalPath()));
}

DayRig::~DayRig() {
  scale_.reset();
  scale2_.reset();
  service_.reset();
  printer_.reset();
  try {
    // Run throws when the script fails, and an exception leaving a destructor would end the
    // program, so it is caught and printed.
    Run(paths_.source + "/scripts/pg-cluster.sh stop " + Quoted(cluster_));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pesagem-day: %s\n", e.what());
  }
}

// Returns the command's standard output without its trailing line ends and throws when the exit
// status is not 0. The lock lets one command run at a time, also when several threads use the rig.
// Error output is appended to rig.log.
std::string DayRig::Run(const std::string& command) const {
  std::lock_guard lock(commands_);
  FILE* p = popen((command + " 2>>" + Quoted(paths_.work + "/rig.log")).c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  if (pclose(p) != 0) throw std::runtime_error("failed: " + command + " (see " + paths_.work + "/rig.log)");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

void DayRig::StartDatabase() {
  const std::string script = paths_.source + "/scripts/pg-cluster.sh";
  conninfo_ = Run(script + " start " + Quoted(cluster_) + " --fast");
  // A database cannot be dropped from a session connected to it, so the same server is reached
  // through "postgres". The two -c options run as separate transactions, which DROP and CREATE
  // DATABASE need. FORCE ends sessions left on the old database.
  const std::string admin = conninfo_.substr(0, conninfo_.find(" dbname=")) + " dbname=postgres";
  Run("psql -X -q " + Quoted(admin) + " -c 'DROP DATABASE IF EXISTS orvex WITH (FORCE)' -c 'CREATE DATABASE orvex'");
  Run(paths_.source + "/db/migrate.sh " + Quoted(conninfo_) + " >/dev/null");
}

void DayRig::StartScale(std::unique_ptr<ChildProcess>& scale, const std::string& name, const std::string& script, int rate,
                        ChildProcess::LineHandler onLine, int& port) {
  const std::string file = paths_.work + "/" + name + ".script";
  QFile f(QString::fromStdString(file));
  if (!f.open(QIODevice::WriteOnly) || f.write(script.data(), static_cast<qint64>(script.size())) < 0)
    throw std::runtime_error("cannot write " + file);
  // Closing writes out the buffered script before the simulator opens the file.
  f.close();
  scale = std::make_unique<ChildProcess>(
      std::vector<std::string>{paths_.tools + "/scale-sim/scale-sim", "--tcp", "0", "--rate", std::to_string(rate), "--script-file", file,
                               "--loops", "1", "--control", "--hold", "--announce"},
      std::vector<std::string>{}, paths_.work + "/" + name + ".log", std::move(onLine));
  const auto listening = scale->WaitLine("listening on", 10s);
  if (!listening) throw std::runtime_error(name + " did not start");
  // Port 0 lets the system pick a free port, so the real one is known only from the line the
  // simulator announces.
  port = PortOf(*listening);
}

void DayRig::StartSimulators(const std::string& script, int rate, ChildProcess::LineHandler onScaleLine) {
  StartScale(scale_, "scale-sim", script, rate, std::move(onScaleLine), scalePort_);
  service_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{paths_.tools + "/ecotrace-sim/ecotrace-sim", "--port", "0", "--journal", JournalPath(), "--control"},
      std::vector<std::string>{"ECOTRACE_SIM_CNPJ=12345678000195", "ECOTRACE_SIM_EMAIL=balanca@frigodemo.com.br",
                               "ECOTRACE_SIM_PASSWORD=demo-ecotrace"},
      paths_.work + "/ecotrace-sim.log");
  const auto serviceLine = service_->WaitLine("listening on", 10s);
  printer_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{paths_.tools + "/printer-sink/printer-sink", "--port", "0", "--dir", paths_.work + "/labels", "--control"},
      std::vector<std::string>{}, paths_.work + "/printer-sink.log");
  const auto printerLine = printer_->WaitLine("listening on", 10s);
  if (!serviceLine || !printerLine) throw std::runtime_error("a simulator did not start");
  servicePort_ = PortOf(*serviceLine);
  printerPort_ = PortOf(*printerLine);
}

// Runs after StartSimulators, whose ports go into the second script. ON_ERROR_STOP makes psql
// return a failure at the first bad statement, which Run turns into an exception.
void DayRig::Seed(int animals) {
  Run("psql -X -q -v ON_ERROR_STOP=1 -v animais=" + std::to_string(animals) + " " + Quoted(conninfo_) + " -f " +
      Quoted(paths_.source + "/tools/day-on-the-line/day-seed.sql") + " >/dev/null");
  Run("psql -X -q -v ON_ERROR_STOP=1 -v porta_balanca=" + std::to_string(scalePort_) +
      " -v impressora=127.0.0.1:" + std::to_string(printerPort_) + " -v url_ecotrace=http://127.0.0.1:" + std::to_string(servicePort_) +
      " " + Quoted(conninfo_) + " -f " + Quoted(paths_.source + "/db/demo/estacao_demo.sql") + " >/dev/null");
}

void DayRig::StartSecondLine(const std::string& script, int rate, ChildProcess::LineHandler onLine, int animals, int firstSequence) {
  StartScale(scale2_, "scale-sim-2", script, rate, std::move(onLine), scale2Port_);
  // Copies of BALANCA01's rows with another name and scale port.
  const auto copy = [this](const std::string& table, const std::string& key, const std::string& changes) {
    // The row becomes JSON, the changes replace the members they name, and the result becomes a
    // row again. Columns not named are copied as they are, so a column added to the table needs no
    // change here.
    Exec("INSERT INTO orvex_pcp." + table + " SELECT (jsonb_populate_record(NULL::orvex_pcp." + table + ", to_jsonb(t) || '" + changes +
         "')).* FROM orvex_pcp." + table + " t WHERE " + key + " = 901");
  };
  copy("parametro_balanca", "id_parametro_balanca", R"({"id_parametro_balanca": 902, "estacao": "BALANCA02"})");
  copy("parametro_balanca_item", "id_parametro_balanca_item",
       R"({"id_parametro_balanca_item": 902, "id_parametro_balanca": 902, "ip_porta": )" + std::to_string(scale2Port_) + "}");
  const std::string n = std::to_string(animals), first = std::to_string(firstSequence);
  // Sent as one query string, so the statements take effect together or not at all. The animals
  // get the sequences after firstSequence: with 500 and 100 animals, 501 to 600, spaced 10 seconds
  // apart.
  Exec(R"(INSERT INTO orvex_pcp.linha_producao VALUES (2, 1, 'Abate Bovinos 2');
UPDATE orvex_pcp.parametro_balanca SET id_linha_producao = CASE estacao WHEN 'BALANCA02' THEN 2 ELSE 1 END;
INSERT INTO orvex_pec.ordem_compra_gado SELECT 900, 1, NULL, 1, 2;
INSERT INTO orvex_pec.lote_abate SELECT 900, to_char(current_date, 'yymmdd') || '-L2', 900, current_date, NULL, 900, 1, 0, 0;
INSERT INTO orvex_pec.lote_abate_curral (id_lote_abate, id_curral, quantidade) VALUES (900, 1, )" +
       n + R"();
INSERT INTO orvex_pec.registro_abate
  (id_registro_abate, id_lote_abate, data_abate, codigo_empresa, sequencia_abate, classificado, classificado_banda_b,
   data_classificacao, id_especie, id_tipificacao, id_qualidade, id_tipificacao_carcaca, id_idade, sexo, cracha)
SELECT )" +
       first + R"( + s, 900, current_date, 1, )" + first + R"( + s, 1, 1, current_date + time '05:00:05' + s * interval '10 seconds',
       1, 1, 1, 1, 1, 'M', lpad(()" +
       first + R"( + s)::text, 4, '0') || to_char(current_date, 'ddmmyy') || '02'
  FROM generate_series(1, )" +
       n + R"() s;
ANALYZE;)");
}

void DayRig::Go() {
  // The first scale must have been started; the second is optional.
  scale_->Send("go");
  if (scale2_) scale2_->Send("go");
}

void DayRig::CrashDatabase() { Run(paths_.source + "/scripts/pg-cluster.sh crash " + Quoted(cluster_)); }
// conninfo_ is not read again, so the cluster has to come back at the address it had before.
void DayRig::StartDatabaseAgain() { Run(paths_.source + "/scripts/pg-cluster.sh start " + Quoted(cluster_) + " --fast >/dev/null"); }

void DayRig::KillConnections() {
  // The query spares its own session; ending that one would make Exec throw.
  Exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'orvex' AND pid <> pg_backend_pid()");
}

void DayRig::DropScale(int ms) { scale_->Send("drop " + std::to_string(ms)); }
void DayRig::DropScaleWhenEmpty(int ms) { scale_->Send("drop-when-empty " + std::to_string(ms)); }
void DayRig::Service(const std::string& mode) {
  service_->Send(mode);
  // Returns once the output holds a line naming the mode, or after 5 seconds without an error.
  service_->WaitLine("ecotrace-sim: " + mode, 5s);
}
void DayRig::Printer(bool on) { printer_->Send(on ? "start" : "stop"); }

// Opens a connection for each call, so one lost to CrashDatabase or KillConnections does not
// affect the next. An SQL null comes back as an empty string, and a statement without a result set
// gives no rows.
Rows DayRig::Query(const std::string& sql) const {
  PGconn* c = PQconnectdb(conninfo_.c_str());
  Rows rows;
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK) {
      for (int i = 0; i < PQntuples(r); ++i) {
        rows.emplace_back();
        for (int j = 0; j < PQnfields(r); ++j) rows.back().emplace_back(PQgetvalue(r, i, j));
      }
    } else {
      error = PQresultErrorMessage(r);
    }
    PQclear(r);
  }
  PQfinish(c);
  // Thrown only now, so that the result and the connection are released on failure too.
  if (!error.empty()) throw std::runtime_error(error);
  return rows;
}

void DayRig::Exec(const std::string& sql) const { Query(sql); }

// to_regclass gives null for an unknown name where a plain reference would be an error; "t" is how
// PostgreSQL writes true.
bool DayRig::TableExists(const std::string& name) const { return Query("SELECT to_regclass('" + name + "') IS NOT NULL")[0][0] == "t"; }

int DayRig::LabelsPrinted() const {
  return static_cast<int>(QDir(QString::fromStdString(paths_.work + "/labels")).entryList({"job-*.prn"}, QDir::Files).size());
}

}  // namespace day
