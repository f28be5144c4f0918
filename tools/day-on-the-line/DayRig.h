#pragma once
// The rig around the station: a private PostgreSQL cluster with the day's rows, and the scale,
// traceability service and label printer simulators, each with the faults it can be given.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace day {

using Rows = std::vector<std::vector<std::string>>;

struct RigPaths {
  std::string source;  // the source tree: scripts/, db/
  std::string tools;   // the built simulators: <tools>/scale-sim/scale-sim, ...
  std::string work;    // cluster, logs, printed labels, the service's journal
};

class DayRig {
 public:
  explicit DayRig(RigPaths paths);
  ~DayRig();

  // The cluster (created once, started), a fresh database and its schema.
  void StartDatabase();
  const std::string& ConnInfo() const { return conninfo_; }
  // Simulators on free loopback ports; the scale plays `script` at `rate` frames a second once told to.
  void StartSimulators(const std::string& script, int rate, ChildProcess::LineHandler onScaleLine);
  // A second line with its own scale and workstation (BALANCA02, line 2; BALANCA01 on line 1):
  // `animals` of its own, numbered from `firstSequence` + 1, classified between line 1's.
  void StartSecondLine(const std::string& script, int rate, ChildProcess::LineHandler onLine, int animals, int firstSequence);
  // Today's lots, the workstation BALANCA01 and the integration, on the simulators' addresses.
  void Seed(int animals);

  void Go();  // the scales start playing
  ChildProcess& Scale() { return *scale_; }

  // Faults.
  void CrashDatabase();
  void StartDatabaseAgain();
  void KillConnections();
  void DropScale(int ms);
  void DropScaleWhenEmpty(int ms);        // as the carcass on the scale leaves
  void Service(const std::string& mode);  // hang, refuse, answer
  void Printer(bool on);

  Rows Query(const std::string& sql) const;
  void Exec(const std::string& sql) const;
  bool TableExists(const std::string& name) const;
  int LabelsPrinted() const;
  std::string JournalPath() const { return paths_.work + "/ecotrace-journal.jsonl"; }
  const RigPaths& Paths() const { return paths_; }

 private:
  std::string Run(const std::string& command) const;
  void StartScale(std::unique_ptr<ChildProcess>& scale, const std::string& name, const std::string& script, int rate,
                  ChildProcess::LineHandler onLine, int& port);

  RigPaths paths_;
  std::string cluster_, conninfo_;
  std::unique_ptr<ChildProcess> scale_, scale2_, service_, printer_;
  int scalePort_ = 0, scale2Port_ = 0, servicePort_ = 0, printerPort_ = 0;
  mutable std::mutex commands_;
};

}  // namespace day
