/*
 * Runs a program with its input and output on pipes and hands its output over line by line. The
 * constructor spawns the process and starts a thread in Read, which stores lines under mutex_ and
 * wakes WaitLine and WaitExit. Send writes commands from the caller's thread. Terminate stops and
 * reaps the process, and the destructor calls it before joining the reader.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace day {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errorLog,
                           LineHandler onLine)
    : onLine_(std::move(onLine)) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps these descriptors out of other children; a stray copy of a write end would
  // hold back the end of file. The dup2 copies at 0 and 1 stay open.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  // With this end still open here, read would never return 0 and the destructor's join would hang.
  close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  if (failed) throw std::runtime_error("cannot start " + argv[0]);
  reader_ = std::thread([this] { Read(); });
}

ChildProcess::~ChildProcess() {
  Terminate();
  if (reader_.joinable()) reader_.join();
  close(out_);
}

void ChildProcess::Read() {
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out_, buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, static_cast<size_t>(n));
    // A read may stop inside a line: "ab\ncd" publishes "ab" and keeps "cd" for the next read.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      // Called on the reader thread without the lock, and before WaitLine can find the line.
      if (onLine_) onLine_(line);
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
      changed_.notify_all();
    }
  }
  std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void ChildProcess::Send(const std::string& line) {
  const std::string text = line + "\n";
  if (in_ >= 0 && write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("cannot command a simulator");
}

std::optional<std::string> ChildProcess::WaitLine(const std::string& text, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  std::optional<std::string> found;
  // Tested at once, so earlier lines count. Nothing is consumed: the same text finds the same line
  // again.
  changed_.wait_for(lock, limit, [&] {
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return (found = l).has_value();
    return ended_;
  });
  return found;
}

bool ChildProcess::WaitExit(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return ended_; });
}

void ChildProcess::Terminate() {
  if (pid_ <= 0) return;
  if (in_ >= 0) close(in_);
  in_ = -1;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace day
