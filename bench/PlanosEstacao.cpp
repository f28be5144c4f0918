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

#include "PlanosEstacao.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "station/U_PesagemAbateNovo.h"
#include "station/U_PesagemAbateNovoSQL.h"

namespace {

using Valores = std::function<db::Value(const std::string& parametro)>;

// One section of the report. A statement can have two, its ordinary plan and its generic one; the
// generic one keeps ms at -1 so that the measured time is listed once.
struct Plano {
  std::string nome, modo;
  double ms = -1;  // measured per open through db::Query; -1 when not measured
  std::vector<std::string> linhas;
};

// EXPLAIN returns a single text column with one row per plan line, so field 0 of each row is the
// whole line. The query must already be open.
std::vector<std::string> Linhas(db::Query& q) {
  std::vector<std::string> out;
  for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Field(0).AsString());
  return out;
}

// With analisa the server really executes the statement, so it must be false for anything that
// writes. The parameter names come from the prefixed text itself, and valor is asked for each of
// them.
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
  // EXECUTE takes its arguments by position, so they are written as literals in the order of
  // p.names. A parameter without text becomes a bare NULL: the values 7 and null give '7', NULL.
  for (const auto& n : p.names) {
    const auto texto = valor(n).ToParameterText();
    args += (args.empty() ? "" : ", ") + (texto ? db::QuoteLiteral(*texto) : std::string("NULL"));
  }
  // The prepared name and the plan_cache_mode setting both belong to the session and outlive this
  // call. Left behind, the name would make the next PREPARE fail and the setting would force
  // generic plans on later prepared statements of the same connection.
  c.ExecuteSimple("PREPARE pa_plano_generico AS " + p.text);
  c.ExecuteSimple("SET plan_cache_mode = force_generic_plan");
  std::vector<std::string> linhas;
  try {
    // Declared inside the try block, so the query object is gone before the statement it executed
    // is deallocated, on success and on failure alike.
    db::Query q(c, "EXPLAIN (ANALYZE, BUFFERS) EXECUTE pa_plano_generico" + (args.empty() ? "" : "(" + args + ")"));
    q.Open();
    linhas = Linhas(q);
  } catch (...) {
    c.ExecuteSimple("RESET plan_cache_mode; DEALLOCATE pa_plano_generico");
    throw;
  }
  c.ExecuteSimple("RESET plan_cache_mode; DEALLOCATE pa_plano_generico");
  return linhas;
}

// Reads the values the station last bound, at the time of the call. It holds a reference, so the
// query must outlive the returned function.
Valores Da(const db::Query& q) {
  return [&q](const std::string& n) { return q.ParamValue(n); };
}

Valores De(std::map<std::string, db::Value> valores) {
  return [valores = std::move(valores)](const std::string& n) {
    // A linear search, because names are compared with SameName and not by the map's own ordering.
    // A name that is not in the map yields a default db::Value.
    for (const auto& [nome, v] : valores)
      if (db::SameName(nome, n)) return v;
    return db::Value();
  };
}

