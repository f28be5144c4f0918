#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "platform/http/HttpClient.h"

namespace {

// A loopback HTTP server on a free port, stopped with the fixture.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(httplib::Server&)> routes) {
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    // Stopping makes listen_after_bind() return, which lets the join finish; destroying a thread
    // that is still joinable would terminate the process.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A loopback socket on a free port: listening (accepts and never answers) or closed again (refuses).
struct PortaLocal {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int porta = 0;
  explicit PortaLocal(bool escuta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the kernel picks a free one. With escuta set, the backlog
    // completes handshakes by itself: a client connects, then waits.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (escuta && listen(fd, 4) != 0))
      throw std::runtime_error("no loopback port");
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    porta = ntohs(a.sin_port);
    // Closing gives up the port but porta keeps its number, so Url() then points where nothing
    // listens.
    if (!escuta) Fecha();
  }
  ~PortaLocal() { Fecha(); }
  void Fecha() {
    if (fd >= 0) close(fd);
    // Marks the socket as closed, so the destructor does not close a descriptor number that may
    // since belong to something else.
    fd = -1;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(porta) + "/"; }
};

TEST(HttpClient, SendsHeadersAndBodyAndReadsTheAnswer) {
  LoopbackServer srv([](httplib::Server& s) {
    s.Post("/echo", [](const httplib::Request& r, httplib::Response& res) {
      res.set_content(r.get_header_value("X-Token") + "|" + r.body, "application/json");
    });
  });
  http::Request req;
  req.method = "POST";
  req.url = srv.Url("/echo");
  req.headers = {{"X-Token", "abc"}, {"Content-Type", "application/json"}};
  req.body = R"({"a":"ç"})";
  auto res = http::HttpClient().Send(req);
  ASSERT_TRUE(res.Ok()) << res.error;
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"(abc|{"a":"ç"})");
  EXPECT_EQ(res.headers["content-type"], "application/json");
}

TEST(HttpClient, ErrorStatusKeepsStatusAndBody) {
  LoopbackServer srv([](httplib::Server& s) {
    s.Post("/login", [](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_content(R"({"error":"Usuário ou senha inválidos"})", "application/json");
    });
  });
  http::Request req{.method = "POST", .url = srv.Url("/login")};
  auto res = http::HttpClient().Send(req);
  EXPECT_EQ(res.outcome, http::Response::Outcome::HttpError);
  EXPECT_EQ(res.status, 401);
  EXPECT_EQ(res.body, R"({"error":"Usuário ou senha inválidos"})");
}

TEST(HttpClient, RefusedConnectionIsANetworkError) {
  http::Request req{.url = PortaLocal(false).Url()};  // a port that was free a moment ago
  auto res = http::HttpClient().Send(req);
  EXPECT_EQ(res.outcome, http::Response::Outcome::NetworkError);
  EXPECT_TRUE(res.refused);
  EXPECT_FALSE(res.error.empty());
}

TEST(HttpClient, ServerThatNeverAnswersIsCutAtTheReadTimeout) {
  // The server accepts and never writes a byte. A sent body used to keep curl's averaged transfer
  // speed up for seconds; silence is timed now.
  struct Caso {
    const char* metodo;
    std::string corpo;
  } casos[] = {{"GET", ""}, {"POST", std::string(2000, 'x')}};
  for (const auto& c : casos) {
    PortaLocal servidor(true);
    http::Request req{.method = c.metodo, .url = servidor.Url(), .body = c.corpo};
    const auto start = std::chrono::steady_clock::now();
    const auto res = http::HttpClient().Send(req);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(res.outcome, http::Response::Outcome::Timeout) << c.metodo;
    // No readTimeout is set, so the client's default applies. The lower bound keeps an immediate
    // failure from passing as a timeout.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900)) << c.metodo;
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500)) << c.metodo;
  }
}

TEST(HttpClient, OneClientKeepsOneConnectionAcrossCalls) {
  std::mutex lock;
  // The client's source port identifies its connection: three calls over one connection insert the
  // same port three times, leaving one entry. Declared before the server, the set and its lock
  // outlive the handlers that use them.
  std::set<int> clientPorts;
  LoopbackServer srv([&](httplib::Server& s) {
    s.Post("/", [&](const httplib::Request& r, httplib::Response& res) {
      std::lock_guard guard(lock);
      clientPorts.insert(r.remote_port);
      res.set_content("{}", "application/json");
    });
  });
  http::HttpClient client;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.Send({.method = "POST", .url = srv.Url("/"), .body = "x"}).Ok());
  EXPECT_EQ(clientPorts.size(), 1u);
  // A second client is a second connection: the count above is not an artefact of the server.
  ASSERT_TRUE(http::HttpClient().Send({.method = "POST", .url = srv.Url("/"), .body = "x"}).Ok());
  EXPECT_EQ(clientPorts.size(), 2u);
}

TEST(HttpClient, AbortFlagEndsACallInProgress) {
  PortaLocal servidor(true);
  std::atomic<bool> abort{false};
  http::HttpClient client;
  client.SetAbortFlag(&abort);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the call is under way by then
    abort = true;
  });
  const auto start = std::chrono::steady_clock::now();
  // Reading may take 20 seconds, so an end within the 3 second limit comes from the flag raised at
  // about 200 ms.
  const auto res = client.Send({.url = servidor.Url(), .readTimeout = std::chrono::seconds(20)});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  stopper.join();
  EXPECT_FALSE(res.Ok());
  EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST(Url, SplitsSchemeHostPortAndPath) {
  auto u = http::ParseUrl("https://api.ecotrace.info:8443/Ecotrace/Autenticacao");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->host, "api.ecotrace.info");
  EXPECT_EQ(u->port, "8443");
  EXPECT_EQ(u->path, "/Ecotrace/Autenticacao");
  // A port left out stays empty instead of becoming the scheme's default.
  EXPECT_EQ(http::ParseUrl("http://h")->port, "");
  EXPECT_FALSE(http::ParseUrl("sem-esquema"));
  // The slash is encoded too, so this suits one component and not a whole path; ç becomes its two
  // UTF-8 bytes, C3 and A7.
  EXPECT_EQ(http::UrlEncode("a b/ç"), "a%20b%2F%C3%A7");
}

}  // namespace
