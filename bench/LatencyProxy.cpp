#include "LatencyProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <regex>
#include <stdexcept>
#include <vector>

namespace benchbase {

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
  Clock::time_point due;
  std::string bytes;
};

// One client and its server connection. Client bytes wait `delay` before going on (and not before
// `established`); the server's answers go back at once.
struct Pair {
  int client = -1, server = -1;
  Clock::time_point established;
  std::deque<Chunk> toServer;
  std::string toClient;
  bool closed = false;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int ConnectUnix(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

LatencyProxy::LatencyProxy(std::string socketPath, std::chrono::microseconds delay) : socketPath_(std::move(socketPath)), delay_(delay) {
  Listen();
}

LatencyProxy::LatencyProxy(LoopbackPort upstream, std::chrono::microseconds delay) : upstreamPort_(upstream.port), delay_(delay) {
  Listen();
}

int LatencyProxy::ConnectUpstream() const { return upstreamPort_ ? ConnectLoopback(upstreamPort_) : ConnectUnix(socketPath_); }

void LatencyProxy::Listen() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("latency proxy: cannot listen on loopback");
  port_ = ntohs(addr.sin_port);
  if (::pipe(wake_) != 0) throw std::runtime_error("latency proxy: pipe");
  thread_ = std::thread([this] { Run(); });
}

LatencyProxy::~LatencyProxy() {
  stop_ = true;
  (void)!::write(wake_[1], "x", 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void LatencyProxy::Run() {
  std::list<Pair> pairs;
  std::vector<char> buf(1 << 16);
  while (!stop_) {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (auto& p : pairs) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    // Blocks while nothing is held; while a chunk is held it polls without sleeping until it is
    // due. A sleep's wake-up on a virtual machine overshoots by 0.1 ms and more, which would add
    // to every round trip on top of the delay being measured. In the cycle measured the client
    // is then waiting for its answer and the server for the held bytes: the core is free.
    // A chunk due more than a millisecond from now is waited for in poll, less that millisecond:
    // a delay of tens of milliseconds (a WAN) does not keep a core busy.
    std::optional<Clock::time_point> firstDue;
    for (auto& p : pairs)
      if (!p.toServer.empty() && (!firstDue || p.toServer.front().due < *firstDue)) firstDue = p.toServer.front().due;
    int timeout = -1;
    if (firstDue)
      timeout = static_cast<int>(
          std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(*firstDue - Clock::now()).count() - 1));
    ::poll(fds.data(), fds.size(), timeout);
    const auto now = Clock::now();
    if (fds[0].revents & POLLIN) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client >= 0) {
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int server = ConnectUpstream();
        if (server < 0)
          ::close(client);
        else
          pairs.push_back({client, server, upstreamPort_ ? now + delay_ : now, {}, {}, false});
      }
    }
    size_t i = 2;
    for (auto& p : pairs) {
      const short fromClient = fds.size() > i ? fds[i].revents : 0;
      const short fromServer = fds.size() > i + 1 ? fds[i + 1].revents : 0;
      i += 2;
      if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.client, buf.data(), buf.size(), 0);
        if (n <= 0)
          p.closed = true;
        else
          p.toServer.push_back({std::max(now, p.established) + delay_, std::string(buf.data(), static_cast<size_t>(n))});
      }
      if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(p.server, buf.data(), buf.size(), 0);
        if (n <= 0 || !WriteAll(p.client, buf.data(), static_cast<size_t>(n))) p.closed = true;
      }
    }
    const auto sent = Clock::now();
    for (auto& p : pairs)
      while (!p.closed && !p.toServer.empty() && p.toServer.front().due <= sent) {
        if (!WriteAll(p.server, p.toServer.front().bytes.data(), p.toServer.front().bytes.size())) p.closed = true;
        p.toServer.pop_front();
      }
    pairs.remove_if([](Pair& p) {
      if (!p.closed) return false;
      ::close(p.client);
      ::close(p.server);
      return true;
    });
  }
  for (auto& p : pairs) {
    ::close(p.client);
    ::close(p.server);
  }
}

std::string SocketPathOf(const std::string& conninfo) {
  std::smatch host, port;
  if (!std::regex_search(conninfo, host, std::regex(R"(host=(\S+))"))) throw std::runtime_error("latency proxy: no host= in the conninfo");
  const std::string p = std::regex_search(conninfo, port, std::regex(R"(port=(\d+))")) ? port[1].str() : "5432";
  return host[1].str() + "/.s.PGSQL." + p;
}

std::string ThroughProxy(const std::string& conninfo, const LatencyProxy& proxy) {
  std::string out = std::regex_replace(conninfo, std::regex(R"((^|\s)(host|port)=\S+)"), "");
  return "host=127.0.0.1 port=" + std::to_string(proxy.Port()) + " " + out;
}

}  // namespace benchbase
