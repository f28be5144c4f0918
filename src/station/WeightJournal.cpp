/*
 * Keeps the station's weights in a local SQLite file so that they outlast the program, with lists
 * in memory that mirror the rows still to be dealt with. A weight enters as GUARDADA, becomes
 * GRAVADA once committed, and its row is deleted when it is both confirmed and labelled; a refused
 * one stays as RECUSADA. Halves passed over have their own table. Methods write the file first and
 * the lists afterwards, so a write that throws leaves the lists as they were. Opening migrates the
 * schema and then loads the lists.
 */
#include "station/WeightJournal.h"

#include <QUuid>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/config/Settings.h"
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
      // Wrapped in an object so that FromJson can tell a decimal from ordinary text: the decimal
      // 12.50 is stored as {"decimal":"12.50"} and keeps its trailing zero.
      return nlohmann::json{{"decimal", v.AsString()}};
    default:
      // The remaining kinds are stored as text and come back from FromJson as strings.
      return v.AsString();
  }
}

// Reverses ToJson by looking at the JSON type. Integers must be tested before numbers in general,
// since is_number is true for both and an integer would otherwise return as a double.
db::Value FromJson(const nlohmann::json& j) {
  if (j.is_null()) return {};
  if (j.is_number_integer()) return db::Value(j.get<int64_t>());
  if (j.is_number()) return db::Value(j.get<double>());
  if (j.is_object()) return db::Value(db::Decimal{j.value("decimal", "0")});
  return db::Value(j.get<std::string>());
}

// Writes the part of a half that has no column of its own into one JSON text, stored in
// banda_fila. The keys are the file format: ReadHalf must use the same ones, and renaming a key
// would lose that value in journals already written.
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

// A key that is absent gives 0, an empty text or a null value, so a row written before a field was
// added can still be read. Text that is not valid JSON throws. Slaughter record, banda and
// sequence are not set here; ReadWeight takes them from their columns.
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

// A terminal's name comes from the environment: letters, digits and '-' reach the path as they
// are, every other byte as "_xx" (hex), so that "PC.1" and "PC_1" are two files.
std::string FileNamePart(const std::string& name) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (const char c : name) {
    // The character functions need a non-negative value, and bytes above 127 may be negative as
    // char; the shifts for the two hex digits rely on it too.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-') {
      out += c;
    } else {
      out += '_';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out.empty() ? "_" : out;
}

// The earlier per-user journals' file name part: not one to one, only to find them.
std::string EarlierFileNamePart(const std::string& name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "_" : out;
}

// Migrate compares this with the number stored in the file and writes it at the end. A change to
// the tables needs a higher number and a step in Migrate that carries the existing rows over.
constexpr int kSchemaVersion = 2;

// The row of a weight through its whole life. The order column gives the sequence in which weights
// are read back, the unique token identifies one weighing, and the last two columns say whether
// labels are still owed and whether the commit was confirmed.
constexpr const char* kWeightsTable = R"(CREATE TABLE pesagem (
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
    situacao TEXT NOT NULL DEFAULT 'GUARDADA' CHECK (situacao IN ('GUARDADA', 'GRAVADA', 'RECUSADA')),
    motivo TEXT,
    id_carcaca_pesagem INTEGER,
    etiquetas_devidas INTEGER NOT NULL DEFAULT 0,
    confirmada INTEGER NOT NULL DEFAULT 0))";

// The order is a contract: ReadWeight reads these eleven columns by position, Keep binds them in
// the same order, and Load puts its extra columns at positions 11 and 12. The migration also
// copies them by name from the first table.
constexpr const char* kWeightColumns =
    "token, id_registro_abate, banda, sequencia_abate, bruto, liquido, fator, tara, textos_balanca, tomado_em, banda_fila";

BoundWeight ReadWeight(const local::LocalStatement& q) {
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
  return w;
}

}  // namespace

std::string NewWeighingToken() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// The setting wins, then the environment variable, then the fixed folder. A variable that is set
// but empty counts as not given.
std::filesystem::path WeightJournal::Folder() {
  std::string folder = config::Settings::Instance().Value("station/journal_folder", "");
  if (folder.empty())
    if (const char* given = std::getenv("PESAGEM_ABATE_JOURNAL_FOLDER"); given && *given) folder = given;
  return files::SharedFolder(folder.empty() ? std::filesystem::path("/var/lib/pesagem-abate") : std::filesystem::path(folder));
}

