// ecotrace-sim: the traceability service on a local port, for the demo and manual tests.
// Credentials come from the environment (ECOTRACE_SIM_CNPJ, ECOTRACE_SIM_EMAIL,
// ECOTRACE_SIM_PASSWORD): the same values the integration row of the database holds.
//
// For a rig that drives it: --journal FILE appends every answered request as a JSON line
// (method, path, status, body); --control takes commands on standard input, one a line:
// "hang" (requests wait without an answer), "refuse" (nothing listens: connections are refused),
// "slow" (every answer after 1.3 s), "misbehave" (404 for a moment, then answers that are not
// UTF-8), "late" (the next operation taken and answered after 45 s, past the station's 30 s read
// time-out), "mute" (the next operation taken and never answered), "gateway" (the next operation
// taken and answered 504), "answer" (back to normal). Each of the last three loses one answer:
// at line speed the outbox often holds a single message, so a longer loss would meet that message's
// retry and say nothing new about the sender.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "EcoTraceSim.h"
#include "platform/json/Json.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The answered requests, one JSON line each, flushed at once so a reader sees every answer.
class Journal {
 public:
  explicit Journal(const std::string& path) {
    if (!path.empty()) out_.open(path, std::ios::app);
  }
  void Write(const ecotracesim::Recebido& r, int status) {
    if (!out_.is_open()) return;
    const std::string line = json::Writer()
                                 .BeginObject()
                                 .Key("method")
                                 .String(r.method)
                                 .Key("path")
                                 .String(r.path)
                                 .Key("status")
                                 .Integer(status)
                                 .Key("body")
                                 .String(r.body)
                                 .EndObject()
                                 .Text();
    std::lock_guard lock(mutex_);
    out_ << line << '\n' << std::flush;
  }

 private:
  std::mutex mutex_;
  std::ofstream out_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", journalPath;
  int port = 0;
  bool control = false;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const bool hasValue = i + 1 < argc;
    if (opt == "--host" && hasValue)
      host = argv[++i];
    else if (opt == "--port" && hasValue)
      port = std::atoi(argv[++i]);
    else if (opt == "--journal" && hasValue)
      journalPath = argv[++i];
    else if (opt == "--control")
      control = true;
  }
  ecotracesim::Credenciais cred{Env("ECOTRACE_SIM_CNPJ"), Env("ECOTRACE_SIM_EMAIL"), Env("ECOTRACE_SIM_PASSWORD")};
  if (cred.email.empty() || cred.password.empty()) {
    std::cerr << "usage: ECOTRACE_SIM_CNPJ=... ECOTRACE_SIM_EMAIL=... ECOTRACE_SIM_PASSWORD=... ecotrace-sim [--host H] [--port P]"
                 " [--journal FILE] [--control]\n";
    return 2;
  }
  Journal journal(journalPath);
  // A refusing service has nothing listening; answering again listens on the same port.
  auto listen = [&] {
    auto sim = std::make_unique<ecotracesim::EcoTraceSim>(cred);
    sim->SetAnswered([&journal](const ecotracesim::Recebido& r, int status, const std::string&) { journal.Write(r, status); });
    port = sim->Start(host, port);
    return sim;
  };
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::unique_ptr<ecotracesim::EcoTraceSim> sim = listen();
  std::cout << "ecotrace-sim listening on http://" << host << ":" << port << std::endl;
  if (!control) {
    while (!g_stop) pause();
  } else {
    for (std::string line; !g_stop && std::getline(std::cin, line);) {
      if (line == "hang" && sim) {
        sim->SetHang(true);
      } else if (line == "refuse") {
        sim.reset();
      } else if (line == "slow" && sim) {
        sim->SetDelay(std::chrono::milliseconds(1300));
      } else if (line == "misbehave" && sim) {
        // A gateway that answers 404 for a moment, then answers in another encoding.
        sim->FailNext(4, 404, "<html>Not Found</html>", "/Ecotrace/AtualizaPeso");
        sim->SetRawAnswer("{\"msg\":\"Peso j\xe1 registrado\",\"success\":true}");
      } else if (line == "late" && sim) {
        sim->TakeThenFail(1, ecotracesim::EcoTraceSim::AfterTaking::AnswerLate, {}, std::chrono::seconds(45));
      } else if (line == "mute" && sim) {
        sim->TakeThenFail(1, ecotracesim::EcoTraceSim::AfterTaking::NeverAnswer);
      } else if (line == "gateway" && sim) {
        sim->TakeThenFail(1, ecotracesim::EcoTraceSim::AfterTaking::Gateway504);
      } else if (line == "answer") {
        if (sim) {
          sim->TakeThenFail(0, ecotracesim::EcoTraceSim::AfterTaking::Gateway504);
          sim->SetHang(false);
          sim->SetDelay(std::chrono::milliseconds(0));
          sim->SetRawAnswer({});
        } else {
          sim = listen();
        }
      }
      std::cout << "ecotrace-sim: " << line << std::endl;
    }
  }
  if (sim) sim->Stop();
  return 0;
}
