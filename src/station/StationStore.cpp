/*
 * Reads what the weighing station shows and decides with, and writes its recordings and reversals,
 * through the one connection `db_`. The helpers at the top build bound queries and turn rows into
 * structs; single loads and batched loads share them, so a refresh reads rows just as a separate
 * load does. A batched load adds its statements, runs them in one round trip, then checks a
 * statement by its position before reading its query. RecordHalf and ReverseHalf each write inside
 * a transaction; LoadHalfState, MissingTokens and HalfStillWeighed find out afterwards what was
 * really stored when the outcome is in doubt.
 */
#include "station/StationStore.h"

#include <array>
#include <set>
#include <utility>

#include "peripherals/PeripheralParameters.h"
#include "platform/Log.h"
#include "platform/db/Batch.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Text.h"
#include "station/StationSql.h"

namespace station {

namespace {

// A flag column of the company's parameters (never null there): set when 1.
bool IsOne(const db::Row& row, const char* column) { return row.Get<int>(column) == 1; }

// The traceability service's lot: purchase order "-" lot sequence.
std::string ServiceLot(const db::Row& row, const char* ordemCompra, const char* sequencia) {
  // Purchase order 1234 and sequence 2 give "1234-2". Open lots and the last weighing both build
  // their lot text here, so the two can be compared.
  return std::to_string(row.Get<int64_t>(ordemCompra)) + "-" + std::to_string(row.Get<int64_t>(sequencia));
}

// Needs a query that has already run. The halves keep the order of the rows, so halves[i]
// describes row i of `table`, and the first one is the next to weigh. The caller's query is moved
// from on return.
Queue QueueFrom(db::Query& q) {
  Queue queue;
  const db::RowSet rows = db::RowSet::View(q);
  queue.halves.reserve(rows.Size());
  for (const db::Row& row : rows) {
    QueuedHalf h;
    h.slaughterRecord = row.Get<int64_t>("id_registro_abate");
    h.lote = row.Get<int64_t>("id_lote_abate");
    h.slaughterSequence = row.Get<int64_t>("sequencia_abate");
    h.banda = row.Get<std::string>("banda");
    h.carcaca = row.Optional<int64_t>("id_carcaca_pesagem").value_or(0);  // none before the animal's first half
    // These ids are copied as raw values, without a typed read, so a null needs no default here.
    h.species = row.Field("id_especie_gado");
    h.age = row.Field("id_idade");
    h.carcassTyping = row.Field("id_tipificacao_carcaca");
    h.storeAddress = row.Field("id_endereco_almoxarifado");
    h.quality = row.Field("id_qualidade_carcaca");
    h.cattleTyping = row.Field("id_tipificacao_gado");
    h.speciesGroup = row.Field("id_grupo_especie");
    // An animal may come without its sex or badge: the station shows and prints nothing for them.
    h.sex = row.Optional<std::string>("sexo").value_or("");
    h.badge = row.Optional<std::string>("cracha").value_or("");
    h.owner = row.Optional<std::string>("pecuarista").value_or("");
    h.typing = row.Optional<std::string>("descricao_destino").value_or("");
    h.minimumWeight = row.Get<double>("peso_minimo");
    queue.halves.push_back(std::move(h));
  }
  // The rows are a view over the query, so it changes hands only after the loop has finished with
  // them.
  queue.table = std::move(q);
  return queue;
}

// Same pattern as QueueFrom: typed fields taken row by row, then the query itself becomes the
// table, with rows[i] matching its row i.
WeighedHalves WeighedFrom(db::Query& q) {
  WeighedHalves w;
  const db::RowSet rows = db::RowSet::View(q);
  w.rows.reserve(rows.Size());
  for (const db::Row& row : rows)
    w.rows.push_back({row.Field("ID_LOTE_ABATE"), row.Field("id_grupo_especie"), row.Get<double>("PESO_MINIMO")});
  w.table = std::move(q);
  return w;
}

// Takes the rows out of the query, as no table is kept: a lot is reduced to its id and its service
// lot text.
std::vector<OpenLot> OpenLotsFrom(db::Query& q) {
  std::vector<OpenLot> lots;
  for (const db::Row& row : q.TakeRows())
    lots.push_back({row.Get<int64_t>("ID_LOTE_ABATE"), ServiceLot(row, "ID_ORDEM_COMPRA_GADO", "SEQUENCIA")});
  return lots;
}

LotHeader HeaderFrom(db::Query& q) {
  LotHeader h;
  // 0: the lot is not found, or its purchase order names no agent.
  if (const std::optional<db::Row> row = db::RowSet::View(q).First()) {
    h.accessorEntity = row->Optional<int64_t>("id_entidade_acessor").value_or(0);
    h.animalsBegun = row->Optional<int64_t>("quantidade_pesadas").value_or(0);
    h.animals = row->Optional<int64_t>("quantidade_animais").value_or(0);
  }
  // Handed over even when there was no row, so the caller gets the empty table along with the
  // zeros.
  h.table = std::move(q);
  return h;
}

// Reads the row by the result labels of the carcass statement, which differ from the parameter
// names RecordHalf writes with: half A's place is read as "Número Carcaça1" and written as
// CARCACA1, its weight read as "Peso" and written as PESO1. A field added here needs its pair in
// RecordHalf's column list, or an update will not carry it.
CarcassRow CarcassFrom(const db::Row& row) {
  auto f = [&row](const char* column) -> const db::Value& { return row.Field(column); };
  CarcassRow r;
  r.id = row.Get<int64_t>("ID_CARCACA_PESAGEM");
  r.lotPlaceA = f("Número Carcaça1");
  r.lotPlaceB = f("Número Carcaça2");
  r.weightA = f("Peso");
  r.weightB = f("PESO2");
  // The SEQUENCIA columns hold the factor of each half, and RecordHalf writes them back under the
  // same names.
  r.factorA = f("SEQUENCIA1");
  r.factorB = f("SEQUENCIA2");
  r.classification = f("ID_CLASSIFICACAO_PESAGEM");
  r.quality = f("ID_QUALIDADE_CARCACA");
  r.cattleTyping = f("ID_TIPIFICACAO_GADO");
  r.carcassTyping = f("ID_TIPIFICACAO_CARCACA");
  r.lote = f("ID_LOTE_ABATE");
  r.species = f("ID_ESPECIE_GADO");
  r.printed = f("IMPRESSO");
  r.storeCode = f("CODIGO_ALMOXARIFADO");
  r.storeAddress = f("ID_ENDERECO_ALMOXARIFADO");
  r.tara = f("TARA");
  r.terminalName = f("NOME_TERMINAL");
  r.discountPercent = f("PERCENTUAL_DESCONTO_PESO");
  r.breed = f("ID_RACA");
  r.age = f("ID_IDADE");
  r.slaughterDestination = f("ID_DESTINO_ABATE");
  r.slaughterOccurrence = f("ID_OCORRENCIA_ABATE");
  r.storeAddressB = f("ID_ENDERECO_ALMOXARIFADO_B");
  r.qualityB = f("ID_QUALIDADE_CARCACA_B");
  r.cattleTypingB = f("ID_TIPIFICACAO_GADO_B");
  r.difWeighingPlace = f("LOCAL_PESAGEM_DIF");
  r.total = row.Get<double>("Total");
  return r;
}

// A lot's summary statements, sent in a batch and read back in the order the screen fills them.
class LotSummaryReads {
 public:
  // The batch fills these query objects in place, so this object has to stay alive and unmoved
  // from AddTo until Take has read them.
  LotSummaryReads(db::Connection& c, int64_t lote, const db::Date& day)
      : totals_(c, sql::LotTotals()),
        byTyping_(c, sql::LotByTyping()),
        byClass_(c, sql::LotByClass()),
        dayTotals_(c, sql::DayTotalsOfLot()),
        averages_(c, sql::LotAverages()),
        averagesBySex_(c, sql::LotAveragesBySex()),
        byNomenclature_(c, sql::LotByNomenclature()) {
    // The day's totals take the lot as well: their statement finds the production line through it,
    // and needs the date besides.
    for (db::Query* q : Queries()) q->Bind("id_lote_abate", lote);
    dayTotals_.Bind("DATA_ABATE", day);
    // These captions reach the statements as parameters, which lets them be translated here; both
    // average statements get the same one.
    const std::string average = text::Translate("StationStore", "Média Geral");
    averages_.Bind("rotulo_media_geral", average);
    averagesBySex_.Bind("rotulo_media_geral", average);
    byNomenclature_.Bind("rotulo_sem_linha", text::Translate("StationStore", "Sem Linha"));
    byNomenclature_.Bind("rotulo_total_lote", text::Translate("StationStore", "Total Lote"));
  }

