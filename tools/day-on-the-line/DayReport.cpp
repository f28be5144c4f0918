/*
 * Works out the day's figures by comparing what the scale showed, what the database recorded and
 * what the service's journal holds. RecordedHalves and Deliveries load the two records, keyed by
 * sequence and half, and weights are compared as the text WeightKey makes. Collect joins them with
 * the presented halves and the station probe's observations into a DayFigures, which ToJson and
 * ToText then write out. PendingMessages makes one of these comparisons alone, without the probe.
 */
#include "DayReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace day {

// One decimal as text, so that weights computed in different ways compare equal: 152.5 less a tare
// of 2.5 and a stored 150.04 both give "150.0".
std::string WeightKey(double kg) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::round(kg * 10) / 10);
  return text;
}

namespace {

// The question the station asks when the scale comes back without the empty scale seen.
bool IsNewHalfQuestion(const std::string& text) { return text.starts_with("A balança voltou sem passar vazia"); }

std::string Key(double kg) { return WeightKey(kg); }

struct RecordedHalf {
  std::string key;  // weight
  long long order = 0;
};

// Recorded halves by (sequence, half).
std::map<std::pair<int, int>, RecordedHalf> RecordedHalves(const DayRig& rig) {
  std::map<std::pair<int, int>, RecordedHalf> halves;
  // Each carcass row yields up to two entries, half 1 from peso1 and half 2 from peso2. A half
  // without a weighing date or with no positive weight is left out, so an entry in the map means
  // that the half was recorded. A missing weighing order reads as 0.
  for (const auto& row :
       rig.Query("SELECT r.sequencia_abate, 1, c.peso1, COALESCE(r.ordem_pesagem_banda_a, 0) FROM orvex_pec.registro_abate r "
                 "JOIN orvex_pec.carcaca_pesagem c ON c.id_carcaca_pesagem = r.id_carcaca_pesagem "
                 "WHERE r.data_pesagem_banda_a IS NOT NULL AND c.peso1 > 0 "
                 "UNION ALL SELECT r.sequencia_abate, 2, c.peso2, COALESCE(r.ordem_pesagem_banda_b, 0) FROM orvex_pec.registro_abate r "
                 "JOIN orvex_pec.carcaca_pesagem c ON c.id_carcaca_pesagem = r.id_carcaca_pesagem "
                 "WHERE r.data_pesagem_banda_b IS NOT NULL AND c.peso2 > 0"))
    halves[{std::stoi(row[0]), std::stoi(row[1])}] = {Key(std::stod(row[2])), std::stoll(row[3])};
  return halves;
}

struct Delivery {
  int sequencia = 0, banda = 0;
  std::string peso, body;
  std::set<std::string> keys;
};

// Returns the weight messages answered with status 200, in the order of the journal, repeats
// included; Collect needs that order to see overtaking. The body is JSON held as text inside the
// journal's JSON line, hence the second parse. Lines that do not parse are passed over.
std::vector<Delivery> Deliveries(const DayRig& rig) {
  std::vector<Delivery> out;
  std::ifstream in(rig.JournalPath());
  for (std::string line; std::getline(in, line);) {
    const auto entry = json::ParseObject(line);
    if (!entry || json::MemberText(*entry, "path") != "/Ecotrace/AtualizaPeso" || json::MemberText(*entry, "status") != "200") continue;
    const std::string bodyText = json::MemberText(*entry, "body").value_or("");
    const auto body = json::ParseObject(bodyText);
    if (!body) continue;
    Delivery d;
    d.body = bodyText;
    // Only the member names are kept, so that Collect can compare the shape of bodies whose values
    // differ.
    for (auto member = body->begin(); member != body->end(); ++member) d.keys.insert(member.key());
    d.sequencia = std::atoi(json::MemberText(*body, "in_nr_sequencial").value_or("0").c_str());
    d.banda = std::atoi(json::MemberText(*body, "in_nr_banda").value_or("0").c_str());
    std::string peso = json::MemberText(*body, "in_peso").value_or("");
    // The value can carry quotation marks of its own, on which stod would throw. An empty weight
    // stays "", which equals no recorded key and so counts as a bad body.
    std::erase(peso, '"');
    d.peso = peso.empty() ? "" : Key(std::stod(peso));
    out.push_back(std::move(d));
  }
  return out;
}

// The list must not be empty, since rank and back() read an element; Collect passes only lists
// that hold at least one recording.
Latency Stats(std::vector<double> ms) {
  Latency l;
  std::sort(ms.begin(), ms.end());
  l.count = static_cast<int>(ms.size());
  // Nearest rank, so the result is a measured value and not an average: with 3 values p50 takes
  // ceil(1.5) = 2, index 1, and p99 takes ceil(2.97) = 3, index 2.
  const auto rank = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(p * ms.size())) - 1)]; };
  l.p50 = rank(0.5);
  l.p99 = rank(0.99);
  l.max = ms.back();
  return l;
}

