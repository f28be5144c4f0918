#include "station/WeightJournal.h"

#include <QUuid>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/files/WorkFolder.h"

namespace station {

namespace {

// A queue value as the journal keeps it: its kind survives (an exact decimal stays text).
nlohmann::json ToJson(const db::Value& v) {
  switch (v.kind()) {
    case db::Value::Kind::Null:
      return nullptr;
    case db::Value::Kind::Integer:
      return v.AsInteger();
    case db::Value::Kind::Float:
      return v.AsFloat();
    case db::Value::Kind::Decimal:
      return nlohmann::json{{"decimal", v.AsString()}};
    default:
      return v.AsString();
  }
}

db::Value FromJson(const nlohmann::json& j) {
  if (j.is_null()) return {};
  if (j.is_number_integer()) return db::Value(j.get<int64_t>());
  if (j.is_number()) return db::Value(j.get<double>());
  if (j.is_object()) return db::Value(db::Decimal{j.value("decimal", "0")});
  return db::Value(j.get<std::string>());
}

std::string HalfText(const QueuedHalf& h) {
  const nlohmann::json j{{"lote", h.lote},
                         {"carcaca", h.carcaca},
                         {"especie", ToJson(h.species)},
                         {"idade", ToJson(h.age)},
                         {"tipificacao_carcaca", ToJson(h.carcassTyping)},
                         {"endereco_almoxarifado", ToJson(h.storeAddress)},
                         {"qualidade", ToJson(h.quality)},
                         {"tipificacao_gado", ToJson(h.cattleTyping)},
                         {"grupo_especie", ToJson(h.speciesGroup)},
                         {"sexo", h.sex},
                         {"cracha", h.badge},
                         {"peso_minimo", h.minimumWeight}};
  return j.dump();
}

void ReadHalf(const std::string& text, QueuedHalf& h) {
  const nlohmann::json j = nlohmann::json::parse(text);
  h.lote = j.value("lote", int64_t{0});
  h.carcaca = j.value("carcaca", int64_t{0});
  h.species = FromJson(j.value("especie", nlohmann::json()));
  h.age = FromJson(j.value("idade", nlohmann::json()));
  h.carcassTyping = FromJson(j.value("tipificacao_carcaca", nlohmann::json()));
  h.storeAddress = FromJson(j.value("endereco_almoxarifado", nlohmann::json()));
  h.quality = FromJson(j.value("qualidade", nlohmann::json()));
  h.cattleTyping = FromJson(j.value("tipificacao_gado", nlohmann::json()));
  h.speciesGroup = FromJson(j.value("grupo_especie", nlohmann::json()));
  h.sex = j.value("sexo", "");
  h.badge = j.value("cracha", "");
  h.minimumWeight = j.value("peso_minimo", 0.0);
}

// A terminal's name comes from the environment: only letters, digits, '-' and '_' reach the path.
std::string FileNamePart(const std::string& name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "_" : out;
}

}  // namespace

std::string NewWeighingToken() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

std::filesystem::path WeightJournal::FileFor(int company, const std::string& terminal) {
  return files::StateFolder() / ("pesagens-" + std::to_string(company) + "-" + FileNamePart(terminal) + ".sqlite");
}

WeightJournal::WeightJournal(const std::filesystem::path& file) : file_(file) {
  file_.Execute(R"(CREATE TABLE IF NOT EXISTS pesagem (
    ordem INTEGER PRIMARY KEY AUTOINCREMENT,
    token TEXT NOT NULL UNIQUE,
    id_registro_abate INTEGER NOT NULL,
    banda TEXT NOT NULL,
    sequencia_abate INTEGER NOT NULL,
    bruto REAL NOT NULL,
    liquido REAL NOT NULL,
    fator REAL NOT NULL,
    tara REAL NOT NULL,
    textos_balanca TEXT NOT NULL,
    tomado_em INTEGER NOT NULL,
    banda_fila TEXT NOT NULL,
    situacao TEXT NOT NULL DEFAULT 'GUARDADA' CHECK (situacao IN ('GUARDADA', 'RECUSADA')),
    motivo TEXT))");
  Load();
}

void WeightJournal::Load() {
  kept_.clear();
  local::LocalStatement q = file_.Prepare(
      "SELECT token, id_registro_abate, banda, sequencia_abate, bruto, liquido, fator, tara, textos_balanca, tomado_em, banda_fila"
      " FROM pesagem WHERE situacao = 'GUARDADA' ORDER BY ordem");
  while (q.Step()) {
    BoundWeight w;
    w.token = q.Text(0);
    w.half.slaughterRecord = q.Integer(1);
    w.half.banda = q.Text(2);
    w.half.slaughterSequence = q.Integer(3);
    w.gross = q.Real(4);
    w.weight = q.Real(5);
    w.factor = q.Real(6);
    w.tara = q.Real(7);
    w.scaleLog = q.Text(8);
    w.takenAtMs = q.Integer(9);
    ReadHalf(q.Text(10), w.half);
    kept_.push_back(std::move(w));
  }
}

void WeightJournal::Keep(const BoundWeight& w) {
  file_
      .Prepare(
          "INSERT INTO pesagem (token, id_registro_abate, banda, sequencia_abate, bruto, liquido, fator, tara, textos_balanca, tomado_em,"
          " banda_fila) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .Bind(1, w.token)
      .Bind(2, w.half.slaughterRecord)
      .Bind(3, w.half.banda)
      .Bind(4, w.half.slaughterSequence)
      .Bind(5, w.gross)
      .Bind(6, w.weight)
      .Bind(7, w.factor)
      .Bind(8, w.tara)
      .Bind(9, w.scaleLog)
      .Bind(10, w.takenAtMs)
      .Bind(11, HalfText(w.half))
      .Run();
  kept_.push_back(w);
}

void WeightJournal::Recorded(const std::string& token) {
  file_.Prepare("DELETE FROM pesagem WHERE token = ?").Bind(1, token).Run();
  Forget(token);
}

void WeightJournal::SetAside(const std::string& token, const std::string& reason) {
  file_.Prepare("UPDATE pesagem SET situacao = 'RECUSADA', motivo = ? WHERE token = ?").Bind(1, reason).Bind(2, token).Run();
  Forget(token);
}

size_t WeightJournal::SetAsideCount() {
  local::LocalStatement q = file_.Prepare("SELECT count(*) FROM pesagem WHERE situacao = 'RECUSADA'");
  return q.Step() ? static_cast<size_t>(q.Integer(0)) : 0;
}

void WeightJournal::Forget(const std::string& token) {
  std::erase_if(kept_, [&token](const BoundWeight& w) { return w.token == token; });
}

}  // namespace station