// Company and terminal together name the file, so each pair has its own journal: company 3 on
// "PC.1" uses "pesagens-3-PC_2e1.sqlite".
std::filesystem::path WeightJournal::FileFor(int company, const std::string& terminal) {
  return Folder() / ("pesagens-" + std::to_string(company) + "-" + FileNamePart(terminal) + ".sqlite");
}

std::filesystem::path WeightJournal::EarlierFileFor(int company, const std::string& terminal) {
  return files::StateFolder() / ("pesagens-" + std::to_string(company) + "-" + EarlierFileNamePart(terminal) + ".sqlite");
}

// The try covers the opening of the file as well as the body, so a journal held elsewhere reaches
// the caller as JournalInUse. Migrate has to come before Load, which reads tables and columns that
// only the current schema has.
WeightJournal::WeightJournal(const std::filesystem::path& file) try : file_(file, {.shared = true, .exclusive = true}) {
  Migrate();
  Load();
} catch (const local::LocalInUse& e) {
  throw JournalInUse(e.what());
}

// Brings a new file or one of the first kind to the current schema, and leaves a file with the
// same or a higher version untouched. All steps run in one transaction, including the version
// number, so a failure part way leaves the file as it was and the next opening tries again.
void WeightJournal::Migrate() {
  const auto number = [this](const char* sql) {
    local::LocalStatement q = file_.Prepare(sql);  // finished before the schema changes
    return q.Step() ? q.Integer(0) : 0;
  };
  if (number("PRAGMA user_version") >= kSchemaVersion) return;
  const bool hasWeights = number("SELECT count(*) FROM sqlite_master WHERE name = 'pesagem'") > 0;
  file_.Execute("BEGIN IMMEDIATE");
  try {
    // The first kind of journal held kept and refused weights only: they come over as they were.
    if (hasWeights) file_.Execute("ALTER TABLE pesagem RENAME TO pesagem_v1");
    file_.Execute(kWeightsTable);
    if (hasWeights) {
      file_.Execute(std::string("INSERT INTO pesagem (ordem, ") + kWeightColumns + ", situacao, motivo) SELECT ordem, " + kWeightColumns +
                    ", situacao, motivo FROM pesagem_v1");
      file_.Execute("DROP TABLE pesagem_v1");
    }
    file_.Execute(R"(CREATE TABLE banda_posta_de_lado (
      id_registro_abate INTEGER NOT NULL,
      banda TEXT NOT NULL,
      sequencia_abate INTEGER NOT NULL,
      data TEXT NOT NULL,
      motivo TEXT NOT NULL,
      PRIMARY KEY (id_registro_abate, banda)))");
    file_.Execute("CREATE TABLE identidade (chave TEXT PRIMARY KEY, valor TEXT NOT NULL)");
    file_.Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    file_.Execute("COMMIT");
  } catch (...) {
    file_.Execute("ROLLBACK");
    throw;
  }
}

// Ties the journal to one database. A journal without a recorded name takes the given one, and the
// same name changes nothing. For another name it throws while weights are still kept, before
// anything is written; otherwise it sets the old state aside and records the new name.
void WeightJournal::CheckDatabase(const std::string& database) {
  local::LocalStatement q = file_.Prepare("SELECT valor FROM identidade WHERE chave = 'banco'");
  if (q.Step()) {
    const std::string recorded = q.Text(0);
    if (recorded == database) return;
    // Weights not yet recorded belong to the other database: never replayed here.
    if (!kept_.empty())
      throw JournalOfAnotherDatabase("journal " + File().string() + " holds weights of database " + recorded + ", not " + database);
    // What was recorded there can be checked only there, and the halves passed over there are
    // not this database's: they are set aside, and the journal follows the station here.
    file_.Prepare("UPDATE pesagem SET situacao = 'RECUSADA', motivo = ? WHERE situacao = 'GRAVADA'")
        .Bind(1, "recorded in database " + recorded + "; the station moved to " + database + " before checking it")
        .Run();
    file_.Execute("DELETE FROM banda_posta_de_lado");
    // The updates above went to the file only, so the lists are read again to drop the rows set
    // aside.
    Load();
  }
  file_.Prepare("INSERT OR REPLACE INTO identidade (chave, valor) VALUES ('banco', ?)").Bind(1, database).Run();
}

