#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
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
  // A port that was free a moment ago: nothing listens there.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  http::Request req{.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"};
  auto res = http::HttpClient().Send(req);
  EXPECT_EQ(res.outcome, http::Response::Outcome::NetworkError);
  EXPECT_TRUE(res.refused);
  EXPECT_FALSE(res.error.empty());
}

TEST(HttpClient, ServerThatNeverAnswersIsCutAtTheReadTimeout) {
  // Accepts the connection and never writes a byte.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  http::Request req{.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"};
  auto start = std::chrono::steady_clock::now();
  auto res = http::HttpClient().Send(req);
  auto elapsed = std::chrono::steady_clock::now() - start;
  close(fd);
  EXPECT_EQ(res.outcome, http::Response::Outcome::Timeout);
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

TEST(HttpClient, SilentServerIsCutAtTheReadTimeoutAfterARequestBody) {
  // A sent body used to keep curl's averaged transfer speed up for seconds; silence is timed now.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  http::Request req{.method = "POST", .url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", .body = std::string(2000, 'x')};
  auto start = std::chrono::steady_clock::now();
  auto res = http::HttpClient().Send(req);
  auto elapsed = std::chrono::steady_clock::now() - start;
  close(fd);
  EXPECT_EQ(res.outcome, http::Response::Outcome::Timeout);
  EXPECT_GE(elapsed, std::chrono::milliseconds(900));
  EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

TEST(Url, SplitsSchemeHostPortAndPath) {
  auto u = http::ParseUrl("https://api.ecotrace.info:8443/Ecotrace/Autenticacao");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->host, "api.ecotrace.info");
  EXPECT_EQ(u->port, "8443");
  EXPECT_EQ(u->path, "/Ecotrace/Autenticacao");
  EXPECT_EQ(http::ParseUrl("http://h")->port, "");
  EXPECT_FALSE(http::ParseUrl("sem-esquema"));
  EXPECT_EQ(http::UrlEncode("a b/ç"), "a%20b%2F%C3%A7");
}

}  // namespace
