#pragma once
// Labels look values up with the session's global routines, on the shared connection.
#include "session/GlobalRoutines.h"

namespace labels {

inline constexpr const char* kDataBase = "Data_Base";

}  // namespace labels
