#pragma once
// The process's numbers in a Brazilian locale (a decimal comma), as a host's Qt application sets
// them on a plant's computer, for as long as the object lives. The locale is compiled once per
// process into a private folder, so the machine needs no locale generated.
#include <string>

namespace testsupport {

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // False (and the test failed with why) when the locale could not be made.
  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace testsupport
