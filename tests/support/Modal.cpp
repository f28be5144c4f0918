/*
 * Polls every 10 ms for a visible active modal widget and hands the first one found to a callback,
 * once; past the limit it stops with Done() still false. CloseNextModal() is OnNextModal() with a
 * callback that closes the window after the optional inspection.
 */
#include "support/Modal.h"

#include <QApplication>
#include <QElapsedTimer>

namespace testsupport {

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> act, int limitMs) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, act, clock, limitMs] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible()) {
      // Stopped before act, whose own event processing could otherwise fire this again.
      timer_.stop();
      done_ = true;
      act(w);
    } else if (clock->elapsed() > limitMs) {
      timer_.stop();
    }
  });
  timer_.start(10);
}

ModalWatcher::~ModalWatcher() { timer_.stop(); }

std::unique_ptr<ModalWatcher> OnNextModal(std::function<void(QWidget*)> act, int limitMs) {
  return std::make_unique<ModalWatcher>(std::move(act), limitMs);
}

std::unique_ptr<ModalWatcher> CloseNextModal(std::function<void(QWidget*)> inspect, int limitMs) {
  return OnNextModal(
      [inspect](QWidget* w) {
        if (inspect) inspect(w);
        w->close();
      },
      limitMs);
}

}  // namespace testsupport