std::vector<std::string> ScansSequenciais(const std::vector<std::string>& linhas) {
  // Plans without VERBOSE print table names without the schema. The closing \b keeps longer names
  // out: carcaca_pesagem matches, carcaca_pesagem_log_balanca does not, since the underscore
  // counts as a word character. Parallel Seq Scan lines match too.
  static const std::regex grande(R"(Seq Scan on (registro_abate|carcaca_pesagem|lote_abate)\b)");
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

// Takes text and parameters from the station's own queries, so those must have been bound by a run
// before this call; the plans themselves run on c. The output file is opened after the last plan
// is in, so an error while explaining leaves an earlier report untouched.
void EscrevePlanos(TF_PesagemAbateNovo& e, db::Connection& c, const std::map<std::string, double>& ms, const std::string& arquivo) {
  namespace sql = station::sql;
  struct Leitura {
    const char* nome;
    const db::Query& q;
  };
  const Leitura leituras[] = {
      {"Q_ProxRegistroAbate", e.Q_ProxRegistroAbate},
      {"Q_LoteAbate", e.Q_LoteAbate},
      {"Q_GridPrincipal", e.Q_GridPrincipal},
      {"Q_Cabecalho", e.Q_Cabecalho},
      {"Q_TotalLote", e.Q_TotalLote},
      {"Q_TotalDia", e.Q_TotalDia},
      {"Q_Tipificacao", e.Q_Tipificacao},
      {"Q_Classificacao", e.Q_Classificacao},
      {"Q_Media", e.Q_Media},
      {"Q_MediaSexo", e.Q_MediaSexo},
      {"Q_Nomenclatura", e.Q_Nomenclatura},
      {"Q_GravaPesagem", e.Q_GravaPesagem},
      {"Q_TotalCarcaca", e.Q_TotalCarcaca},
      {"Q_ClassifPeso", e.Q_ClassifPeso},
      {"qryTaraGrupoEspecie", e.qryTaraGrupoEspecie},
      {"Q_UltimoPeso", e.Q_UltimoPeso},
  };
  std::vector<Plano> planos;
  for (const auto& l : leituras) {
    // A statement missing from ms gets -1 and so sorts behind the measured ones.
    const auto it = ms.find(l.nome);
    planos.push_back({l.nome, "EXPLAIN (ANALYZE, BUFFERS)", it == ms.end() ? -1 : it->second, Explica(c, l.q.SQL(), Da(l.q), true)});
  }
  // Sorted before anything else is appended: the loop below relies on the first three being the
  // heaviest, and the report's timing list on this order.
  std::sort(planos.begin(), planos.end(), [](const Plano& a, const Plano& b) { return a.ms > b.ms; });
  for (size_t i = 0; i < 3 && i < planos.size(); ++i) {
    // The result is used without an end check, since each name in planos was copied from leituras.
    // Names in that table must stay unique, or the wrong SQL would be explained.
    const auto& l = *std::find_if(std::begin(leituras), std::end(leituras), [&](const Leitura& x) { return planos[i].nome == x.nome; });
    planos.push_back({planos[i].nome, "generic plan (plan_cache_mode = force_generic_plan), EXPLAIN (ANALYZE, BUFFERS)", -1,
                      ExplicaGenerico(c, l.q.SQL(), Da(l.q))});
  }

  // The recording's and the reversal's own statements, on the animal and carcass last weighed today.
  db::Query animal(c,
                   "SELECT id_registro_abate, id_carcaca_pesagem FROM orvex_pec.registro_abate"
                   " WHERE data_abate = :data AND id_carcaca_pesagem IS NOT NULL"
                   " ORDER BY GREATEST(data_pesagem_banda_a, data_pesagem_banda_b) DESC NULLS LAST LIMIT 1");
  // PostgreSQL's GREATEST skips nulls, so an animal with one half weighed ranks by that half's
  // time.
  animal.Bind("data", e.vDataAbate).Open();
  const db::Value carcaca = animal.FieldByName("id_carcaca_pesagem");
  // One map serves all the statements below, each taking the names it uses. The carcass key stands
  // under several names with the same value, so it makes no difference which spelling De meets
  // first.
  const auto valores = De({{"ID_CARCACA_PESAGEM", carcaca},
                           {"OLD_ID_CARCACA_PESAGEM", carcaca},
                           {"id_carcaca_pesagem", carcaca},
                           {"ID_REGISTRO_ABATE", animal.FieldByName("id_registro_abate")},
                           {"DATA_ABATE", e.vDataAbate},
                           {"id_entidade", e.Q_Cabecalho.FieldByName("id_entidade_acessor")},
                           {"p_id_carcaca_pesagem_log_balanca", 1},
                           {"p_id_carcaca_pesagem", carcaca},
                           {"sequencial_conta_corrente", 1}});
  struct Escrita {
    const char* nome;
    const std::string& texto;
    bool analisa;
  };
  // The flag decides whether the statement is executed: the three lookups run, while the updates,
  // inserts and deletes are only planned. A new entry that changes data needs false here.
  const Escrita outras[] = {
      {"FatoresPesagem", sql::FatoresPesagem(), true},
      {"VerificaVinculoRegistro", sql::VerificaVinculoRegistro(), true},
      {"ContaCorrenteCarcaca", sql::ContaCorrenteCarcaca(), true},
      {"Q_GravaPesagemUpdate", sql::Q_GravaPesagemUpdate(), false},
      {"GravaDataPesagemBandaB", sql::GravaDataPesagemBandaB(), false},
      {"Q_LogBalanca", sql::Q_LogBalanca(), false},
      {"EstornaDataPesagemBandaA", sql::EstornaDataPesagemBandaA(), false},
      {"EstornaPesoBandaA", sql::EstornaPesoBandaA(), false},
      {"ExcluiCarcaca", sql::ExcluiCarcaca(), false},
      {"ExcluiContaCorrente", sql::ExcluiContaCorrente(), false},
  };
  for (const auto& o : outras)
    planos.push_back(
        {o.nome, o.analisa ? "EXPLAIN (ANALYZE, BUFFERS)" : "EXPLAIN (write, not run)", -1, Explica(c, o.texto, valores, o.analisa)});

  // The row count goes into the heading because the planner's choice between index and sequential
  // scan depends on table size.
  db::Query versao(c, "SELECT version() AS v, (SELECT count(*) FROM orvex_pec.registro_abate) AS animais");
  versao.Open();
  std::ofstream out(arquivo);
  out << "# Plans of the weighing station's statements, " << Agora() << ", " << versao.FieldByName("animais").AsString()
      << " animals in orvex_pec.registro_abate\n# " << versao.FieldByName("v").AsString() << "\n";
  out << "# Parameters: the ones the station bound in the benchmark run (day in progress, company 1).\n";
  out << "# Measured per open (bench_station BM_Instrucao), heaviest first:\n";
  for (const auto& p : planos)
    if (p.ms >= 0) out << "#   " << p.nome << ": " << p.ms << " ms\n";
  // Collected over all plans first, so the verdict stands above the plans. Each finding carries
  // the mode, which tells an ordinary plan from the generic one of the same statement.
  std::vector<std::string> achados;
  for (const auto& p : planos)
    for (const auto& l : ScansSequenciais(p.linhas)) achados.push_back(p.nome + " (" + p.modo + "): " + l);
  out << "Seq Scan check (registro_abate, carcaca_pesagem, lote_abate): " << (achados.empty() ? "none" : "FOUND") << "\n";
  for (const auto& a : achados) out << "  " << a << "\n";
  for (const auto& p : planos) {
    out << "\n== " << p.nome << " — " << p.modo;
    if (p.ms >= 0) out << " — " << p.ms << " ms per open";
    out << "\n";
    for (const auto& l : p.linhas) out << l << "\n";
  }
}
