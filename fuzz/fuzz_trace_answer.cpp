// libFuzzer target of the JSON reader the traceability client reads the service's answers with
// (token, message, error, success, code): any text, every member read back as text. Nothing may
// crash or trip the sanitizers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/json/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto value = json::Parse(text)) json::AsText(*value);
  if (auto object = json::ParseObject(text))
    for (const char* name : {"token", "message", "error", "success", "code", "msg"}) json::MemberText(*object, name);
  return 0;
}
