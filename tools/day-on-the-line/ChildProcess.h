#pragma once
// A simulator process of the rig: its standard input takes commands, its standard output is read
// line by line on a thread of its own, its standard error goes to a log file.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace day {

class ChildProcess {
 public:
  using LineHandler = std::function<void(const std::string&)>;
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errorLog,
               LineHandler onLine = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Send(const std::string& line);
  // The first output line (seen so far or to come) that contains `text`, within the limit.
  std::optional<std::string> WaitLine(const std::string& text, std::chrono::milliseconds limit);
  // True once the process has ended by itself, within the limit.
  bool WaitExit(std::chrono::milliseconds limit);
  void Terminate();

 private:
  void Read();
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
  LineHandler onLine_;
};

}  // namespace day
