// ecotrace-sim: the traceability service on a local port, for the demo and manual tests.
// Credentials come from the environment (ECOTRACE_SIM_CNPJ, ECOTRACE_SIM_EMAIL,
// ECOTRACE_SIM_PASSWORD): the same values the integration row of the database holds.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "EcoTraceSim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--host")
      host = argv[i + 1];
    else if (opt == "--port")
      port = std::atoi(argv[i + 1]);
  }
  ecotracesim::Credenciais cred{Env("ECOTRACE_SIM_CNPJ"), Env("ECOTRACE_SIM_EMAIL"), Env("ECOTRACE_SIM_PASSWORD")};
  if (cred.email.empty() || cred.password.empty()) {
    std::cerr << "usage: ECOTRACE_SIM_CNPJ=... ECOTRACE_SIM_EMAIL=... ECOTRACE_SIM_PASSWORD=... ecotrace-sim [--host H] [--port P]\n";
    return 2;
  }
  ecotracesim::EcoTraceSim sim(cred);
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  const int bound = sim.Start(host, port);
  std::cout << "ecotrace-sim listening on http://" << host << ":" << bound << std::endl;
  while (!g_stop) pause();
  sim.Stop();
  return 0;
}
