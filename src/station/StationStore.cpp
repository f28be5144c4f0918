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

bool IsOne(const db::Value& v) { return v.AsInteger() == 1; }

// The traceability service's lot: purchase order "-" lot sequence.
std::string LoteEcotrace(const db::Value& ordemCompra, const db::Value& sequencia) {
  return ordemCompra.AsString() + "-" + sequencia.AsString();
}

Queue QueueFrom(db::Query& q) {
  Queue queue;
  queue.halves.reserve(static_cast<size_t>(q.RecordCount()));
  for (int i = 0; i < q.RecordCount(); ++i) {
    QueuedHalf h;
    auto f = [&q, i](const char* column) -> const db::Value& { return q.At(i, column); };
    h.registroAbate = f("id_registro_abate").AsInteger();
    h.lote = f("id_lote_abate").AsInteger();
    h.sequenciaAbate = f("sequencia_abate").AsInteger();
    h.banda = f("banda").AsString();
    h.carcaca = f("id_carcaca_pesagem").AsInteger();
    h.especie = f("id_especie_gado");
    h.idade = f("id_idade");
    h.tipificacaoCarcaca = f("id_tipificacao_carcaca");
    h.enderecoAlmoxarifado = f("id_endereco_almoxarifado");
    h.qualidade = f("id_qualidade_carcaca");
    h.tipificacaoGado = f("id_tipificacao_gado");
    h.grupoEspecie = f("id_grupo_especie");
    h.sexo = f("sexo").AsString();
    h.cracha = f("cracha").AsString();
    h.minimumWeight = f("peso_minimo").AsFloat();
    queue.halves.push_back(std::move(h));
  }
  queue.table = std::move(q);
  return queue;
}

WeighedHalves WeighedFrom(db::Query& q) {
  WeighedHalves w;
  w.rows.reserve(static_cast<size_t>(q.RecordCount()));
  for (int i = 0; i < q.RecordCount(); ++i)
    w.rows.push_back({q.At(i, "ID_LOTE_ABATE"), q.At(i, "id_grupo_especie"), q.At(i, "PESO_MINIMO").AsFloat()});
  w.table = std::move(q);
  return w;
}

std::vector<OpenLot> OpenLotsFrom(db::Query& q) {
  std::vector<OpenLot> lots;
  for (q.First(); !q.Eof(); q.Next())
    lots.push_back(
        {q.FieldByName("ID_LOTE_ABATE").AsInteger(), LoteEcotrace(q.FieldByName("ID_ORDEM_COMPRA_GADO"), q.FieldByName("SEQUENCIA"))});
  return lots;
}

LotHeader HeaderFrom(db::Query& q) {
  LotHeader h;
  h.accessorEntity = q.FieldByName("id_entidade_acessor").AsInteger();
  h.table = std::move(q);
  return h;
}

CarcassRow CarcassFrom(const db::Query& q) {
  auto f = [&q](const char* column) -> const db::Value& { return q.FieldByName(column); };
  CarcassRow r;
  r.id = f("ID_CARCACA_PESAGEM").AsInteger();
  r.carcaca1 = f("Número Carcaça1");
  r.carcaca2 = f("Número Carcaça2");
  r.peso1 = f("Peso");
  r.peso2 = f("PESO2");
  r.sequencia1 = f("SEQUENCIA1");
  r.sequencia2 = f("SEQUENCIA2");
  r.classificacao = f("ID_CLASSIFICACAO_PESAGEM");
  r.qualidade = f("ID_QUALIDADE_CARCACA");
  r.tipificacaoGado = f("ID_TIPIFICACAO_GADO");
  r.tipificacaoCarcaca = f("ID_TIPIFICACAO_CARCACA");
  r.lote = f("ID_LOTE_ABATE");
  r.especie = f("ID_ESPECIE_GADO");
  r.impresso = f("IMPRESSO");
  r.codigoAlmoxarifado = f("CODIGO_ALMOXARIFADO");
  r.enderecoAlmoxarifado = f("ID_ENDERECO_ALMOXARIFADO");
  r.tara = f("TARA");
  r.nomeTerminal = f("NOME_TERMINAL");
  r.percentualDesconto = f("PERCENTUAL_DESCONTO_PESO");
  r.raca = f("ID_RACA");
  r.idade = f("ID_IDADE");
  r.destinoAbate = f("ID_DESTINO_ABATE");
  r.ocorrenciaAbate = f("ID_OCORRENCIA_ABATE");
  r.enderecoAlmoxarifadoB = f("ID_ENDERECO_ALMOXARIFADO_B");
  r.qualidadeB = f("ID_QUALIDADE_CARCACA_B");
  r.tipificacaoGadoB = f("ID_TIPIFICACAO_GADO_B");
  r.localPesagemDif = f("LOCAL_PESAGEM_DIF");
  r.total = f("Total").AsFloat();
  return r;
}

