#pragma once
// The station's statements over one explicit connection, returning plain rows. Tables that the
// screen only shows (queue, weighed halves, lot header, summaries) travel as data sets for the
// grids; everything the station's logic reads is a typed field.
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/serial/SerialSettings.h"
#include "station/StationRecords.h"
#include "station/WeighingCore.h"
#include "traceability/TraceabilityOutbox.h"

namespace station {

// Rows of the queue and of the weighed grid read at a time: the screen shows about fifteen of
// each, the cycle needs the first.
constexpr int kQueueRowsRead = 40;
constexpr int kWeighedRowsRead = 40;

// The screen's reads of one refresh, sent together: the queue's first rows, and with them what
// the request names. The lot's header and summary are of the lot the caller expects the queue to
// be on; it checks the queue's next half and reads another lot's on its own when it guessed wrong.
// What a refresh reads besides the queue and the header of the lot shown.
struct RefreshParts {
  bool openLots = false;  // and the minimum weight
  bool weighed = false;   // the weighed grid
  bool factors = false;   // the active factors and the tare, of RefreshRequest::factorsOf
  bool summaries = true;  // the lot's summaries
};

struct RefreshRequest {
  int queueRows = 0;    // 0: the whole queue
  int weighedRows = 0;  // 0: the day's every weighed half
  RefreshParts parts;
  std::optional<int64_t> lote;
  // The purchase agent and species group whose active factors and tare come along.
  std::pair<int64_t, db::Value> factorsOf;
};

// A lot's summary and header as read together; the header's failure is kept for the caller to
// throw once the summary is shown (a summary's own failure only leaves grids empty).
struct LotShown {
  LotSummary summary;
  LotHeader header;
  std::exception_ptr headerError;
};

// What a refresh read. The queue's failure is thrown by the load; the others' failures are kept
// and thrown when the caller reaches them, in the order the screen shows them.
struct Refreshed {
  Queue queue;
  LotShown lot;
  std::vector<OpenLot> openLots;
  WeighedHalves weighed;
  std::optional<WeighingFactors> activeFactors;
  std::optional<double> tara;
  std::exception_ptr openLotsError, weighedError, factorsError, taraError;
};

// What the recording reads before it writes, in one round trip.
struct RecordingStart {
  std::optional<CarcassRow> carcass;
  int64_t halvesWeighedInLot = 0;
  int64_t newCarcassId = 0;  // 0 when not asked for
};

// What the recording's second round trip tells besides the commit.
struct Recorded {
  bool linkedOnDay = false;
  // Another terminal that recorded a half of the station's queue in the last seconds: two scales
  // weigh one queue, and each binds its weights to halves the other may have on its scale.
  std::optional<std::string> otherTerminalOnQueue;
  std::exception_ptr scaleLogError, linkCheckError;
};

// What a recording or a reversal owes the traceability service, written to its outbox in the
// same transaction.
struct TraceabilityReport {
  int company = 0;
  std::string terminal;
  traceability::WeightMessage message;
};

// The refusal of a half that another workstation weighed first.
std::string HalfWeighedElsewhereText();

// The recording's link to the animal took nothing: its half was weighed, or the animal was given
// its carcass row, by another station since the queue was read. Nothing was written.
class HalfNotLinked : public db::Error {
 public:
  HalfNotLinked() : db::Error(HalfWeighedElsewhereText()) {}
};

class StationStore {
 public:
  explicit StationStore(db::Connection& connection) : db_(connection) {}

  db::Connection& Connection() const { return db_; }

  // The production line the station weighs: its queue, weighed grid, open lots and last weighings
  // are that line's. None: every line of the company, as one scale weighing them all.
  void SetProductionLine(std::optional<int> line) { line_ = line; }
  std::optional<int> ProductionLine() const { return line_; }

  int CurrentCompany();
  db::Date ServerDate();
  // Which database this is, as the station's journal is tied to it: "<system identifier>/<name>".
  std::string DatabaseIdentity();
  CompanyParameters LoadCompanyParameters(int company);
  // The workstation's scale row: its serial port and settings; nullopt when the row is missing.
  std::optional<serial::SerialSettings> LoadStationPort(int company, const std::string& terminal);
  // The production line named on the workstation's scale row, when it names one.
  std::optional<int> LoadStationLine(int company, const std::string& terminal);
  bool TraceabilityRegistered();

  // `rows`: the first rows of the queue only (0: all of it).
  Queue LoadQueue(const db::Date& day, int company, int rows = 0);
  Refreshed LoadRefresh(const db::Date& day, int company, const RefreshRequest& request);
  // `rows`: the most recent rows only (0: all of them).
  WeighedHalves LoadWeighed(const db::Date& day, int company, int rows = 0);
  LotHeader LoadLotHeader(int64_t lote);
  // The summary and the header of a lot in one round trip.
  LotShown LoadLot(int64_t lote, const db::Date& day);

  // Factors of the purchase agent before the general ones: every row, or only the active ones
  // enabled for the process (nullopt when there is none or one of its factors is empty).
  WeighingFactors LoadFactors(int64_t accessorEntity);
  std::optional<WeighingFactors> LoadActiveFactors(int64_t accessorEntity);
  std::optional<double> SpeciesGroupTara(const db::Value& speciesGroup, int company);

  // Recording
  // The carcass row, the lot's weighed halves and, when `newId`, a new carcass key together.
  RecordingStart LoadRecordingStart(int64_t carcaca, const db::Value& lote, bool newId);
  int64_t NextCarcassId();
  std::optional<db::Value> WeightClass(double total, const db::Value& species, int company);
  // The carcass row, the animal's weighing time and link and the message to the traceability
  // service, in one transaction; throws when another workstation weighed the half meanwhile. Two
  // round trips: the transaction's statements, then the commit with the scale log (`scaleLog`,
  // when there is one, written only once committed) and the check that the row is linked to an
  // animal of `day`; with them, another terminal's recent recording on the station's queue.
  Recorded RecordHalf(const CarcassRow& row, bool isNew, int64_t previousId, const std::string& banda, int64_t slaughterRecord,
                      const WeighingToken& token, const std::optional<TraceabilityReport>& report,
                      const std::optional<std::string>& scaleLog, const db::Date& day);
  // Whether the recording of `token` happened and how the animal's half stands, in one round trip.
  HalfState LoadHalfState(const std::string& token, int64_t slaughterRecord, const std::string& banda);
  // The tokens of `tokens` the server does not have.
  std::vector<std::string> MissingTokens(const std::vector<std::string>& tokens);
  void DeleteCarcass(int64_t carcaca);
  void InsertScaleLog(const std::string& text, int64_t carcaca, int banda);
  // The same, unless the carcass already has this very log.
  void InsertScaleLogOnce(const std::string& text, int64_t carcaca, int banda);

  // Reversal
  std::optional<LastWeighing> LoadLastWeighing(const db::Date& day, int company);
  int64_t CurrentAccountOfCarcass(int64_t carcaca);
  // Clears the half (or deletes the carcass row with its only half), the current-account entry
  // (when not 0) and writes the cancel for the traceability service, in one transaction.
  void ReverseHalf(int64_t carcaca, int half, bool bothHalves, const db::Value& classOfRemainingHalf, int64_t currentAccount,
                   const std::optional<TraceabilityReport>& cancel);
  // Whether the carcass row still holds a weighed half (1 A, 2 B).
  bool HalfStillWeighed(int64_t carcaca, int half);

 private:
  db::Value Line() const { return line_ ? db::Value(*line_) : db::Value(); }

  db::Connection& db_;
  std::optional<int> line_;
};

}  // namespace station
