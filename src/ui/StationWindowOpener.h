#pragma once
// The station windows the module opens: each opening makes a new one; a modal one is freed when
// its opening returns, modeless ones stay until released (closing only hides them).
#include <QPointer>
#include <functional>
#include <vector>

class QDialog;

namespace ui {

class StationWindowOpener {
 public:
  using Factory = std::function<QDialog*()>;

  void SetFactory(Factory factory) { factory_ = std::move(factory); }
  bool HasFactory() const { return static_cast<bool>(factory_); }

  // A new window from the factory, then `check` (its failure frees the window and propagates).
  // Modal: shown and waited for only when `check` says so. Modeless: shown whatever it says.
  void Open(bool modal, const std::function<bool()>& check);
  // The newest window; null once it is gone.
  QDialog* Newest() const { return newest_.data(); }
  // Frees the modeless windows still open (forgets them once the application object is going).
  void Release();

 private:
  Factory factory_;
  QPointer<QDialog> newest_;
  std::vector<QPointer<QDialog>> modeless_;
};

// The operator's warning that this computer's clock is too far from the server's: the station
// does not open.
void WarnClockDiffers();

}  // namespace ui
