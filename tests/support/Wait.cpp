/*
 * Repeats a condition until it holds or the limit passes, running Qt events between checks; a
 * condition already true succeeds even with a zero limit.
 */
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>

namespace testsupport {

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace testsupport
