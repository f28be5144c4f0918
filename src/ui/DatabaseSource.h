#pragma once
// Where a dialog that lives longer than one session finds the database it reads: asked each time,
// so a dialog made once serves every session the host hands over. The module's edge says which
// connection that is; tests give theirs.
#include <functional>

#include "platform/db/Connection.h"

namespace ui {

using DatabaseSource = std::function<db::Connection&()>;

}  // namespace ui
