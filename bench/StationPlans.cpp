// Plans of the weighing station's statements on the loaded history, with the parameters the
// station gave them: EXPLAIN (ANALYZE, BUFFERS) of the reads; plain EXPLAIN of the writes (they
// must not change the day). The three heaviest by measured time also get the generic plan the
// server may switch to after a prepared statement's fifth run. Every plan is checked for a
// sequential scan of the big tables.
#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "StationPlans.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "station/StationSql.h"
#include "station/StationStore.h"

namespace {

using Valores = std::function<db::Value(const std::string& parametro)>;

// A section of the report: what was explained, how, and the plan's lines. The generic plan of a
// statement is a second entry with ms at -1, which keeps it out of the timing list.
struct Plano {
  std::string nome, modo;
  double ms = -1;  // measured per open through db::Query; -1 when not measured
  std::vector<std::string> linhas;
};

// Reads an open EXPLAIN result, whose rows each hold one line of the plan in their single column.
std::vector<std::string> Linhas(db::Query& q) {
  std::vector<std::string> out;
  for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Field(0).AsString());
  return out;
}

// ANALYZE executes the statement, plain EXPLAIN only plans it, so analisa must stay false for
// writes. Binding follows the names found in the text, and values a statement does not mention are
// never asked for.
std::vector<std::string> Explica(db::Connection& c, const std::string& sql, const Valores& valor, bool analisa) {
  db::Query q(c, std::string(analisa ? "EXPLAIN (ANALYZE, BUFFERS) " : "EXPLAIN ") + sql);
  for (const auto& n : q.ParamNames()) q.Bind(n, valor(n));
  q.Open();
  return Linhas(q);
}

// The plan the server caches for all values, run with the station's values.
std::vector<std::string> ExplicaGenerico(db::Connection& c, const std::string& sql, const Valores& valor) {
  const db::ParsedSql p = db::ParseSql(sql);
  std::string args;
  // The literals must follow the order of p.names, because EXECUTE matches its arguments by
  // position. A value without parameter text is written as NULL without quotes, and a statement
  // without parameters gets no parentheses at all further down.
  for (const auto& n : p.names) {
    const auto texto = valor(n).ToParameterText();
    args += (args.empty() ? "" : ", ") + (texto ? db::QuoteLiteral(*texto) : std::string("NULL"));
  }
  // The name and the setting last as long as the session, not the call. This function runs up to
  // three times on one connection, so each pass has to remove both before the next PREPARE of the
  // same name.
  c.ExecuteSimple("PREPARE pa_plano_generico AS " + p.text);
  // Without this the server would plan the first executions for the actual values, and the generic
  // plan would not show.
  c.ExecuteSimple("SET plan_cache_mode = force_generic_plan");
  std::vector<std::string> linhas;
  try {
    db::Query q(c, "EXPLAIN (ANALYZE, BUFFERS) EXECUTE pa_plano_generico" + (args.empty() ? "" : "(" + args + ")"));
    q.Open();
    // Copied out while the query is open; the query object ends with this block, before the
    // DEALLOCATE below.
    linhas = Linhas(q);
  } catch (...) {
    // Same clean-up as on success, then the error goes on to the caller.
    c.ExecuteSimple("RESET plan_cache_mode; DEALLOCATE pa_plano_generico");
    throw;
  }
  c.ExecuteSimple("RESET plan_cache_mode; DEALLOCATE pa_plano_generico");
  return linhas;
}

std::vector<std::string> ScansSequenciais(const std::vector<std::string>& linhas) {
  // The names carry no schema, as EXPLAIN prints them without VERBOSE. The \b at the end stops a
  // longer table name from matching: carcaca_pesagem_log_balanca is not reported as
  // carcaca_pesagem. This list and the heading of the check in WritePlans have to change together.
  static const std::regex grande(R"(Seq Scan on (registro_abate|carcaca_pesagem|lote_abate|ordem_compra_gado)\b)");
  std::vector<std::string> out;
  for (const auto& l : linhas)
    if (std::regex_search(l, grande)) out.push_back(l);
  return out;
}

std::string Agora() {
  char buf[32];
  const std::time_t t = std::time(nullptr);
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", std::localtime(&t));
  return buf;
}

}  // namespace