// A lot's summary statements, sent in a batch and read back in the order the screen fills them.
class LotSummaryReads {
 public:
  LotSummaryReads(db::Connection& c, int64_t lote, const db::Date& day)
      : totals_(c, sql::LotTotals()),
        byTyping_(c, sql::LotByTyping()),
        byClass_(c, sql::LotByClass()),
        dayTotals_(c, sql::DayTotalsOfLot()),
        averages_(c, sql::LotAverages()),
        averagesBySex_(c, sql::LotAveragesBySex()),
        byNomenclature_(c, sql::LotByNomenclature()) {
    for (db::Query* q : Queries()) q->Bind("id_lote_abate", lote);
    dayTotals_.Bind("DATA_ABATE", day);
    const std::string average = text::Translate("StationStore", "Média Geral");
    averages_.Bind("rotulo_media_geral", average);
    averagesBySex_.Bind("rotulo_media_geral", average);
    byNomenclature_.Bind("rotulo_sem_linha", text::Translate("StationStore", "Sem Linha"));
    byNomenclature_.Bind("rotulo_total_lote", text::Translate("StationStore", "Total Lote"));
  }

  void AddTo(db::Batch& batch) {
    for (size_t i = 0; i < kCount; ++i) at_[i] = batch.Add(*Queries()[i]);
  }

  // A summary that fails leaves its grid, and the ones after it, empty; the weighing goes on.
  LotSummary Take(const db::Batch& batch) {
    LotSummary s;
    const std::array<db::DataSet*, kCount> into = {&s.totals,   &s.byTyping,      &s.byClass,       &s.dayTotals,
                                                   &s.averages, &s.averagesBySex, &s.byNomenclature};
    try {
      for (size_t i = 0; i < kCount; ++i) {
        batch.Check(at_[i]);
        if (i == 0)
          s.title = text::FillArgs(text::Translate("StationStore", "Resumo do Lote %1 - %2"),
                                   {totals_.FieldByName("numero_lote").AsString(), totals_.FieldByName("pecuarista").AsString()});
        *into[i] = std::move(*Queries()[i]);
      }
    } catch (const std::exception& e) {
      qCWarning(lcStation) << "lot summary failed:" << e.what();
      if (s.title.empty()) s.title = text::FillArgs(text::Translate("StationStore", "Resumo do Lote %1 - %2"), {"", ""});
    }
    return s;
  }

 private:
  static constexpr size_t kCount = 7;
  std::array<db::Query*, kCount> Queries() {
    return {&totals_, &byTyping_, &byClass_, &dayTotals_, &averages_, &averagesBySex_, &byNomenclature_};
  }

  db::Query totals_, byTyping_, byClass_, dayTotals_, averages_, averagesBySex_, byNomenclature_;
  std::array<size_t, kCount> at_{};
};

db::Query LotHeaderQuery(db::Connection& c, int64_t lote, bool weighingInProgress) {
  db::Query q(c, sql::LotHeader());
  q.Bind("pesagem_atual", weighingInProgress ? 1 : 0).Bind("id_lote_abate", lote);
  return q;
}

