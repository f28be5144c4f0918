// The API row's URL split into host and port.
#include <gtest/gtest.h>

#include <tuple>

#include "traceability/IntegrationCredentials.h"

namespace traceability {
namespace {

// Checks how a URL is split into host and port text. The scheme is dropped from the host, and the
// port stays a string that is empty when the URL names none, as in the second row.
TEST(IntegrationCredentials, SplitsTheUrlIntoHostAndPort) {
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"http://ecotrace.com.br:8080", "ecotrace.com.br", "8080"},
      {"https://ecotrace.com.br", "ecotrace.com.br", ""},
      {"http://10.0.0.5:3000/api/v1/rastreio", "10.0.0.5", "3000/api/v"},
      {"ecotrace:81", "ecotrace", "81"},
  };
  for (const auto& [url, host, porta] : casos) {
    const auto split = IntegrationCredentials::SplitUrl(url);
    EXPECT_EQ(split.host, host) << url;
    EXPECT_EQ(split.port, porta) << url;
  }
}

}  // namespace
}  // namespace traceability