  void AddTo(db::Batch& batch) {
    // The positions are stored because other statements may come first in the batch: in
    // LoadRefresh the queue takes position 0, so the lot totals are at 1, while in LoadLot they
    // are at 0.
    for (size_t i = 0; i < kCount; ++i) at_[i] = batch.Add(*Queries()[i]);
  }

  // A summary that fails leaves its grid, and the ones after it, empty; the weighing goes on.
  LotSummary Take(const db::Batch& batch) {
    LotSummary s;
    // Must list the targets in the same order as Queries(), since Take pairs the two by index; a
    // swap would put one summary's rows in another's grid.
    const std::array<db::DataSet*, kCount> into = {&s.totals,   &s.byTyping,      &s.byClass,       &s.dayTotals,
                                                   &s.averages, &s.averagesBySex, &s.byNomenclature};
    try {
      for (size_t i = 0; i < kCount; ++i) {
        // Throws for a failed statement, which ends the loop. If the third one fails, the totals
        // and the typing grid are already filled, and the class grid and those after it stay
        // empty.
        batch.Check(at_[i]);
        // The title is read before the totals are moved into the summary, while their query still
        // holds the rows.
        if (i == 0) s.title = Title(db::RowSet::View(totals_).First());
        *into[i] = std::move(*Queries()[i]);
      }
    } catch (const std::exception& e) {
      qCWarning(lcStation) << "lot summary failed:" << e.what();
      // Still empty only when the totals themselves could not be read; a later failure keeps the
      // title already built.
      if (s.title.empty()) s.title = Title(std::nullopt);
    }
    return s;
  }

 private:
  // Sizes the position array and both pointer lists. Another summary needs this count raised, a
  // query member, and an entry at the same place in Queries() and in Take's list.
  static constexpr size_t kCount = 7;
  // The lot's number and owner from its totals, blank while they are not known.
  static std::string Title(const std::optional<db::Row>& totals) {
    // A missing row and a null column both give an empty text, so the title keeps its fixed words
    // in either case.
    auto text = [&totals](const char* column) { return totals ? totals->Optional<std::string>(column).value_or("") : std::string(); };
    return text::FillArgs(text::Translate("StationStore", "Resumo do Lote %1 - %2"), {text("numero_lote"), text("pecuarista")});
  }
  // Built afresh on each call, so no pointers to the members are kept between calls.
  std::array<db::Query*, kCount> Queries() {
    return {&totals_, &byTyping_, &byClass_, &dayTotals_, &averages_, &averagesBySex_, &byNomenclature_};
  }