std::optional<WeighingFactors> ActiveFactorsFrom(const db::Query& q) {
  if (q.Eof()) return std::nullopt;
  for (const char* c : {"tipo_fator", "fator", "k", "fator_macho", "fator_femea"})
    if (q.FieldByName(c).IsNull()) return std::nullopt;
  return WeighingFactors{q.FieldByName("tipo_fator").AsString(), static_cast<int>(q.FieldByName("fator").AsInteger()),
                         q.FieldByName("k").AsFloat(), q.FieldByName("fator_macho").AsFloat(), q.FieldByName("fator_femea").AsFloat()};
}

std::optional<double> TaraFrom(const db::Query& q) {
  if (q.IsEmpty()) return std::nullopt;
  return q.FieldByName("tara").AsFloat();
}

db::Query TareQuery(db::Connection& c, const db::Value& grupoEspecie, int company) {
  db::Query q(c, sql::SpeciesGroupTare());
  q.Bind("id_grupo_especie", grupoEspecie).Bind("codigo_empresa", company);
  return q;
}

// `rows` 0 binds no limit.
db::Value RowLimit(int rows) { return rows > 0 ? db::Value(rows) : db::Value(); }

db::Query QueueQuery(db::Connection& c, const db::Date& day, int company, int rows) {
  db::Query q(c, sql::Queue());
  q.Bind("data_abate", day).Bind("codigo_empresa", company).Bind("limite", RowLimit(rows));
  return q;
}

db::Query WeighedQuery(db::Connection& c, const db::Date& day, int company, int rows) {
  db::Query q(c, sql::Weighed());
  q.Bind("DATA_ABATE", day).Bind("CODIGO_EMPRESA", company).Bind("LIMITE", RowLimit(rows));
  return q;
}

int64_t NextValue(db::Connection& c, const std::string& sequence) {
  db::Query q(c, "select " + db::CurrentDialect().SequenceNextValue("nome") + " as sequencial");
  q.Bind("nome", sequence).Open();
  return q.Field(0).AsInteger();
}

}  // namespace

bool CompanyParameters::SingleLabel() const {
  return (labelWithoutTraceability || (traceabilityLabelHere && finalClassificationMode == 0)) && simultaneousLabels == 0;
}

bool CompanyParameters::SimultaneousLabels() const {
  return traceabilityLabelHere && finalClassificationMode == 0 && simultaneousLabels == 1;
}

SummaryPanels CompanyParameters::Panels() const {
  SummaryPanels p;
  p.classificacao = showByClass;
  p.especie = showBySpecies;
  p.nomenclatura = showByNomenclature;
  p.tipificacao = showByTyping;
  p.sexo = showBySex;
  // The last visible panel of the row takes the remaining width.
  const std::pair<bool, const char*> order[] = {{p.classificacao, "pnlClassificacao"},
                                                {p.especie, "pnlEspecie"},
                                                {p.nomenclatura, "pnlNomenclatura"},
                                                {p.tipificacao, "pnlTipificacao"},
                                                {p.sexo, "pnlSexo"}};
  for (const auto& [visible, name] : order)
    if (visible) p.filling = name;
  p.sexoFixedWidth = p.sexo && p.filling != "pnlSexo";
  return p;
}

int StationStore::CurrentCompany() {
  db::Query q(db_, "select orvex.pkg_orvex__get_empresa() as empresa" + db::CurrentDialect().FromDual());
  q.Open();
  return static_cast<int>(q.Field(0).AsInteger());
}

db::Date StationStore::ServerDate() {
  db::Query q(db_, "select " + db::CurrentDialect().ServerNow() + " as agora" + db::CurrentDialect().FromDual());
  q.Open();
  return q.Field(0).AsDateTime().date;
}

