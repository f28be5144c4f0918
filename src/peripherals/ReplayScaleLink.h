#pragma once
// A scale link that plays characters it is given: tests and demos drive the station with it
// exactly as a scale would, without a device.
#include <string>

#include "peripherals/ScaleLink.h"

namespace peripherals {

class ReplayScaleLink : public ScaleLink {
  Q_OBJECT
 public:
  using ScaleLink::ScaleLink;

  bool Open() override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void Discard() override {}
  std::string Describe() const override { return "replay"; }

  // Delivers the characters at once when the link is open; dropped when it is closed, as a
  // closed port would drop them.
  void Play(const std::string& characters);
  int Opens() const { return opens_; }

 private:
  bool open_ = false;
  int opens_ = 0;
};

}  // namespace peripherals