// Whether a line the operator saw listed `tag` ("15B") among the halves set aside.
bool SetAsideShown(const std::set<std::string>& lines, const std::string& tag) {
  static const std::string kSetAside = "Bandas postas de lado (pesadas só quando indicadas): ";
  for (const std::string& line : lines) {
    const auto at = line.find(kSetAside);
    if (at == std::string::npos) continue;
    // The list is split at commas and whole tags are compared: "14A, 15B" gives "14A" and "15B",
    // so asking for "5B" does not match "15B".
    std::istringstream halves(line.substr(at + kSetAside.size()));
    for (std::string half; std::getline(halves, half, ',');)
      if (half.erase(0, half.find_first_not_of(' ')) == tag) return true;
  }
  return false;
}

}  // namespace

// Counts recorded halves without an accepted delivery. Repeated deliveries collapse in the set,
// and the delivered weight is not compared here; Collect does that.
int PendingMessages(const DayRig& rig) {
  std::set<std::pair<int, int>> delivered;
  for (const Delivery& d : Deliveries(rig)) delivered.insert({d.sequencia, d.banda});
  int pending = 0;
  for (const auto& [half, recorded] : RecordedHalves(rig)) pending += delivered.count(half) ? 0 : 1;
  return pending;
}

// Presented halves carry no sequence number, so they are matched to recordings by net weight
// alone. The counts therefore rely on the day's halves having different weights at one decimal.
DayFigures Collect(const DayRig& rig, const std::vector<Presented>& presented, const StationProbe& probe, int operatorRestarts,
                   const TrueWeight& trueWeight, const TagOfWeight& tagOf) {
  DayFigures f;
  const auto recorded = RecordedHalves(rig);
  std::map<std::string, int> recordedByWeight;
  for (const auto& [half, r] : recorded) ++recordedByWeight[r.key];
  f.recorded = static_cast<int>(recorded.size());
  f.presented = static_cast<int>(presented.size());
  std::set<std::string> shown;
  for (const Presented& p : presented) {
    const std::string key = Key(p.gross - kTara);
    shown.insert(key);
    const int times = recordedByWeight.count(key) ? recordedByWeight[key] : 0;
    // A half shown while the scale was away is counted here and never as missed, even if no
    // recording has its weight.
    if (p.scaleAway) ++f.scaleAway;
    if (times == 0 && !p.scaleAway) {
      // A half the station did not see arrive is set aside when the operator names a later one:
      // the amber line names it, to be weighed when the operator names it.
      if (SetAsideShown(probe.Statuses(), tagOf(p.gross - kTara))) {
        ++f.setAside;
      } else {
        ++f.missed;
        // Said when a message of the station names the weight.
        const auto messages = probe.Messages();
        if (std::none_of(messages.begin(), messages.end(),
                         [&key](const Shown& m) { return m.text.find(key + " kg") != std::string::npos; }))
          ++f.missedUnsaid;
      }
    }
    // One recording is expected for a weight, the rest are extra: 3 recordings add 2.
    if (times > 1) f.recordedTwice += times - 1;
  }
  // A weight no half showed was recorded from something else (a stale or repeated reading).
  for (const auto& [key, times] : recordedByWeight)
    if (!shown.count(key)) f.recordedTwice += times;
  for (const auto& [half, r] : recorded) {
    // A half whose true weight is not known counts as wrong too.
    const std::optional<std::string> truth = trueWeight(half.first, half.second);
    if (!truth || *truth != r.key) ++f.onWrongHalf;
  }

  std::set<std::pair<int, int>> delivered;
  long long latestOrder = 0;
  std::set<std::string> firstKeys;
  std::map<std::pair<int, int>, int> copies;
  for (const Delivery& d : Deliveries(rig)) {
    const std::pair<int, int> half{d.sequencia, d.banda};
    const auto it = recorded.find(half);
    // The first delivery sets the member names that the later ones are held against.
    if (firstKeys.empty()) firstKeys = d.keys;
    // The same body as every other weight message, with the weight the half was recorded with.
    if (it == recorded.end() || it->second.key != d.peso || d.keys != firstKeys) ++f.badBodies;
    // A second copy is the price of a delivery whose answer was lost (the database or the host
    // went while the service was taking it); a third would be a fault.
    if (++copies[half] == 3) ++f.deliveredThrice;
    // Copies after the first stop here, so a repeat is not also taken for an overtaken message.
    // Three copies of a half add 2 to deliveredTwice and 1 to deliveredThrice.
    if (!delivered.insert(half).second) {
      ++f.deliveredTwice;
      continue;
    }
    if (it == recorded.end()) continue;
    // latestOrder is the highest weighing order delivered so far. Deliveries with orders 1, 3, 2
    // count one overtaken, the last.
    if (it->second.order < latestOrder) ++f.overtaken;
    latestOrder = std::max(latestOrder, it->second.order);
  }
  f.delivered = static_cast<int>(delivered.size());
  for (const auto& [half, r] : recorded) f.pending += delivered.count(half) ? 0 : 1;
  // Querying a table that does not exist would throw, so its presence is asked first; without it
  // outboxPending keeps its -1.
  if (rig.TableExists("orvex_mat.integracao_saida"))
    f.outboxPending = std::stoi(rig.Query("SELECT count(*) FROM orvex_mat.integracao_saida WHERE situacao <> 'ENVIADO'")[0][0]);

  f.labelsPrinted = rig.LabelsPrinted();
  // Each message falls into one class: printing failure, new-half question, or other. Only the
  // others keep their text, for the end of the report.
  for (const Shown& m : probe.Messages()) {
    if (m.text.starts_with("Erro ao Imprimir Etiqueta"))
      ++f.printingFailures;
    else if (IsNewHalfQuestion(m.text))
      ++f.questions;
    else
      f.messages.push_back(m.text);
  }
  f.otherMessages = static_cast<int>(f.messages.size());
  f.operatorRestarts = operatorRestarts;
  f.halvesNamed = probe.Choices();

  // A recording goes into "all" and into the list of its own fault, so the counts of the separate
  // faults add up to that of "all".
  std::map<std::string, std::vector<double>> byFault;
  for (const Recording& r : probe.Recordings()) {
    byFault["all"].push_back(r.ms);
    byFault[r.fault].push_back(r.ms);
  }
  for (auto& [fault, ms] : byFault) f.latency[fault] = Stats(std::move(ms));
  return f;
}