CompanyParameters StationStore::LoadCompanyParameters(int company) {
  db::Query q(db_, sql::CompanyParameters());
  q.Bind("codigo_empresa", company).Open();
  CompanyParameters p;
  auto f = [&q](const char* column) -> const db::Value& { return q.FieldByName(column); };
  p.finalClassificationMode = static_cast<int>(f("modo_classificacao_final").AsInteger());
  p.tara = f("tara_pesagem_carcaca").AsFloat();
  p.priceDiscount = IsOne(f("utiliza_desconto_default_preco"));
  p.priceDiscountPercent = f("perc_desconto_acerto_preco");
  p.labelWithoutTraceability = IsOne(f("etq_abate_sem_rastreabilidade"));
  p.traceabilityLabelHere = IsOne(f("local_imp_etq_rastreabilidade"));
  p.simultaneousLabels = static_cast<int>(f("utiliza_etiquetas_simultaneas").AsInteger());
  p.singleLabelLayout = f("id_layout_etq_abate").AsFloat();
  p.singleLabelPort = f("porta_impressao_etq_abate").AsString();
  p.classificationLayout = f("layout_etiqueta_classificacao");
  p.classificationLayoutActive = f("layout_ativo").AsInteger() != 0;
  const char* const pieces[2][3] = {{"imprimir_p1_traseiro", "imprimir_p1_ponta_agulha", "imprimir_p1_dianteiro"},
                                    {"imprimir_p2_traseiro", "imprimir_p2_ponta_agulha", "imprimir_p2_dianteiro"}};
  for (size_t i = 0; i < 3; ++i) {
    p.printer1Pieces[i] = f(pieces[0][i]).AsInteger() > 0;
    p.printer2Pieces[i] = f(pieces[1][i]).AsInteger() > 0;
  }
  p.showByClass = IsOne(f("exibir_resumo_abate_peso"));
  p.showBySpecies = IsOne(f("exibir_resumo_abate_especie"));
  p.showByNomenclature = IsOne(f("exibir_resumo_abate_classif"));
  p.showByTyping = IsOne(f("exibir_resumo_abate_destino"));
  p.showBySex = IsOne(f("exibir_resumo_abate_sexo"));
  return p;
}

std::optional<serial::SerialSettings> StationStore::LoadStationPort(int company, const std::string& terminal) {
  db::Query q(db_, sql::StationScale());
  q.Bind("CODIGO_EMPRESA", company).Bind("ESTACAO", terminal).Open();
  if (q.IsEmpty()) return std::nullopt;
  return peripherals::ScalePortSettings(q);
}

bool StationStore::TraceabilityRegistered() {
  db::Query q(db_, sql::TraceabilityIntegration());
  q.Open();
  return !q.IsEmpty();
}

Queue StationStore::LoadQueue(const db::Date& day, int company, int rows) {
  db::Query q = QueueQuery(db_, day, company, rows);
  q.Open();
  return QueueFrom(q);
}

