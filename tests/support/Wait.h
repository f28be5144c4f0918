#pragma once
// Waiting on a condition with a bound, processing Qt events meanwhile. Tests never sleep blindly.
#include <chrono>
#include <functional>

namespace testsupport {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace testsupport