// stod skips the blanks before the number and stops at the unit: "51200 kB" gives 50. Where the
// file or the line is not there, the result is 0.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024;  // given in kB
  return 0;
}

// The two resident memory figures are not set by Collect; they stay 0 unless its caller fills them
// in. An outbox_pending of -1 is written as it is and means no table.
json::Value DayFigures::ToJson() const {
  json::Value v = {{"halves_presented", presented},
                   {"halves_passed_while_scale_away", scaleAway},
                   {"halves_recorded", recorded},
                   {"recorded_twice", recordedTwice},
                   {"missed", missed},
                   {"missed_without_a_message", missedUnsaid},
                   {"set_aside_and_shown", setAside},
                   {"on_a_wrong_half", onWrongHalf},
                   {"new_half_questions", questions},
                   {"messages_delivered", delivered},
                   {"messages_delivered_twice", deliveredTwice},
                   {"messages_delivered_three_times", deliveredThrice},
                   {"messages_pending", pending},
                   {"messages_overtaken_by_a_later_half", overtaken},
                   {"messages_with_other_bodies", badBodies},
                   {"outbox_pending", outboxPending},
                   {"labels_printed", labelsPrinted},
                   {"printing_failures_shown", printingFailures},
                   {"other_messages_shown", otherMessages},
                   {"operator_restarts", operatorRestarts},
                   {"halves_named", halvesNamed},
                   {"resident_mb_at_half_100", residentAtHalfMb},
                   {"resident_mb_at_last_half", residentAtEndMb}};
  json::Value lat = json::Value::object();
  for (const auto& [fault, l] : latency) lat[fault] = {{"count", l.count}, {"p50_ms", l.p50}, {"p99_ms", l.p99}, {"max_ms", l.max}};
  v["recording_latency"] = lat;
  v["messages_shown"] = messages;
  return v;
}