  db::Query totals_, byTyping_, byClass_, dayTotals_, averages_, averagesBySex_, byNomenclature_;
  std::array<size_t, kCount> at_{};
};

// Returned without being run: LoadLotHeader opens it, while LoadLot and LoadRefresh add it to
// their batch.
db::Query LotHeaderQuery(db::Connection& c, int64_t lote) {
  db::Query q(c, sql::LotHeader());
  q.Bind("id_lote_abate", lote);
  return q;
}

// The first (highest priority) row of the factor lists; only a row with every factor filled in.
std::optional<WeighingFactors> ActiveFactorsFrom(db::Query& q) {
  // The statement puts the agent's own row before the general ones, so the first row is the one
  // that applies.
  const std::optional<db::Row> row = q.TakeRows().First();
  if (!row) return std::nullopt;
  const auto mode = row->Optional<std::string>("tipo_fator");
  const auto factor = row->Optional<int>("fator");
  const auto k = row->Optional<double>("k"), male = row->Optional<double>("fator_macho"), female = row->Optional<double>("fator_femea");
  // One empty factor discards the whole row, and the rows after it are not tried. LoadFactors
  // instead reads an empty factor as zero.
  if (!mode || !factor || !k || !male || !female) return std::nullopt;
  return WeighingFactors{*mode, *factor, *k, *male, *female};
}

// No row gives nullopt, which the caller can tell apart from a registered tare of 0.
std::optional<double> TaraFrom(db::Query& q) {
  const std::optional<db::Row> row = q.TakeRows().Optional();
  if (!row) return std::nullopt;
  return row->Get<double>("tara");
}

db::Query TareQuery(db::Connection& c, const db::Value& speciesGroup, int company) {
  db::Query q(c, sql::SpeciesGroupTare());
  q.Bind("id_grupo_especie", speciesGroup).Bind("codigo_empresa", company);
  return q;
}

// `rows` 0 binds no limit.
db::Value RowLimit(int rows) { return rows > 0 ? db::Value(rows) : db::Value(); }

// Shared by LoadQueue and LoadRefresh so both see the same queue. With `rows` 20 the first 20
// halves are read; with 0 the limit is bound as null and the whole queue is read.
db::Query QueueQuery(db::Connection& c, const db::Date& day, int company, const db::Value& line, int rows) {
  db::Query q(c, sql::Queue());
  q.Bind("data_abate", day).Bind("codigo_empresa", company).Bind("id_linha_producao", line).Bind("limite", RowLimit(rows));
  return q;
}

// Here the limit keeps the most recent weighings, as the statement counts back from the latest
// one.
db::Query WeighedQuery(db::Connection& c, const db::Date& day, int company, const db::Value& line, int rows) {
  db::Query q(c, sql::Weighed());
  q.Bind("DATA_ABATE", day).Bind("CODIGO_EMPRESA", company).Bind("id_linha_producao", line).Bind("LIMITE", RowLimit(rows));
  return q;
}

// The sequence name is bound as a parameter, and the dialect supplies the expression that draws
// from it.
int64_t NextValue(db::Connection& c, const std::string& sequence) {
  db::Query q(c, "select " + db::CurrentDialect().SequenceNextValue("nome") + " as sequencial");
  return q.Bind("nome", sequence).One().Get<int64_t>("sequencial");
}

// SUM over a lot without animals is null: none weighed.
int64_t HalvesWeighedFrom(const db::Row& row) { return row.Optional<int64_t>("qtde").value_or(0); }

}  // namespace

// True for mode 0 with the traceability label printed here and simultaneous labels 0. With
// simultaneous labels 1 it is false whatever the other settings are.
bool CompanyParameters::SingleLabel() const {
  return (labelWithoutTraceability || (traceabilityLabelHere && finalClassificationMode == 0)) && simultaneousLabels == 0;
}

// Cannot be true together with SingleLabel, as one needs simultaneousLabels 0 and the other 1.
// Both can be false: with mode 1 and only the traceability label set, neither applies.
bool CompanyParameters::SimultaneousLabels() const {
  return traceabilityLabelHere && finalClassificationMode == 0 && simultaneousLabels == 1;
}

SummaryPanels CompanyParameters::Panels() const {
  SummaryPanels p;
  p.classification = showByClass;
  p.species = showBySpecies;
  p.nomenclature = showByNomenclature;
  p.typing = showByTyping;
  p.sex = showBySex;
  // The last visible panel of the row takes the remaining width.
  const std::pair<bool, const char*> order[] = {{p.classification, "pnlClassificacao"},
                                                {p.species, "pnlEspecie"},
                                                {p.nomenclature, "pnlNomenclatura"},
                                                {p.typing, "pnlTipificacao"},
                                                {p.sex, "pnlSexo"}};
  // Each visible panel overwrites the name, so the last one in `order` wins: with classification
  // and typing shown, "pnlTipificacao" fills the row. With none visible, `filling` keeps its
  // default. The array must therefore follow the panels' order on the screen.
  for (const auto& [visible, name] : order)
    if (visible) p.filling = name;
  p.sexFixedWidth = p.sex && p.filling != "pnlSexo";
  return p;
}

int StationStore::CurrentCompany() {
  db::Query q(db_, "select orvex.pkg_orvex__get_empresa() as empresa" + db::CurrentDialect().FromDual());
  return q.One().Get<int>("empresa");
}

// The day comes from the database server's clock, so a workstation with a wrong clock still works
// on the same day as the others.
db::Date StationStore::ServerDate() {
  db::Query q(db_, "select " + db::CurrentDialect().ServerNow() + " as agora" + db::CurrentDialect().FromDual());
  return q.One().Get<db::Date>("agora");
}

std::string StationStore::DatabaseIdentity() {
  // The cluster's system identifier survives a fail-over to a standby and a restart, and differs
  // between two servers; reading it needs a right the station's role may lack, and then the
  // database's own object id stands in.
  db::Query q(db_,
              "SELECT current_database() AS banco, d.oid::text AS oid, has_function_privilege('pg_control_system()', 'EXECUTE') AS pode"
              " FROM pg_database d WHERE d.datname = current_database()");
  // The right is asked for in this first query because calling pg_control_system() without it
  // raises an error.
  const db::Row row = q.One();
  // The prefix keeps an object id from being taken for a system identifier, which is a bare
  // number. A database named plant with object id 16401 gives "oid 16401/plant".
  std::string system = "oid " + row.Get<std::string>("oid");
  if (row.Get<bool>("pode"))
    system = db::Query(db_, "SELECT system_identifier::text AS id FROM pg_control_system()").One().Get<std::string>("id");
  // The database name is added because databases of one cluster share the system identifier.
  return system + "/" + row.Get<std::string>("banco");
}

CompanyParameters StationStore::LoadCompanyParameters(int company) {
  db::Query q(db_, sql::CompanyParameters());
  CompanyParameters p;
  // A company without its parameter row weighs with the defaults.
  const std::optional<db::Row> row = q.Bind("codigo_empresa", company).Optional();
  if (!row) return p;
  const db::Row& f = *row;
  p.finalClassificationMode = f.Get<int>("modo_classificacao_final");
  p.tara = f.Get<double>("tara_pesagem_carcaca");
  p.priceDiscount = IsOne(f, "utiliza_desconto_default_preco");
  p.priceDiscountPercent = f.Field("perc_desconto_acerto_preco");
  p.labelWithoutTraceability = IsOne(f, "etq_abate_sem_rastreabilidade");
  p.traceabilityLabelHere = IsOne(f, "local_imp_etq_rastreabilidade");
  p.simultaneousLabels = f.Get<int>("utiliza_etiquetas_simultaneas");
  // No single-label layout or port chosen: nothing is printed there (layout 0 is no layout).
  p.singleLabelLayout = f.Optional<double>("id_layout_etq_abate").value_or(0);
  p.singleLabelPort = f.Optional<std::string>("porta_impressao_etq_abate").value_or("");
  p.classificationLayout = f.Field("layout_etiqueta_classificacao");
  p.classificationLayoutActive = f.Get<int>("layout_ativo") != 0;
  // The first index is the printer and the second the piece, in the same order for both, so piece
  // i means the same in printer1Pieces and printer2Pieces.
  const char* const pieces[2][3] = {{"imprimir_p1_traseiro", "imprimir_p1_ponta_agulha", "imprimir_p1_dianteiro"},
                                    {"imprimir_p2_traseiro", "imprimir_p2_ponta_agulha", "imprimir_p2_dianteiro"}};
  for (size_t i = 0; i < 3; ++i) {
    // Any number above zero turns the piece on, unlike the flags read with IsOne, which must be
    // exactly 1: a 2 counts here and would not there.
    p.printer1Pieces[i] = f.Get<int>(pieces[0][i]) > 0;
    p.printer2Pieces[i] = f.Get<int>(pieces[1][i]) > 0;
  }
  p.showByClass = IsOne(f, "exibir_resumo_abate_peso");
  p.showBySpecies = IsOne(f, "exibir_resumo_abate_especie");
  p.showByNomenclature = IsOne(f, "exibir_resumo_abate_classif");
  p.showByTyping = IsOne(f, "exibir_resumo_abate_destino");
  p.showBySex = IsOne(f, "exibir_resumo_abate_sexo");
  return p;
}

// Gives nullopt when the workstation has no scale row, which leaves the choice of what to do
// without a port to the caller.
std::optional<serial::SerialSettings> StationStore::LoadStationPort(int company, const std::string& terminal) {
  db::Query q(db_, sql::StationScale());
  // A workstation listed twice: the first row the server returns, as the peripherals' loader takes it.
  const std::optional<db::Row> row = q.Bind("CODIGO_EMPRESA", company).Bind("ESTACAO", terminal).All().First();
  if (!row) return std::nullopt;
  return peripherals::ScalePortSettings(*row);
}

// Like the port, the first row counts if the workstation is listed more than once, and nullopt
// means it has no line row.
std::optional<int> StationStore::LoadStationLine(int company, const std::string& terminal) {
  db::Query q(db_, sql::StationLine());
  const std::optional<db::Row> row = q.Bind("codigo_empresa", company).Bind("estacao", terminal).All().First();
  if (!row) return std::nullopt;
  return row->Get<int>("id_linha_producao");
}

// Only the presence of a row counts; its columns are not read.
bool StationStore::TraceabilityRegistered() {
  db::Query q(db_, sql::TraceabilityIntegration());
  return !q.All().Empty();
}

Queue StationStore::LoadQueue(const db::Date& day, int company, int rows) {
  db::Query q = QueueQuery(db_, day, company, Line(), rows);
  q.Open();
  return QueueFrom(q);
}

// Reads in one round trip the parts of the screen that the request names. The queue is read on
// every refresh, the lot header whenever a lot is given, and the rest as `request.parts` asks. A
// failed queue throws; the header, open lots, weighed halves, factors and tare each keep their
// error in the result and stay at their defaults, so one failure does not cost the others.
Refreshed StationStore::LoadRefresh(const db::Date& day, int company, const RefreshRequest& request) {
  db::Batch batch(db_);
  db::Query queue = QueueQuery(db_, day, company, Line(), request.queueRows);
  const size_t queueAt = batch.Add(queue);
  // Optional, yet declared at this level: the statements exist only when asked for, and must
  // outlive the blocks that add them, as the batch fills them when it runs.
  std::optional<LotSummaryReads> summary;
  std::optional<db::Query> header;
  // 0 is also the queue's position, so a position may be used only under the condition that set
  // it. Read without that test, it would report the queue's result in place of a statement that
  // was not sent.
  size_t headerAt = 0;
  if (request.lote) {
    if (request.parts.summaries) {
      summary.emplace(db_, *request.lote, day);
      summary->AddTo(batch);
    }
    header.emplace(LotHeaderQuery(db_, *request.lote));
    headerAt = batch.Add(*header);
  }
  db::Query openLots(db_, sql::OpenLots());
  size_t openLotsAt = 0;
  if (request.parts.openLots)
    openLotsAt = batch.Add(openLots.Bind("DATA_ABATE", day).Bind("codigo_empresa", company).Bind("id_linha_producao", Line()));
  db::Query weighed = WeighedQuery(db_, day, company, Line(), request.weighedRows);
  size_t weighedAt = 0;
  if (request.parts.weighed) weighedAt = batch.Add(weighed);
  db::Query factors(db_, sql::ActiveWeighingFactors());
  // The species group is taken from the request only when factors are asked for; otherwise a null
  // is bound to a query that is not sent.
  db::Query tare = TareQuery(db_, request.parts.factors ? request.factorsOf.second : db::Value(), company);
  size_t factorsAt = 0, tareAt = 0;
  if (request.parts.factors) {
    factorsAt = batch.Add(factors.Bind("id_entidade", request.factorsOf.first));
    tareAt = batch.Add(tare);
  }
  batch.Run();

  // Comes before anything is read, so a refresh without its queue fails as a whole instead of
  // showing an empty one.
  batch.Check(queueAt);
  Refreshed r;
  r.queue = QueueFrom(queue);
  if (request.lote) {
    if (summary) r.lot.summary = summary->Take(batch);
    // The condition stores the error and tests it at once, so the query is read only when its
    // statement succeeded. The parts below follow the same pattern.
    if (!(r.lot.headerError = batch.Error(headerAt))) r.lot.header = HeaderFrom(*header);
  }
  if (request.parts.openLots && !(r.openLotsError = batch.Error(openLotsAt))) r.openLots = OpenLotsFrom(openLots);
  if (request.parts.weighed && !(r.weighedError = batch.Error(weighedAt))) r.weighed = WeighedFrom(weighed);
  if (request.parts.factors) {
    if (!(r.factorsError = batch.Error(factorsAt))) r.activeFactors = ActiveFactorsFrom(factors);
    if (!(r.taraError = batch.Error(tareAt))) r.tara = TaraFrom(tare);
  }
  return r;
}

WeighedHalves StationStore::LoadWeighed(const db::Date& day, int company, int rows) {
  db::Query q = WeighedQuery(db_, day, company, Line(), rows);
  q.Open();
  return WeighedFrom(q);
}

LotHeader StationStore::LoadLotHeader(int64_t lote) {
  db::Query q = LotHeaderQuery(db_, lote);
  q.Open();
  return HeaderFrom(q);
}

// Loads the lot part of a refresh alone, for one lot. Summaries and header fail separately: Take
// logs its own failure and a header error is kept in the result, so either can be shown without
// the other.
LotShown StationStore::LoadLot(int64_t lote, const db::Date& day) {
  db::Batch batch(db_);
  LotSummaryReads reads(db_, lote, day);
  reads.AddTo(batch);
  db::Query header = LotHeaderQuery(db_, lote);
  const size_t headerAt = batch.Add(header);
  batch.Run();
  LotShown shown;
  shown.summary = reads.Take(batch);
  if (!(shown.headerError = batch.Error(headerAt))) shown.header = HeaderFrom(header);
  return shown;
}

WeighingFactors StationStore::LoadFactors(int64_t accessorEntity) {
  db::Query q(db_, sql::AllWeighingFactors());
  // The first (highest priority) row; without one, or for a factor it leaves empty, nothing is deducted.
  const std::optional<db::Row> row = q.Bind("id_entidade", accessorEntity).All().First();
  // Without a row the mode is "0"; a row that leaves its type empty gives an empty mode instead.
  // The numbers are zero in both cases.
  if (!row) return {"0", 0, 0, 0, 0};
  return {row->Optional<std::string>("tipo_fator").value_or(""), row->Optional<int>("fator").value_or(0),
          row->Optional<double>("k").value_or(0), row->Optional<double>("fator_macho").value_or(0),
          row->Optional<double>("fator_femea").value_or(0)};
}

// The strict counterpart of LoadFactors. It gives nullopt both when no active row exists and when
// the first one is incomplete, and does not tell the two apart.
std::optional<WeighingFactors> StationStore::LoadActiveFactors(int64_t accessorEntity) {
  db::Query q(db_, sql::ActiveWeighingFactors());
  q.Bind("id_entidade", accessorEntity).Open();
  return ActiveFactorsFrom(q);
}

std::optional<double> StationStore::SpeciesGroupTara(const db::Value& speciesGroup, int company) {
  db::Query q = TareQuery(db_, speciesGroup, company);
  q.Open();
  return TaraFrom(q);
}

// Gathers in one round trip what a recording needs before it is worked out. For an animal without
// a carcass row the key is 0, no row comes back and `start.carcass` stays empty.
RecordingStart StationStore::LoadRecordingStart(int64_t carcaca, const db::Value& lote, bool newId) {
  db::Batch batch(db_);
  db::Query carcass(db_, sql::Carcass()), weighed(db_, sql::HalvesWeighedInLot()), next(db_, sql::NextCarcassId());
  batch.Add(carcass.Bind("ID_CARCACA_PESAGEM", carcaca));
  batch.Add(weighed.Bind("id_lote_abate", lote));
  // The key is drawn only on request, because a sequence value is spent once drawn, even if no row
  // is written with it.
  if (newId) batch.Add(next);
  batch.Run();
  // Checks the statements before reading any of them, so the caller gets a complete start or an
  // exception.
  for (size_t i = 0; i < batch.Size(); ++i) batch.Check(i);
  RecordingStart start;
  if (const std::optional<db::Row> row = carcass.TakeRows().Optional()) start.carcass = CarcassFrom(*row);
  // The sum gives one row even for a lot without animals, hence One(); its null is then turned
  // into 0.
  start.halvesWeighedInLot = HalvesWeighedFrom(weighed.TakeRows().One());
  if (newId) start.newCarcassId = next.TakeRows().One().Get<int64_t>("sequencial");
  return start;
}

// Spends a sequence value on each call, so a key that ends up unused leaves a gap in the
// numbering.
int64_t StationStore::NextCarcassId() { return NextValue(db_, "ORVEX_PEC.SQ_CARCACA_PESAGEM"); }

// Gives nullopt when no class covers the total. As the bounds are inclusive, classes of 150 to 180
// and 180 to 210 both match a total of 180, and the first one returned is used.
std::optional<db::Value> StationStore::WeightClass(double total, const db::Value& species, int company) {
  db::Query q(db_, sql::WeightClass());
  // Overlapping classes: the first in the statement's order.
  const std::optional<db::Row> row =
      q.Bind("PESO_TOTAL", total).Bind("ID_ESPECIE_GADO", species).Bind("CODIGO_EMPRESA", company).All().First();
  if (!row) return std::nullopt;
  return row->Field("id_classificacao_pesagem");
}

std::string HalfWeighedElsewhereText() {
  return text::Translate("StationStore", "Atenção! Esta banda já foi pesada por outra estação de trabalho.");
}

// Records one half in two round trips. The first writes the carcass row, the animal's link, the
// token and, if there is a report, its outbox message; the second commits and runs the follow-up
// reads. A failure up to and including the commit throws. What fails after it is logged or put in
// the result, since the weight is stored by then and an exception would look like a lost
// recording.
Recorded StationStore::RecordHalf(const CarcassRow& r, bool isNew, int64_t previousId, const std::string& banda, int64_t slaughterRecord,
                                  const WeighingToken& token, const std::optional<TraceabilityReport>& report,
                                  const std::optional<std::string>& scaleLog, const db::Date& day) {
  // The transaction's statements go in one round trip: a statement added to `work` is one more
  // line here, checked with the others.
  db::Batch work(db_);
  // Tied to the batch before any statement is added, so that the writes that follow belong to the
  // transaction.
  db::Transaction tx(db_, work);
  db::Query write(db_, isNew ? sql::InsertCarcass() : sql::UpdateCarcass());
  // One list serves both the insert and the update. `previousId` is the key the update looks for,
  // while `r.id` is the key written to the row.
  const std::pair<const char*, db::Value> columns[] = {
      {"CARCACA1", r.lotPlaceA},
      {"PESO1", r.weightA},
      {"CARCACA2", r.lotPlaceB},
      {"PESO2", r.weightB},
      {"ID_CARCACA_PESAGEM", r.id},
      {"ID_CLASSIFICACAO_PESAGEM", r.classification},
      {"ID_QUALIDADE_CARCACA", r.quality},
      {"ID_TIPIFICACAO_GADO", r.cattleTyping},
      {"ID_TIPIFICACAO_CARCACA", r.carcassTyping},
      {"ID_LOTE_ABATE", r.lote},
      {"ID_ESPECIE_GADO", r.species},
      {"SEQUENCIA1", r.factorA},
      {"SEQUENCIA2", r.factorB},
      {"IMPRESSO", r.printed},
      {"CODIGO_ALMOXARIFADO", r.storeCode},
      {"ID_ENDERECO_ALMOXARIFADO", r.storeAddress},
      {"TARA", r.tara},
      {"NOME_TERMINAL", r.terminalName},
      {"PERCENTUAL_DESCONTO_PESO", r.discountPercent},
      {"ID_RACA", r.breed},
      {"ID_IDADE", r.age},
      {"ID_DESTINO_ABATE", r.slaughterDestination},
      {"ID_OCORRENCIA_ABATE", r.slaughterOccurrence},
      {"ID_ENDERECO_ALMOXARIFADO_B", r.storeAddressB},
      {"ID_QUALIDADE_CARCACA_B", r.qualityB},
      {"ID_TIPIFICACAO_GADO_B", r.cattleTypingB},
      {"LOCAL_PESAGEM_DIF", r.difWeighingPlace},
      {"OLD_ID_CARCACA_PESAGEM", previousId},
  };
  // A name the chosen statement does not have is skipped without an error, so a new column must be
  // spelled here exactly as in the statement.
  for (const auto& [name, value] : columns)
    if (write.HasParam(name)) write.Bind(name, value);
  work.Add(write);
  // Any value other than "A" is treated as half B.
  db::Query link(db_, banda == "A" ? sql::LinkHalfA() : sql::LinkHalfB());
  work.Add(link.Bind("ID_CARCACA_PESAGEM", r.id).Bind("ID_REGISTRO_ABATE", slaughterRecord));
  // Written in the same transaction as the weight, so the token is stored exactly when the
  // recording is. LoadHalfState and MissingTokens rely on this to tell whether a recording went
  // through.
  db::Query recordedBy(db_, sql::InsertWeighingToken());
  work.Add(recordedBy.Bind("token", token.token)
               .Bind("ID_REGISTRO_ABATE", slaughterRecord)
               .Bind("banda", banda)
               .Bind("ID_CARCACA_PESAGEM", r.id)
               .Bind("peso", token.weight)
               .Bind("NOME_TERMINAL", token.terminal));
  // Declared outside the `if` because the batch still needs the query when it runs. Sharing the
  // transaction, the message is not stored without the weight, nor the weight without its message.
  std::optional<db::Query> message;
  if (report)
    work.Add(message.emplace(traceability::TraceabilityOutbox(db_, report->company)
                                 .Message(traceability::OutboxOperation::Weight, report->message, r.id, report->terminal)));
  work.Run();
  for (size_t i = 0; i < work.Size(); ++i) work.Check(i);
  // Exactly one animal must have taken the link. Otherwise this throws before the commit is
  // queued, and the carcass row, token and message are not committed either.
  if (link.RowsAffected() != 1) throw HalfNotLinked();

  // The commit, then what follows it on the same round trip: the scale log only once the
  // commit succeeded, and the check that the row is linked to an animal of the day.
  db::Batch finish(db_);
  // The commit is added first, so the statements after it on the batch run once the recording is
  // decided.
  const size_t commit = tx.Commit(finish);
  db::Query log(db_, sql::InsertScaleLog()), linked(db_, sql::CarcassLinkOfDay()), other(db_, sql::OtherTerminalOnQueue());
  size_t logAt = 0;
  if (scaleLog) logAt = finish.Add(log.Bind("p_log", *scaleLog).Bind("p_id_carcaca_pesagem", r.id).Bind("p_banda", 1));
  const size_t linkedAt = finish.Add(linked.Bind("ID_CARCACA_PESAGEM", r.id).Bind("DATA_ABATE", day));
  const size_t otherAt =
      finish.Add(other.Bind("nome_terminal", token.terminal).Bind("codigo_empresa", token.company).Bind("id_linha_producao", Line()));
  finish.Run();
  // Throws when the commit failed, before any follow-up result is read.
  finish.Check(commit);
  Recorded done;
  if (scaleLog) done.scaleLogError = finish.Error(logAt);
  done.linkCheckError = finish.Error(linkedAt);
  // False both when no linked animal was found and when the check itself failed; linkCheckError
  // tells the two apart, so look at it before treating the row as unlinked.
  done.linkedOnDay = !done.linkCheckError && !linked.TakeRows().Empty();
  // A failed look is logged and weighing goes on: the next recording looks again.
  try {
    finish.Check(otherAt);
    if (const std::optional<db::Row> row = other.TakeRows().First()) done.otherTerminalOnQueue = row->Get<std::string>("nome_terminal");
  } catch (const std::exception& e) {
    qCWarning(lcStation) << "recent recordings of other terminals not read:" << e.what();
  }
  return done;
}

// Answers whether a recording went through after the connection was lost. A `recordedAs` means
// this token's own recording is stored. Without it, `halfCarcass` shows whether the half is
// weighed all the same, which then happened under another token or without one.
HalfState StationStore::LoadHalfState(const std::string& token, int64_t slaughterRecord, const std::string& banda) {
  db::Batch batch(db_);
  db::Query ours(db_, sql::WeighingOfToken()), animal(db_, sql::AnimalHalves());
  batch.Add(ours.Bind("token", token));
  batch.Add(animal.Bind("ID_REGISTRO_ABATE", slaughterRecord));
  batch.Run();
  for (size_t i = 0; i < batch.Size(); ++i) batch.Check(i);
  HalfState state;
  if (const std::optional<db::Row> row = ours.TakeRows().Optional()) state.recordedAs = row->Get<int64_t>("id_carcaca_pesagem");
  if (const std::optional<db::Row> row = animal.TakeRows().Optional()) {
    state.animalCarcass = row->Optional<int64_t>("id_carcaca_pesagem").value_or(0);
    state.slaughterSequence = row->Optional<int64_t>("sequencia_abate");
    state.lote = row->Optional<int64_t>("id_lote_abate");
    // The link to a carcass row does not prove that this half is weighed, as both halves share the
    // row; its own weighing time does. With A weighed on carcass 812 and B not yet, asking for B
    // gives animalCarcass 812 and leaves halfCarcass unset.
    if (!row->IsNull(banda == "A" ? "data_pesagem_banda_a" : "data_pesagem_banda_b")) state.halfCarcass = state.animalCarcass;
  }
  return state;
}

std::vector<std::string> StationStore::MissingTokens(const std::vector<std::string>& tokens) {
  // With nothing to look for, the database is not asked.
  if (tokens.empty()) return {};
  // Builds a PostgreSQL array literal: tokens a1 and b2 become {a1,b2}. The length test leaves out
  // the comma before the first token, when the text is still just the brace.
  std::string array = "{";
  for (const std::string& t : tokens) array += (array.size() > 1 ? "," : "") + t;  // tokens are hex and dashes
  array += "}";
  db::Query q(db_, sql::RecordedTokens());
  std::set<std::string> present;
  for (const db::Row& row : q.Bind("tokens", array).All()) present.insert(row.Get<std::string>("token"));
  // Walks the given list, not the set, so the missing tokens come back in the caller's order.
  std::vector<std::string> missing;
  for (const std::string& t : tokens)
    if (!present.count(t)) missing.push_back(t);
  return missing;
}

void StationStore::DeleteCarcass(int64_t carcaca) { db::Query(db_, sql::DeleteCarcass()).Bind("ID_CARCACA_PESAGEM", carcaca).ExecSQL(); }

void StationStore::InsertScaleLog(const std::string& text, int64_t carcaca, int banda) {
  db::Query(db_, sql::InsertScaleLog()).Bind("p_log", text).Bind("p_id_carcaca_pesagem", carcaca).Bind("p_banda", banda).ExecSQL();
}

void StationStore::InsertScaleLogOnce(const std::string& text, int64_t carcaca, int banda) {
  db::Query(db_, sql::InsertScaleLogOnce()).Bind("p_log", text).Bind("p_id_carcaca_pesagem", carcaca).Bind("p_banda", banda).ExecSQL();
}

// Finds the half that a reversal would undo; nullopt when nothing was weighed that day on this
// line. It carries what ReverseHalf and its caller need, such as the carcass, the half and whether
// the other half is weighed too.
std::optional<LastWeighing> StationStore::LoadLastWeighing(const db::Date& day, int company) {
  db::Query q(db_, sql::LastWeighings());
  // The most recent first.
  const std::optional<db::Row> row =
      q.Bind("data_abate", day).Bind("codigo_empresa", company).Bind("id_linha_producao", Line()).All().First();
  if (!row) return std::nullopt;
  LastWeighing w;
  w.traceabilityLot = ServiceLot(*row, "id_ordem_compra_gado", "sequencia_lote");
  w.banda = row->Get<std::string>("banda");
  w.carcaca = row->Get<int64_t>("id_carcaca_pesagem");
  // The column holds a number that is 2 when both halves are weighed, so it must not be read as a
  // 0 or 1 flag.
  w.bothHalves = row->Get<int>("possui_duas_bandas") == 2;
  w.weight = row->Get<double>("peso");
  w.totalWeight = row->Get<double>("peso_total");
  w.species = row->Field("id_especie_gado");
  w.slaughterSequence = row->Get<int64_t>("sequencia_abate");
  const std::string at = db::FormatDateTime(row->Get<db::DateTime>("data_pesagem"));
  // Keeps the last eight characters, the length of HH:MM:SS: a text of 19 characters is cut from
  // position 11. The length test matters because the size is unsigned, and subtracting 8 from a
  // shorter one would wrap round to a huge position.
  w.time = at.size() >= 8 ? at.substr(at.size() - 8) : at;
  return w;
}

// The 0 for no entry fits ReverseHalf, which deletes an entry only for a number above 0.
int64_t StationStore::CurrentAccountOfCarcass(int64_t carcaca) {
  db::Query q(db_, sql::CurrentAccountOfCarcass());
  // The first entry; 0: the carcass has none.
  const std::optional<db::Row> row = q.Bind("id_carcaca_pesagem", carcaca).All().First();
  return row ? row->Get<int64_t>("sequencial_conta_corrente") : 0;
}

// Undoes one half in a single transaction; `half` 1 is A and any other value is B. When both
// halves are weighed the carcass row stays, with this half's weight cleared and the class of the
// remaining half; otherwise the row is deleted. An exception on the way leaves before the commit.
void StationStore::ReverseHalf(int64_t carcaca, int half, bool bothHalves, const db::Value& classOfRemainingHalf, int64_t currentAccount,
                               const std::optional<TraceabilityReport>& cancel) {
  db::Transaction tx(db_);
  if (bothHalves)
    db::Query(db_, half == 1 ? sql::ClearWeightOfHalfA() : sql::ClearWeightOfHalfB())
        .Bind("ID_CARCACA_PESAGEM", carcaca)
        .Bind("ID_CLASSIFICACAO_PESAGEM", classOfRemainingHalf)
        .ExecSQL();
  db::Query(db_, half == 1 ? sql::UnlinkHalfA() : sql::UnlinkHalfB()).Bind("ID_CARCACA_PESAGEM", carcaca).ExecSQL();
  if (!bothHalves) db::Query(db_, sql::DeleteCarcass()).Bind("ID_CARCACA_PESAGEM", carcaca).ExecSQL();
  // Has to come after the carcass row was cleared or deleted: the statement keeps an entry that a
  // carcass row still points at, so run earlier it would delete nothing.
  if (currentAccount > 0) db::Query(db_, sql::DeleteCurrentAccountEntry()).Bind("sequencial_conta_corrente", currentAccount).ExecSQL();
  // The cancel message joins the same transaction, so it is stored only if the reversal is.
  if (cancel)
    traceability::TraceabilityOutbox(db_, cancel->company)
        .Add(traceability::OutboxOperation::Cancel, cancel->message, carcaca, cancel->terminal);
  tx.Commit();
}

// Settles a reversal whose commit is in doubt: true means the half is still weighed on that
// carcass, so the reversal did not take effect.
bool StationStore::HalfStillWeighed(int64_t carcaca, int half) {
  db::Query q(db_, half == 1 ? sql::WeighedHalfOfCarcassA() : sql::WeighedHalfOfCarcassB());
  return !q.Bind("ID_CARCACA_PESAGEM", carcaca).All().Empty();
}

}  // namespace station
