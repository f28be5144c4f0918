// libFuzzer target of the Pix provider's answers: the body read as a problem document (RFC 7807)
// with the HTTP status of the first two bytes, and as a charge location and a charge. Nothing may
// crash or trip the sanitizers; a body that is no JSON is only a problem's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pix/PixSchemas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const long status = data[0] | (data[1] << 8);
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  pix::PixProblem problem;
  problem.ReadAnswer(status, body);
  const pix::Json j = pix::Json::parse(body, nullptr, false);
  if (j.is_discarded()) return 0;
  pix::PixLocation location;
  location.ReadJson(j);
  pix::PixCharge charge;
  charge.ReadJson(j);
  charge.AsJSON();
  pix::FormatChargeStatus(charge.status);
  return 0;
}