// Rebuilds the three lists from the file, discarding what they held. Refused rows are not loaded;
// SetAsideCount counts them in the file. Kept and committed weights come back in the order they
// were taken in.
void WeightJournal::Load() {
  kept_.clear();
  committed_.clear();
  halvesSetAside_.clear();
  local::LocalStatement kept =
      file_.Prepare(std::string("SELECT ") + kWeightColumns + " FROM pesagem WHERE situacao = 'GUARDADA' ORDER BY ordem");
  while (kept.Step()) kept_.push_back(ReadWeight(kept));
  local::LocalStatement committed =
      file_.Prepare(std::string("SELECT ") + kWeightColumns +
                    ", id_carcaca_pesagem, etiquetas_devidas FROM pesagem WHERE situacao = 'GRAVADA' ORDER BY ordem");
  while (committed.Step()) committed_.push_back({ReadWeight(committed), committed.Integer(11), committed.Integer(12) != 0});
  local::LocalStatement halves =
      file_.Prepare("SELECT id_registro_abate, banda, sequencia_abate FROM banda_posta_de_lado ORDER BY sequencia_abate, banda");
  while (halves.Step()) halvesSetAside_.push_back({{halves.Integer(0), halves.Text(1)}, halves.Integer(2)});
}

// Stores a new weight as GUARDADA, the default of the column. The list grows only after the
// insert, so a weight whose insert throws is not held in memory as if it were kept.
void WeightJournal::Keep(const BoundWeight& w) {
  file_.Prepare(std::string("INSERT INTO pesagem (") + kWeightColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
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

// Moves a weight from kept to committed, with the carcass id it received and its labels marked as
// owed. The row is updated by token even if the list has no such weight; in that case the lists
// stay as they are.
void WeightJournal::Committed(const std::string& token, int64_t carcaca) {
  // Its scale texts went with the commit: the file keeps no more than the check needs.
  file_
      .Prepare(
          "UPDATE pesagem SET situacao = 'GRAVADA', id_carcaca_pesagem = ?, etiquetas_devidas = 1, textos_balanca = '' WHERE token = ?")
      .Bind(1, carcaca)
      .Bind(2, token)
      .Run();
  const auto at = std::ranges::find(kept_, token, &BoundWeight::token);
  if (at == kept_.end()) return;
  // The weight is moved out before its emptied entry is erased, since erasing makes the iterator
  // invalid.
  BoundWeight weight = std::move(*at);
  weight.scaleLog.clear();
  kept_.erase(at);
  committed_.push_back({std::move(weight), carcaca, true});
}

// Marks the labels as printed. If the commit was confirmed earlier, nothing more is owed and the
// row goes; if not, the row waits for Confirmed, which then deletes it. Whichever of the two comes
// last removes the row.
void WeightJournal::Labelled(const std::string& token) {
  file_.Prepare("UPDATE pesagem SET etiquetas_devidas = 0 WHERE token = ?").Bind(1, token).Run();
  file_.Prepare("DELETE FROM pesagem WHERE token = ? AND confirmada = 1").Bind(1, token).Run();
  for (auto it = committed_.begin(); it != committed_.end(); ++it) {
    if (it->weight.token != token) continue;
    it->labelsOwed = false;
    break;
  }
}

// Marks the given weights as confirmed in one transaction, so either all of them are marked or
// none. Rows without labels owed are deleted at once. An empty list returns before a transaction
// is opened.
void WeightJournal::Confirmed(const std::vector<std::string>& tokens) {
  if (tokens.empty()) return;
  file_.Execute("BEGIN IMMEDIATE");
  try {
    for (const std::string& token : tokens) {
      // Only committed rows are touched, so a token that is still kept or was refused passes
      // through without effect.
      file_.Prepare("UPDATE pesagem SET confirmada = 1 WHERE token = ? AND situacao = 'GRAVADA'").Bind(1, token).Run();
      file_.Prepare("DELETE FROM pesagem WHERE token = ? AND situacao = 'GRAVADA' AND etiquetas_devidas = 0").Bind(1, token).Run();
    }
    file_.Execute("COMMIT");
  } catch (...) {
    file_.Execute("ROLLBACK");
    throw;
  }
  // Those whose labels are owed stay for their labels only.
  std::erase_if(committed_, [&tokens](const CommittedWeight& c) { return std::ranges::find(tokens, c.weight.token) != tokens.end(); });
}

// Keeps the row with its reason and drops the weight from the lists, so it is no longer offered
// for recording but can still be counted.
void WeightJournal::SetAside(const std::string& token, const std::string& reason) {
  file_.Prepare("UPDATE pesagem SET situacao = 'RECUSADA', motivo = ? WHERE token = ?").Bind(1, reason).Bind(2, token).Run();
  Forget(token);
}

size_t WeightJournal::SetAsideCount() {
  local::LocalStatement q = file_.Prepare("SELECT count(*) FROM pesagem WHERE situacao = 'RECUSADA'");
  return q.Step() ? static_cast<size_t>(q.Integer(0)) : 0;
}

// Records halves passed over, all or none, with the day and the reason. A half already in the
// table gets its row replaced, so the new day and reason count, while the list keeps its single
// entry.
void WeightJournal::SetAsideHalves(const std::vector<SetAsideHalf>& halves, const std::string& day, const std::string& reason) {
  file_.Execute("BEGIN IMMEDIATE");
  try {
    for (const SetAsideHalf& h : halves)
      file_
          .Prepare(
              "INSERT OR REPLACE INTO banda_posta_de_lado (id_registro_abate, banda, sequencia_abate, data, motivo) VALUES (?, ?, ?, ?, ?)")
          .Bind(1, h.half.slaughterRecord)
          .Bind(2, h.half.banda)
          .Bind(3, h.slaughterSequence)
          .Bind(4, day)
          .Bind(5, reason)
          .Run();
    file_.Execute("COMMIT");
  } catch (...) {
    file_.Execute("ROLLBACK");
    throw;
  }
  for (const SetAsideHalf& h : halves)
    if (std::ranges::none_of(halvesSetAside_, [&h](const SetAsideHalf& s) { return s.half == h.half; })) halvesSetAside_.push_back(h);
}

// Undoes SetAsideHalves for one half, in the file and in the list; a half that was not set aside
// changes nothing.
void WeightJournal::TakeBackHalf(const HalfKey& half) {
  file_.Prepare("DELETE FROM banda_posta_de_lado WHERE id_registro_abate = ? AND banda = ?")
      .Bind(1, half.slaughterRecord)
      .Bind(2, half.banda)
      .Run();
  std::erase_if(halvesSetAside_, [&half](const SetAsideHalf& s) { return s.half == half; });
}

// The day is compared as text, so it must be written in the same form that was given to
// SetAsideHalves. The entries in memory do not carry a day, hence the reload to find out which
// remain.
void WeightJournal::ForgetHalvesOfOtherDays(const std::string& day) {
  file_.Prepare("DELETE FROM banda_posta_de_lado WHERE data <> ?").Bind(1, day).Run();
  Load();
}

// Brings the kept weights of an earlier journal into this one and then renames that file, so the
// next start does not find it again. A missing file gives 0. The result counts the weights found
// there, including those already kept here.
size_t WeightJournal::TakeOver(const std::filesystem::path& earlier) {
  std::error_code ec;
  if (!std::filesystem::exists(earlier, ec)) return 0;
  std::vector<BoundWeight> weights;
  {
    // The inner block closes the earlier database before its file is renamed below.
    local::LocalDatabase old(earlier);
    local::LocalStatement q =
        old.Prepare(std::string("SELECT ") + kWeightColumns + " FROM pesagem WHERE situacao = 'GUARDADA' ORDER BY ordem");
    while (q.Step()) weights.push_back(ReadWeight(q));
  }
  // Tokens already kept are skipped, so a run that stopped between the copying and the renaming
  // can be repeated without storing those weights twice.
  for (const BoundWeight& w : weights)
    if (std::ranges::none_of(kept_, [&w](const BoundWeight& k) { return k.token == w.token; })) Keep(w);
  // Kept aside, not deleted: its refused weights and its history stay readable.
  std::filesystem::rename(earlier, earlier.string() + ".levada", ec);
  if (ec) throw local::LocalError("cannot move " + earlier.string() + " aside: " + ec.message());
  return weights.size();
}

// Changes the lists only; the row in the file is the caller's concern. A token found in neither
// list is ignored.
void WeightJournal::Forget(const std::string& token) {
  std::erase_if(kept_, [&token](const BoundWeight& w) { return w.token == token; });
  std::erase_if(committed_, [&token](const CommittedWeight& c) { return c.weight.token == token; });
}

}  // namespace station
