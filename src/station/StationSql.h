#pragma once
// Every statement of the weighing station, in one place so that they can be read and
// index-checked together. Each function returns the same text on every call (built once).
// Parameters are ":name" and always bound; result labels in double quotes are the ones the
// grids and the station's routines read ("Número Carcaça1", "Média @", ...).
#include <string>

namespace station::sql {

// --- Working queries -------------------------------------------------------------------------

// Queue of classified halves not yet weighed. :data_abate, :codigo_empresa, :limite (the first
// rows only; null reads them all). Sorted by classification time, then half (A before B);
// linha = 1 is the next half to weigh.
const std::string& Queue();
// Open lots of the day. :DATA_ABATE, :codigo_empresa.
const std::string& OpenLots();
const std::string& OtherTerminalOnQueue();
// The carcass row being recorded. :ID_CARCACA_PESAGEM (no row when the animal has none yet).
const std::string& Carcass();
// Writing the carcass row. Parameters are the column names (:CARCACA1 takes "Número Carcaça1",
// :PESO1 takes "Peso", ...); the key of the update is :OLD_ID_CARCACA_PESAGEM.
const std::string& UpdateCarcass();
const std::string& InsertCarcass();
// A new carcass row's key (column sequencial).
const std::string& NextCarcassId();
// Halves already weighed in a lot (column qtde, null when the lot has no animal). :id_lote_abate.
const std::string& HalvesWeighedInLot();
// Weight class of a total. :PESO_TOTAL, :ID_ESPECIE_GADO, :CODIGO_EMPRESA (bounds inclusive).
const std::string& WeightClass();
// The day's weighed halves of the company, most recent first (reversal).
// :data_abate, :codigo_empresa.
const std::string& LastWeighings();
// The day's weighed halves of the company; linha = 1 is the most recent. :DATA_ABATE,
// :CODIGO_EMPRESA, :LIMITE (the most recent rows only; null reads them all).
const std::string& Weighed();
// Header of the lot in progress: its animals begun (carcass rows) and its animals. :id_lote_abate.
const std::string& LotHeader();
// Company parameters. :codigo_empresa.
const std::string& CompanyParameters();
// The workstation's scale row. :CODIGO_EMPRESA, :ESTACAO.
const std::string& StationScale();
const std::string& StationLine();
// Tare of a species group. :id_grupo_especie, :codigo_empresa.
const std::string& SpeciesGroupTare();
// Appends to the scale log row or creates it. :p_log, :p_id_carcaca_pesagem_log_balanca,
// :p_id_carcaca_pesagem, :p_banda.
// A scale log row of its own, keyed from its sequence. :p_log, :p_id_carcaca_pesagem, :p_banda.
const std::string& InsertScaleLog();
const std::string& InsertScaleLogOnce();
// A row when the traceability integration is registered.
const std::string& TraceabilityIntegration();

// --- Summaries (lot id :id_lote_abate, except DayTotals) -------------------------------------

const std::string& LotTotals();
// :DATA_ABATE, :ID_LINHA_PRODUCAO.
const std::string& DayTotals();
// The same of the lot's production line, as LotTotals gives it (line 0 while the lot has no
// half to total). :DATA_ABATE, :id_lote_abate.
const std::string& DayTotalsOfLot();
const std::string& LotByTyping();
const std::string& LotByClass();
const std::string& LotAverages();
const std::string& LotAveragesBySex();
const std::string& LotByNomenclature();

// --- Statements the station's routines run -----------------------------------------------------

// Weighing parameters, the agent's row (:id_entidade) before the general ones; columns
// Tipo_Fator, Fator, K, fator_macho, fator_femea. The first reads every row (ParametroPesagem),
// the second only active rows enabled for the process (CarregaFatoresTara).
const std::string& AllWeighingFactors();
const std::string& ActiveWeighingFactors();
// Animal's weighing time (server clock) and link, for half A / half B.
// :ID_CARCACA_PESAGEM, :ID_REGISTRO_ABATE.
const std::string& LinkHalfA();
const std::string& LinkHalfB();
// The carcass row linked to the animal of the date. :ID_CARCACA_PESAGEM, :DATA_ABATE.
const std::string& CarcassLinkOfDay();
// Deletes a carcass row (failed link check; reversal of a carcass's only half). :ID_CARCACA_PESAGEM.
// Whether a half is weighed, after a lost connection left it in doubt: the animal's half
// (:ID_REGISTRO_ABATE, gives its carcass row) and the carcass row's half (:ID_CARCACA_PESAGEM).
const std::string& WeighedHalfOfCarcassA();
const std::string& WeighedHalfOfCarcassB();
const std::string& DeleteCarcass();
// The token of a recording, written with it. :token, :ID_REGISTRO_ABATE, :banda,
// :ID_CARCACA_PESAGEM, :peso, :NOME_TERMINAL.
const std::string& InsertWeighingToken();
// After a lost connection, in one round trip: the recording of :token (its carcass row) and the
// animal :ID_REGISTRO_ABATE as it stands (its carcass row, each half's weighing time).
const std::string& WeighingOfToken();
const std::string& AnimalHalves();
// Which of the tokens in :tokens (a text array literal) are recorded.
const std::string& RecordedTokens();
// Reversal: clears the half's weighing date of the animal. :ID_CARCACA_PESAGEM.
const std::string& UnlinkHalfA();
const std::string& UnlinkHalfB();
// Reversal with the other half kept: zero weight, clear the current-account link, new class.
// :ID_CARCACA_PESAGEM, :ID_CLASSIFICACAO_PESAGEM.
const std::string& ClearWeightOfHalfA();
const std::string& ClearWeightOfHalfB();
// First current-account entry of a carcass (column sequencial_conta_corrente). :id_carcaca_pesagem.
const std::string& CurrentAccountOfCarcass();
// Deletes the entry unless a carcass row still points at it. :sequencial_conta_corrente.
const std::string& DeleteCurrentAccountEntry();

}  // namespace station::sql