namespace benchbase {

// Compares with SameName instead of looking the key up, so the spelling in the SQL need not equal
// the map's ordering key. An unknown parameter gives a default db::Value rather than an error.
db::Value Statement::Value(const std::string& parameter) const {
  for (const auto& [name, v] : values)
    if (db::SameName(name, parameter)) return v;
  return {};
}

// Builds the statement list with values from the loaded day: the store supplies the date, the next
// half in the queue and its lot header, and a query of its own supplies the last weighed carcass.
// Each statement receives the full set of values, and Explica picks the ones its text names.
// Nothing is explained here; that is left to WritePlans.
std::vector<Statement> CycleStatements(db::Connection& c, int company) {
  namespace sql = station::sql;
  station::StationStore store(c);
  const db::Date day = store.ServerDate();
  const station::Queue queue = store.LoadQueue(day, company);
  // With an empty queue a default QueuedHalf stands in, so the lot, species and header values
  // below then come from its defaults.
  const station::QueuedHalf next = queue.Next() ? *queue.Next() : station::QueuedHalf{};
  const station::LotHeader header = store.LoadLotHeader(next.lote);
  // The recording's and the reversal's own statements: on the animal and carcass last weighed today.
  db::Query animal(c,
                   "SELECT r.id_registro_abate, r.id_carcaca_pesagem, o.id_linha_producao FROM orvex_pec.registro_abate r"
                   " JOIN orvex_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate"
                   " JOIN orvex_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado"
                   " WHERE r.data_abate = :data AND r.id_carcaca_pesagem IS NOT NULL"
                   " ORDER BY GREATEST(r.data_pesagem_banda_a, r.data_pesagem_banda_b) DESC NULLS LAST LIMIT 1");
  // The inner joins leave out animals without a lot or a purchase order. GREATEST ignores nulls in
  // PostgreSQL, so an animal with a single half weighed is ranked by that half.
  animal.Bind("data", day).Open();
  const db::Value carcass = animal.FieldByName("id_carcaca_pesagem");
  // Keys follow the spelling used in the SQL texts. The carcass id appears under three names,
  // because the statements call the same value differently.
  const std::map<std::string, db::Value> values{{"data_abate", day},
                                                {"limite", station::kQueueRowsRead},
                                                {"codigo_empresa", company},
                                                {"id_lote_abate", next.lote},
                                                {"ID_LINHA_PRODUCAO", animal.FieldByName("id_linha_producao")},
                                                {"ID_CARCACA_PESAGEM", carcass},
                                                {"OLD_ID_CARCACA_PESAGEM", carcass},
                                                {"ID_REGISTRO_ABATE", animal.FieldByName("id_registro_abate")},
                                                {"PESO_TOTAL", 300.0},
                                                {"ID_ESPECIE_GADO", next.species},
                                                {"id_grupo_especie", next.speciesGroup},
                                                {"id_entidade", header.accessorEntity},
                                                {"p_id_carcaca_pesagem_log_balanca", 1},
                                                {"p_id_carcaca_pesagem", carcass},
                                                {"sequencial_conta_corrente", 1},
                                                {"token", "00000000-0000-4000-8000-000000000000"},
                                                {"tokens", "{00000000-0000-4000-8000-000000000000}"}};
  // Reads are executed when their plans are taken, so a statement that changes data must not be
  // put in this table.
  const std::pair<const char*, const std::string&> reads[] = {
      {"Queue", sql::Queue()},
      {"OpenLots", sql::OpenLots()},
      {"Weighed", sql::Weighed()},
      {"LotHeader", sql::LotHeader()},
      {"LotTotals", sql::LotTotals()},
      {"DayTotals", sql::DayTotals()},
      {"DayTotalsOfLot", sql::DayTotalsOfLot()},
      {"LotByTyping", sql::LotByTyping()},
      {"LotByClass", sql::LotByClass()},
      {"LotAverages", sql::LotAverages()},
      {"LotAveragesBySex", sql::LotAveragesBySex()},
      {"LotByNomenclature", sql::LotByNomenclature()},
      {"Carcass", sql::Carcass()},
      {"HalvesWeighedInLot", sql::HalvesWeighedInLot()},
      {"WeightClass", sql::WeightClass()},
      {"SpeciesGroupTare", sql::SpeciesGroupTare()},
      {"LastWeighings", sql::LastWeighings()},
      {"ActiveWeighingFactors", sql::ActiveWeighingFactors()},
      {"CarcassLinkOfDay", sql::CarcassLinkOfDay()},
      {"CurrentAccountOfCarcass", sql::CurrentAccountOfCarcass()},
      {"WeighingOfToken", sql::WeighingOfToken()},
      {"AnimalHalves", sql::AnimalHalves()},
      {"RecordedTokens", sql::RecordedTokens()},
  };
  // These are planned without being run, which leaves the day's records as they were.
  // NextCarcassId is in this group too, so its plan carries no run times.
  const std::pair<const char*, const std::string&> writes[] = {
      {"UpdateCarcass", sql::UpdateCarcass()},   {"LinkHalfB", sql::LinkHalfB()},
      {"InsertScaleLog", sql::InsertScaleLog()}, {"NextCarcassId", sql::NextCarcassId()},
      {"UnlinkHalfA", sql::UnlinkHalfA()},       {"ClearWeightOfHalfA", sql::ClearWeightOfHalfA()},
      {"DeleteCarcass", sql::DeleteCarcass()},   {"DeleteCurrentAccountEntry", sql::DeleteCurrentAccountEntry()},
  };
  // Reads come first. Names must be unique over both tables, since WritePlans finds a statement
  // again by name and takes the first match.
  std::vector<Statement> out;
  for (const auto& [name, text] : reads) out.push_back({name, text, true, values});
  for (const auto& [name, text] : writes) out.push_back({name, text, false, values});
  return out;
}

// Explains the reads, ranks them by ms, adds the generic plans of the first three, then the
// writes, and only then opens the file. An error from the server on the way therefore leaves an
// existing report as it was.
void WritePlans(db::Connection& c, const std::vector<Statement>& statements, const std::map<std::string, double>& ms,
                const std::string& arquivo) {
  std::vector<Plano> planos;
  // The returned function refers to the statement instead of copying it, so it must not outlive
  // the statements vector.
  auto valor = [](const Statement& s) { return [&s](const std::string& n) { return s.Value(n); }; };
  for (const auto& s : statements) {
    if (!s.read) continue;
    // ms is looked up by statement name; one without a measurement gets -1 and falls behind the
    // measured ones in the sort.
    const auto it = ms.find(s.name);
    planos.push_back({s.name, "EXPLAIN (ANALYZE, BUFFERS)", it == ms.end() ? -1 : it->second, Explica(c, s.sql, valor(s), true)});
  }
  std::sort(planos.begin(), planos.end(), [](const Plano& a, const Plano& b) { return a.ms > b.ms; });
  // The generic plan is executed with ANALYZE, so the candidates must be reads. That holds because
  // the writes are appended after this loop. With fewer than three measured reads, unmeasured ones
  // fill the remaining places.
  for (size_t i = 0; i < 3 && i < planos.size(); ++i) {
    // Dereferenced without an end check: the names in planos so far were all copied from this same
    // vector.
    const auto& s = *std::find_if(statements.begin(), statements.end(), [&](const Statement& x) { return planos[i].nome == x.name; });
    planos.push_back({planos[i].nome, "generic plan (plan_cache_mode = force_generic_plan), EXPLAIN (ANALYZE, BUFFERS)", -1,
                      ExplicaGenerico(c, s.sql, valor(s))});
  }
  for (const auto& s : statements)
    if (!s.read) planos.push_back({s.name, "EXPLAIN (write, not run)", -1, Explica(c, s.sql, valor(s), false)});
  // The count shows how large the table was when the plans were made, which matters in judging a
  // sequential scan.
  db::Query versao(c, "SELECT version() AS v, (SELECT count(*) FROM orvex_pec.registro_abate) AS animais");
  versao.Open();
  std::ofstream out(arquivo);
  out << "# Plans of the weighing station's statements, " << Agora() << ", " << versao.FieldByName("animais").AsString()
      << " animals in orvex_pec.registro_abate\n# " << versao.FieldByName("v").AsString() << "\n";
  out << "# Parameters: the ones the station bound in the benchmark run (day in progress, company 1).\n";
  out << "# Measured per open (bench_station BM_Instrucao), heaviest first:\n";
  // Appending left the sorted reads at the front, so this prints them heaviest first; generic
  // plans and writes drop out with their -1.
  for (const auto& p : planos)
    if (p.ms >= 0) out << "#   " << p.nome << ": " << p.ms << " ms\n";
  // Gathered from all sections, generic plans included, before any is written, so that the result
  // of the check can stand at the top of the report.
  std::vector<std::string> achados;
  for (const auto& p : planos)
    for (const auto& l : ScansSequenciais(p.linhas)) achados.push_back(p.nome + " (" + p.modo + "): " + l);
  out << "Seq Scan check (registro_abate, carcaca_pesagem, lote_abate, ordem_compra_gado): " << (achados.empty() ? "none" : "FOUND")
      << "\n";
  for (const auto& a : achados) out << "  " << a << "\n";
  for (const auto& p : planos) {
    out << "\n== " << p.nome << " — " << p.modo;
    if (p.ms >= 0) out << " — " << p.ms << " ms per open";
    out << "\n";
    for (const auto& l : p.linhas) out << l << "\n";
  }
}

}  // namespace benchbase