// Unlike the JSON, the text leaves out the outbox figure when there is no table.
std::string DayFigures::ToText() const {
  std::ostringstream o;
  o << "halves shown by the scale       " << presented << " (" << scaleAway << " while the scale was away)\n"
    << "halves recorded                 " << recorded << "\n"
    << "recorded twice                  " << recordedTwice << "\n"
    << "missed                          " << missed << " (without a message: " << missedUnsaid << ")\n"
    << "set aside, named on the screen  " << setAside << "\n"
    << "on a wrong half                 " << onWrongHalf << "\n"
    << "operator asked: new half?       " << questions << "\n"
    << "messages delivered              " << delivered << " (twice: " << deliveredTwice << ", three times or more: " << deliveredThrice
    << ", other bodies: " << badBodies << ")\n"
    << "messages pending                " << pending
    << (outboxPending >= 0 ? " (outbox pending " + std::to_string(outboxPending) + ")" : "") << "\n"
    << "overtaken by a later half's     " << overtaken << " (order is kept within a half)\n"
    << "labels printed                  " << labelsPrinted << "\n"
    << "printing failures shown         " << printingFailures << "\n"
    << "other messages shown            " << otherMessages << "\n"
    << "operator restarts of reading    " << operatorRestarts << "\n"
    << "halves named by the operator    " << halvesNamed << "\n"
    << "station's resident memory (MB)  " << std::lround(residentAtHalfMb) << " at half " << kMemoryHalf << ", "
    << std::lround(residentAtEndMb) << " at the last\n"
    << "recording latency (ms)          count      p50      p99      max\n";
  for (const auto& [fault, l] : latency) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-30s %5d %8.0f %8.0f %8.0f\n", fault.c_str(), l.count, l.p50, l.p99, l.max);
    o << line;
  }
  // The ratio needs recordings of both kinds: medians of 300 ms hanging and 100 ms with no fault
  // print 3.
  if (latency.count("none") && latency.count("service hanging"))
    o << "  service hanging / none, ratio of the medians: " << latency.at("service hanging").p50 / latency.at("none").p50 << "\n";
  // Grouped by the first 120 bytes, so long messages that differ only after that share one line
  // and one count.
  std::map<std::string, int> counted;
  for (const auto& m : messages) ++counted[m.substr(0, 120)];
  for (const auto& [m, n] : counted) o << "  shown " << n << "x: " << m << "\n";
  return o.str();
}

}  // namespace day
