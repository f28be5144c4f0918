#pragma once
// Answers the next modal window the code under test opens: `act` inspects and closes it.
// Polls with a timer (bounded) because the window appears inside the code's own event loop.
// The watch ends when the returned watcher goes, so it never reaches into a later test.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace testsupport {

class ModalWatcher {
 public:
  ModalWatcher(std::function<void(QWidget*)> act, int limitMs);
  ~ModalWatcher();
  bool Done() const { return done_; }

 private:
  QTimer timer_;
  bool done_ = false;
};

std::unique_ptr<ModalWatcher> OnNextModal(std::function<void(QWidget*)> act, int limitMs = 5000);
// Closes the next modal window (after optionally looking at it).
std::unique_ptr<ModalWatcher> CloseNextModal(std::function<void(QWidget*)> inspect = {}, int limitMs = 5000);

}  // namespace testsupport
