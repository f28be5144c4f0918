#pragma once
// What the simulated rail scale shows, frame by frame, and how each frame is written in the three
// layouts a station can read.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace scalesim {

enum class Layout { Generic, Sequence, TruTest };

struct Step {
  double weight = 0;   // kg
  bool stable = true;  // false while the carcass swings
};

struct FrameFormat {
  Layout layout = Layout::Generic;
  int startCode = 2;  // STX
  int decimals = 1;
  int weightLength = 7;
  char stableChar = 'E';
  char unstableChar = 'O';
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "0x10,~120.5x8,120.5x15,0x10": weight in kg, "~" swinging around it, "xN" frames (default 1).
std::vector<Step> ParseScript(const std::string& text);
const char* DefaultScript();

Layout ParseLayout(const std::string& name);

class FrameWriter {
 public:
  explicit FrameWriter(FrameFormat f) : f_(f) {}
  // The next frame for a step: a new carcass on an empty scale starts a new weighing sequence.
  std::string Frame(const Step& s);
  // Frame length after the start character (the station's TAMANHO_BUFFER).
  int FrameLength() const;
  // The station parameters that read these frames, as "COLUMN=value" pairs.
  std::string StationParameters() const;

 private:
  std::string Weight(const Step& s, int width) const;
  FrameFormat f_;
  int sequence_ = 0;
  bool loaded_ = false;
};

}  // namespace scalesim
