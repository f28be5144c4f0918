#pragma once
// A loopback TCP proxy in front of the database's unix socket, or of a service's loopback TCP port,
// that holds every chunk the client sends for a fixed time before passing it on: each round trip
// then costs that much more, as on a plant network where the database is on another machine, or on
// the WAN link to an outside service. One thread, every connection in it.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace benchbase {

class LatencyProxy {
 public:
  // `socketPath`: the server's unix socket file; `delay`: added to every round trip.
  LatencyProxy(std::string socketPath, std::chrono::microseconds delay);
  // A service listening on 127.0.0.1:port. A new connection's first bytes also wait one round trip
  // more, as TCP's handshake costs on a real link: a client that makes a connection per request
  // pays for it here as it would there.
  struct LoopbackPort {
    int port;
  };
  LatencyProxy(LoopbackPort upstream, std::chrono::microseconds delay);
  ~LatencyProxy();
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  int Port() const { return port_; }

 private:
  void Listen();
  void Run();
  int ConnectUpstream() const;

  std::string socketPath_;
  int upstreamPort_ = 0;  // a TCP service on loopback instead of the unix socket
  std::chrono::microseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The conninfo `conninfo` (host=SOCKETDIR ...) rewritten to reach the server through `proxy`.
std::string ThroughProxy(const std::string& conninfo, const LatencyProxy& proxy);
// The unix socket file of a conninfo "host=DIR ... port=N" (port 5432 when absent).
std::string SocketPathOf(const std::string& conninfo);

}  // namespace benchbase
