#pragma once
// A unix-socket relay between a client and the test cluster, for the faults a plant's network and
// server produce: every connection dropped at once (a server restart), new connections refused
// for a while (the server still away), or a connection cut when the client sends a given text
// (before it reaches the server, or right after it did, so the server acts without answering).
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class DbProxy {
 public:
  // Relays to the PostgreSQL socket in `upstreamDir` (port 5432).
  explicit DbProxy(const std::string& upstreamDir);
  ~DbProxy();
  DbProxy(const DbProxy&) = delete;
  DbProxy& operator=(const DbProxy&) = delete;

  // The libpq host (a socket directory) that reaches the server through the relay.
  const std::string& Host() const { return dir_; }

  void DropAll();
  void SetRefusing(bool refusing);
  enum class Cut { BeforeForwarding, AfterForwarding };
  // The `nth` next client message that contains `text` cuts its connection.
  void CutWhenClientSends(std::string text, Cut when, int nth = 1);
  int Accepted() const { return accepted_; }

 private:
  struct Pair {
    int client = -1, server = -1;
  };
  void Run();
  void Listen();
  void CloseListener();
  void Close(Pair& p);
  bool Forward(int from, int to, bool fromClient);

  std::string dir_, path_, upstream_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<Pair> pairs_;
  bool dropAll_ = false, refusing_ = false, listenChanged_ = false;
  std::string cutText_;
  Cut cutWhen_ = Cut::BeforeForwarding;
  int cutSkip_ = 0;  // messages with the text still to let through
  std::atomic<int> accepted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
