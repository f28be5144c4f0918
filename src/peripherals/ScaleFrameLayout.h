#pragma once
// Where a scale's frame starts, how long it is and where the weight and its stability stand in it:
// the scale fields of the peripheral parameters, copied into the frame parser.
#include <string>

namespace peripherals {

struct ScaleFrameLayout {
  int startCharacter = 0;       // character code that opens a frame (2: STX); compared as a 16-bit character
  int frameLength = 0;          // characters after the start character; 0: kDefaultFrameLength
  int weightPosition = 0;       // 1-based position of the weight field
  int weightLength = 0;         // characters of the weight field
  int decimals = 0;             // implied decimal places of the weight field
  int stabilityPosition = 0;    // 1-based position of the stability character
  std::string stableCharacter;  // the character that marks a stable weight
  int useScaleStability = 1;    // 1: stability from the stability character; 0: from repeated equal weights
  int stabilityChecks = 0;      // equal weights in a row that make a weight stable
  int captureProtocol = 0;      // kIndicatorProtocol: bracketed answers of a polled Tru-Test indicator
  int sendMode = 0;             // kSequencedSendMode: frames carry a weighing sequence number before the weight
  int sequencePosition = 0;     // 1-based position of the sequence number
  int sequenceLength = 0;       // its length; recomputed from each frame
  bool forceStable = false;     // every generic frame counts as stable (scales of protocol 1)

  static constexpr int kDefaultFrameLength = 25;
  static constexpr int kIndicatorProtocol = 2;
  static constexpr int kSequencedSendMode = 1;

  // The frames are a polled indicator's answers (and the scale is polled for them).
  bool PolledIndicator() const { return captureProtocol == kIndicatorProtocol; }
  // The frames carry a weighing sequence number.
  bool Sequenced() const { return sendMode == kSequencedSendMode; }
};

}  // namespace peripherals