Refreshed StationStore::LoadRefresh(const db::Date& day, int company, const RefreshRequest& request) {
  db::Batch batch(db_);
  db::Query queue = QueueQuery(db_, day, company, request.queueRows);
  const size_t queueAt = batch.Add(queue);
  std::optional<LotSummaryReads> summary;
  std::optional<db::Query> header;
  size_t headerAt = 0;
  if (request.lote) {
    if (request.parts.summaries) {
      summary.emplace(db_, *request.lote, day);
      summary->AddTo(batch);
    }
    header.emplace(LotHeaderQuery(db_, *request.lote, request.weighingInProgress));
    headerAt = batch.Add(*header);
  }
  db::Query openLots(db_, sql::OpenLots());
  size_t openLotsAt = 0;
  if (request.parts.openLots) openLotsAt = batch.Add(openLots.Bind("DATA_ABATE", day).Bind("codigo_empresa", company));
  db::Query weighed = WeighedQuery(db_, day, company, request.weighedRows);
  size_t weighedAt = 0;
  if (request.parts.weighed) weighedAt = batch.Add(weighed);
  db::Query factors(db_, sql::ActiveWeighingFactors());
  db::Query tare = TareQuery(db_, request.parts.factors ? request.factorsOf.second : db::Value(), company);
  size_t factorsAt = 0, tareAt = 0;
  if (request.parts.factors) {
    factorsAt = batch.Add(factors.Bind("id_entidade", request.factorsOf.first));
    tareAt = batch.Add(tare);
  }
  batch.Run();

  batch.Check(queueAt);
  Refreshed r;
  r.queue = QueueFrom(queue);
  if (request.lote) {
    if (summary) r.lot.summary = summary->Take(batch);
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
  db::Query q = WeighedQuery(db_, day, company, rows);
  q.Open();
  return WeighedFrom(q);
}

std::vector<OpenLot> StationStore::LoadOpenLots(const db::Date& day, int company) {
  db::Query q(db_, sql::OpenLots());
  q.Bind("DATA_ABATE", day).Bind("codigo_empresa", company).Open();
  return OpenLotsFrom(q);
}

LotHeader StationStore::LoadLotHeader(int64_t lote, bool weighingInProgress) {
  db::Query q = LotHeaderQuery(db_, lote, weighingInProgress);
  q.Open();
  return HeaderFrom(q);
}

LotSummary StationStore::LoadLotSummary(int64_t lote, const db::Date& day) {
  db::Batch batch(db_);
  LotSummaryReads reads(db_, lote, day);
  reads.AddTo(batch);
  batch.Run();
  return reads.Take(batch);
}

LotShown StationStore::LoadLot(int64_t lote, bool weighingInProgress, const db::Date& day) {
  db::Batch batch(db_);
  LotSummaryReads reads(db_, lote, day);
  reads.AddTo(batch);
  db::Query header = LotHeaderQuery(db_, lote, weighingInProgress);
  const size_t headerAt = batch.Add(header);
  batch.Run();
  LotShown shown;
  shown.summary = reads.Take(batch);
  if (!(shown.headerError = batch.Error(headerAt))) shown.header = HeaderFrom(header);
  return shown;
}

WeighingFactors StationStore::LoadFactors(int64_t accessorEntity) {
  db::Query q(db_, sql::AllWeighingFactors());
  q.Bind("id_entidade", accessorEntity).Open();
  if (q.IsEmpty()) return {"0", 0, 0, 0, 0};
  return {q.FieldByName("tipo_fator").AsString(), static_cast<int>(q.FieldByName("fator").AsInteger()), q.FieldByName("k").AsFloat(),
          q.FieldByName("fator_macho").AsFloat(), q.FieldByName("fator_femea").AsFloat()};
}

std::optional<WeighingFactors> StationStore::LoadActiveFactors(int64_t accessorEntity) {
  db::Query q(db_, sql::ActiveWeighingFactors());
  q.Bind("id_entidade", accessorEntity).Open();
  return ActiveFactorsFrom(q);
}

std::optional<double> StationStore::SpeciesGroupTara(const db::Value& grupoEspecie, int company) {
  db::Query q = TareQuery(db_, grupoEspecie, company);
  q.Open();
  return TaraFrom(q);
}

RecordingStart StationStore::LoadRecordingStart(int64_t carcaca, const db::Value& lote, bool newId) {
  db::Batch batch(db_);
  db::Query carcass(db_, sql::Carcass()), weighed(db_, sql::HalvesWeighedInLot()), next(db_, sql::NextCarcassId());
  batch.Add(carcass.Bind("ID_CARCACA_PESAGEM", carcaca));
  batch.Add(weighed.Bind("id_lote_abate", lote));
  if (newId) batch.Add(next);
  batch.Run();
  for (size_t i = 0; i < batch.Size(); ++i) batch.Check(i);
  RecordingStart start;
  if (!carcass.IsEmpty()) start.carcass = CarcassFrom(carcass);
  start.halvesWeighedInLot = weighed.FieldByName("qtde").AsInteger();
  if (newId) start.newCarcassId = next.Field(0).AsInteger();
  return start;
}

std::optional<CarcassRow> StationStore::LoadCarcass(int64_t id) {
  db::Query q(db_, sql::Carcass());
  q.Bind("ID_CARCACA_PESAGEM", id).Open();
  if (q.IsEmpty()) return std::nullopt;
  return CarcassFrom(q);
}

int64_t StationStore::NextCarcassId() { return NextValue(db_, "ORVEX_PEC.SQ_CARCACA_PESAGEM"); }
int64_t StationStore::NextScaleLogId() { return NextValue(db_, "orvex_pec.sq_carcaca_pesagem_log_balanca"); }

int64_t StationStore::HalvesWeighedInLot(const db::Value& lote) {
  db::Query q(db_, sql::HalvesWeighedInLot());
  q.Bind("id_lote_abate", lote).Open();
  return q.FieldByName("qtde").AsInteger();
}

std::optional<db::Value> StationStore::WeightClass(double total, const db::Value& especie, int company) {
  db::Query q(db_, sql::WeightClass());
  q.Bind("PESO_TOTAL", total).Bind("ID_ESPECIE_GADO", especie).Bind("CODIGO_EMPRESA", company).Open();
  if (q.IsEmpty()) return std::nullopt;
  return q.FieldByName("id_classificacao_pesagem");
}

std::string HalfWeighedElsewhereText() {
  return text::Translate("StationStore", "Atenção! Esta banda já foi pesada por outra estação de trabalho.");
}

Recorded StationStore::RecordHalf(const CarcassRow& r, bool isNew, int64_t previousId, const std::string& banda, int64_t registroAbate,
                                  const WeighingToken& token, const std::optional<TraceabilityReport>& report,
                                  const std::optional<std::string>& scaleLog, const db::Date& day) {
  // The transaction's statements go in one round trip: a statement added to `work` is one more
  // line here, checked with the others.
  db::Batch work(db_);
  db::Transaction tx(db_, work);
  db::Query write(db_, isNew ? sql::InsertCarcass() : sql::UpdateCarcass());
  const std::pair<const char*, db::Value> columns[] = {
      {"CARCACA1", r.carcaca1},
      {"PESO1", r.peso1},
      {"CARCACA2", r.carcaca2},
      {"PESO2", r.peso2},
      {"ID_CARCACA_PESAGEM", r.id},
      {"ID_CLASSIFICACAO_PESAGEM", r.classificacao},
      {"ID_QUALIDADE_CARCACA", r.qualidade},
      {"ID_TIPIFICACAO_GADO", r.tipificacaoGado},
      {"ID_TIPIFICACAO_CARCACA", r.tipificacaoCarcaca},
      {"ID_LOTE_ABATE", r.lote},
      {"ID_ESPECIE_GADO", r.especie},
      {"SEQUENCIA1", r.sequencia1},
      {"SEQUENCIA2", r.sequencia2},
      {"IMPRESSO", r.impresso},
      {"CODIGO_ALMOXARIFADO", r.codigoAlmoxarifado},
      {"ID_ENDERECO_ALMOXARIFADO", r.enderecoAlmoxarifado},
      {"TARA", r.tara},
      {"NOME_TERMINAL", r.nomeTerminal},
      {"PERCENTUAL_DESCONTO_PESO", r.percentualDesconto},
      {"ID_RACA", r.raca},
      {"ID_IDADE", r.idade},
      {"ID_DESTINO_ABATE", r.destinoAbate},
      {"ID_OCORRENCIA_ABATE", r.ocorrenciaAbate},
      {"ID_ENDERECO_ALMOXARIFADO_B", r.enderecoAlmoxarifadoB},
      {"ID_QUALIDADE_CARCACA_B", r.qualidadeB},
      {"ID_TIPIFICACAO_GADO_B", r.tipificacaoGadoB},
      {"LOCAL_PESAGEM_DIF", r.localPesagemDif},
      {"OLD_ID_CARCACA_PESAGEM", previousId},
  };
  for (const auto& [name, value] : columns)
    if (write.HasParam(name)) write.Bind(name, value);
  work.Add(write);
  db::Query link(db_, banda == "A" ? sql::LinkHalfA() : sql::LinkHalfB());
  work.Add(link.Bind("ID_CARCACA_PESAGEM", r.id).Bind("ID_REGISTRO_ABATE", registroAbate));
  db::Query recordedBy(db_, sql::InsertWeighingToken());
  work.Add(recordedBy.Bind("token", token.token)
               .Bind("ID_REGISTRO_ABATE", registroAbate)
               .Bind("banda", banda)
               .Bind("ID_CARCACA_PESAGEM", r.id)
               .Bind("peso", token.weight)
               .Bind("NOME_TERMINAL", token.terminal));
  std::optional<db::Query> message;
  if (report)
    work.Add(message.emplace(
        TraceabilityOutbox(db_, report->company).Message(OutboxOperation::Weight, report->message, r.id, report->terminal)));
  work.Run();
  for (size_t i = 0; i < work.Size(); ++i) work.Check(i);
  if (link.RowsAffected() != 1) throw db::Error(HalfWeighedElsewhereText());

  // The commit, then what follows it on the same round trip: the scale log only once the
  // commit succeeded, and the check that the row is linked to an animal of the day.
  db::Batch finish(db_);
  const size_t commit = tx.Commit(finish);
  db::Query log(db_, sql::InsertScaleLog()), linked(db_, sql::CarcassLinkOfDay());
  size_t logAt = 0;
  if (scaleLog) logAt = finish.Add(log.Bind("p_log", *scaleLog).Bind("p_id_carcaca_pesagem", r.id).Bind("p_banda", 1));
  const size_t linkedAt = finish.Add(linked.Bind("ID_CARCACA_PESAGEM", r.id).Bind("DATA_ABATE", day));
  finish.Run();
  finish.Check(commit);
  Recorded done;
  if (scaleLog) done.scaleLogError = finish.Error(logAt);
  done.linkCheckError = finish.Error(linkedAt);
  done.linkedOnDay = !done.linkCheckError && !linked.IsEmpty();
  return done;
}

std::optional<int64_t> StationStore::WeighedHalfOfAnimal(int64_t registroAbate, const std::string& banda) {
  db::Query q(db_, banda == "A" ? sql::WeighedHalfOfAnimalA() : sql::WeighedHalfOfAnimalB());
  q.Bind("ID_REGISTRO_ABATE", registroAbate).Open();
  if (q.IsEmpty()) return std::nullopt;
  return q.FieldByName("id_carcaca_pesagem").AsInteger();
}

HalfState StationStore::LoadHalfState(const std::string& token, int64_t registroAbate, const std::string& banda) {
  db::Batch batch(db_);
  db::Query ours(db_, sql::WeighingOfToken()), animal(db_, sql::AnimalHalves());
  batch.Add(ours.Bind("token", token));
  batch.Add(animal.Bind("ID_REGISTRO_ABATE", registroAbate));
  batch.Run();
  for (size_t i = 0; i < batch.Size(); ++i) batch.Check(i);
  HalfState state;
  if (!ours.IsEmpty()) state.recordedAs = ours.FieldByName("id_carcaca_pesagem").AsInteger();
  if (!animal.IsEmpty()) {
    state.animalCarcass = animal.FieldByName("id_carcaca_pesagem").AsInteger();
    if (!animal.FieldByName(banda == "A" ? "data_pesagem_banda_a" : "data_pesagem_banda_b").IsNull())
      state.halfCarcass = state.animalCarcass;
  }
  return state;
}

std::vector<std::string> StationStore::MissingTokens(const std::vector<std::string>& tokens) {
  if (tokens.empty()) return {};
  std::string array = "{";
  for (const std::string& t : tokens) array += (array.size() > 1 ? "," : "") + t;  // tokens are hex and dashes
  array += "}";
  db::Query q(db_, sql::RecordedTokens());
  q.Bind("tokens", array).Open();
  std::set<std::string> present;
  for (q.First(); !q.Eof(); q.Next()) present.insert(q.FieldByName("token").AsString());
  std::vector<std::string> missing;
  for (const std::string& t : tokens)
    if (!present.count(t)) missing.push_back(t);
  return missing;
}

bool StationStore::CarcassLinkedOnDay(int64_t carcaca, const db::Date& day) {
  db::Query q(db_, sql::CarcassLinkOfDay());
  q.Bind("ID_CARCACA_PESAGEM", carcaca).Bind("DATA_ABATE", day).Open();
  return !q.IsEmpty();
}

void StationStore::DeleteCarcass(int64_t carcaca) { db::Query(db_, sql::DeleteCarcass()).Bind("ID_CARCACA_PESAGEM", carcaca).ExecSQL(); }

void StationStore::AppendScaleLog(const std::string& text, int64_t logId, int64_t carcaca, int banda) {
  db::Query q(db_, sql::AppendScaleLog());
  q.Bind("p_log", text).Bind("p_id_carcaca_pesagem_log_balanca", logId).Bind("p_id_carcaca_pesagem", carcaca).Bind("p_banda", banda);
  q.ExecSQL();
}

void StationStore::InsertScaleLog(const std::string& text, int64_t carcaca, int banda) {
  db::Query(db_, sql::InsertScaleLog()).Bind("p_log", text).Bind("p_id_carcaca_pesagem", carcaca).Bind("p_banda", banda).ExecSQL();
}

std::optional<LastWeighing> StationStore::LoadLastWeighing(const db::Date& day, int company) {
  db::Query q(db_, sql::LastWeighings());
  q.Bind("data_abate", day).Bind("codigo_empresa", company).Open();
  if (q.IsEmpty()) return std::nullopt;
  LastWeighing w;
  w.loteEcotrace = LoteEcotrace(q.FieldByName("id_ordem_compra_gado"), q.FieldByName("sequencia_lote"));
  w.banda = q.FieldByName("banda").AsString();
  w.carcaca = q.FieldByName("id_carcaca_pesagem").AsInteger();
  w.bothHalves = q.FieldByName("possui_duas_bandas").AsInteger() == 2;
  w.peso = q.FieldByName("peso").AsFloat();
  w.pesoTotal = q.FieldByName("peso_total").AsFloat();
  w.especie = q.FieldByName("id_especie_gado");
  w.sequenciaAbate = q.FieldByName("sequencia_abate").AsInteger();
  return w;
}

int64_t StationStore::CurrentAccountOfCarcass(int64_t carcaca) {
  db::Query q(db_, sql::CurrentAccountOfCarcass());
  q.Bind("id_carcaca_pesagem", carcaca).Open();
  return q.Eof() ? 0 : q.FieldByName("sequencial_conta_corrente").AsInteger();
}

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
  if (currentAccount > 0) db::Query(db_, sql::DeleteCurrentAccountEntry()).Bind("sequencial_conta_corrente", currentAccount).ExecSQL();
  if (cancel) TraceabilityOutbox(db_, cancel->company).Add(OutboxOperation::Cancel, cancel->message, carcaca, cancel->terminal);
  tx.Commit();
}

bool StationStore::HalfStillWeighed(int64_t carcaca, int half) {
  db::Query q(db_, half == 1 ? sql::WeighedHalfOfCarcassA() : sql::WeighedHalfOfCarcassB());
  q.Bind("ID_CARCACA_PESAGEM", carcaca).Open();
  return !q.IsEmpty();
}

}  // namespace station
