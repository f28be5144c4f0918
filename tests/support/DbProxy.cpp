/*
 * Relays bytes between client sockets and a PostgreSQL socket on one background thread, and
 * injects faults on request. Run() polls a wake pipe, the listener and both ends of each pair; it
 * alone touches pairs_ while it runs, so DropAll() and SetRefusing() set flags under mutex_, write
 * a byte to the pipe and spin until the thread clears their flag. The fault is therefore in force
 * when they return. CutWhenClientSends() needs no wake-up, as Forward() looks at its settings with
 * the next client bytes.
 */
#include "support/DbProxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

sockaddr_un Address(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The bound is strict because sun_path must also hold the terminating NUL, which the copy below
  // takes along.
  if (path.size() >= sizeof a.sun_path) throw std::runtime_error("socket path too long: " + path);
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return a;
}

}  // namespace

DbProxy::DbProxy(const std::string& upstreamDir) : upstream_(upstreamDir + "/.s.PGSQL.5432") {
  QTemporaryDir tmp(QDir::tempPath() + "/pa-proxy-XXXXXX");
  // tmp dies at the end of this constructor but the folder must outlive it; the destructor removes
  // it.
  tmp.setAutoRemove(false);
  dir_ = tmp.path().toStdString();
  path_ = dir_ + "/.s.PGSQL.5432";
  if (::pipe(wake_) != 0) throw std::runtime_error("pipe");
  // Listening comes before the thread, so a client can connect as soon as the constructor returns,
  // and a failed bind throws with no thread to join.
  Listen();
  thread_ = std::thread([this] { Run(); });
}

DbProxy::~DbProxy() {
  // Flag first, then the byte: poll has no time-out, so without the byte an idle thread would
  // sleep on and join would hang. The pairs are closed after the join, when the thread no longer
  // uses them.
  stop_ = true;
  (void)::write(wake_[1], "x", 1);
  thread_.join();
  for (Pair& p : pairs_) Close(p);
  CloseListener();
  ::close(wake_[0]);
  ::close(wake_[1]);
  QDir(QString::fromStdString(dir_)).removeRecursively();
}

void DbProxy::Listen() {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un a = Address(path_);
  ::unlink(path_.c_str());
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("proxy cannot listen on " + path_);
}

void DbProxy::CloseListener() {
  if (listener_ >= 0) ::close(listener_);
  listener_ = -1;
  ::unlink(path_.c_str());  // a client now finds no server at all
}

void DbProxy::Close(Pair& p) {
  if (p.client >= 0) ::close(p.client);
  if (p.server >= 0) ::close(p.server);
  p.client = p.server = -1;
}

void DbProxy::DropAll() {
  {
    std::lock_guard lock(mutex_);
    dropAll_ = true;
  }
  (void)::write(wake_[1], "x", 1);
  // Done when the relay thread has closed them.
  for (;; std::this_thread::yield()) {
    std::lock_guard lock(mutex_);
    if (!dropAll_) return;
  }
}

void DbProxy::SetRefusing(bool refusing) {
  {
    std::lock_guard lock(mutex_);
    refusing_ = refusing;
    listenChanged_ = true;
  }
  (void)::write(wake_[1], "x", 1);
  for (;; std::this_thread::yield()) {
    std::lock_guard lock(mutex_);
    if (!listenChanged_) return;
  }
}

void DbProxy::CutWhenClientSends(std::string text, Cut when, int nth) {
  std::lock_guard lock(mutex_);
  cutText_ = std::move(text);
  cutWhen_ = when;
  cutSkip_ = nth - 1;
}

bool DbProxy::Forward(int from, int to, bool fromClient) {
  char buffer[65536];
  const ssize_t n = ::read(from, buffer, sizeof buffer);
  if (n <= 0) return false;
  bool cutHere = false;
  Cut when = Cut::BeforeForwarding;
  if (fromClient) {
    std::lock_guard lock(mutex_);
    // The skip count drops only on a match, as && stops earlier: nth 2 gives cutSkip_ 1, the first
    // match takes it to 0 and passes, the second finds 0 and cuts. Clearing the text makes it a
    // single cut.
    if (!cutText_.empty() && std::string_view(buffer, static_cast<size_t>(n)).find(cutText_) != std::string_view::npos && cutSkip_-- == 0) {
      cutHere = true;
      when = cutWhen_;
      cutText_.clear();
    }
  }
  if (cutHere && when == Cut::BeforeForwarding) return false;
  // write may take fewer bytes than offered, so the loop goes on from where it stopped.
  for (ssize_t sent = 0; sent < n;) {
    const ssize_t w = ::write(to, buffer + sent, static_cast<size_t>(n - sent));
    if (w <= 0) return false;
    sent += w;
  }
  if (cutHere) return false;  // the server reads the whole message and acts; its answer is lost
  return true;
}

void DbProxy::Run() {
  while (!stop_) {
    std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
    if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
    // Pair i has its client at firstPair + 2i and its server in the next slot; firstPair is 1
    // while there is no listener, else 2.
    const size_t firstPair = fds.size();
    for (const Pair& p : pairs_) {
      fds.push_back({p.client, POLLIN, 0});
      fds.push_back({p.server, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) {
      char drain[64];
      (void)::read(wake_[0], drain, sizeof drain);
      std::lock_guard lock(mutex_);
      if (dropAll_) {
        for (Pair& p : pairs_) Close(p);
        pairs_.clear();
        dropAll_ = false;
      }
      if (listenChanged_) {
        if (refusing_)
          CloseListener();
        else if (listener_ < 0)
          Listen();
        listenChanged_ = false;
      }
      // pairs_ or the listener may have changed, so fds no longer matches them; poll reports data
      // still waiting on the next turn.
      continue;
    }
    if (listener_ >= 0 && fds[1].revents) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un a = Address(upstream_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
          pairs_.push_back({client, server});
          ++accepted_;
        } else {
          ::close(server);
          ::close(client);
        }
      }
      continue;
    }
    for (size_t i = 0; i < pairs_.size(); ++i) {
      const pollfd& c = fds[firstPair + 2 * i];
      const pollfd& s = fds[firstPair + 2 * i + 1];
      bool open = true;
      if (c.revents) open = Forward(pairs_[i].client, pairs_[i].server, true);
      if (open && s.revents) open = Forward(pairs_[i].server, pairs_[i].client, false);
      if (!open) {
        // What was written to the server stays in its socket: it still reads and acts on it.
        Close(pairs_[i]);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
        break;  // the poll set changed
      }
    }
  }
}

}  // namespace testsupport
