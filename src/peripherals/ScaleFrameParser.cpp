#include "peripherals/ScaleFrameParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "platform/text/Text.h"

namespace peripherals {
namespace {

// Substring by 1-based position, as the parameter rows count positions; out of range gives "".
std::string Copy(const std::string& s, long position, long count) {
  if (position < 1) position = 1;
  if (count <= 0 || position > static_cast<long>(s.size())) return {};
  return s.substr(static_cast<size_t>(position - 1), static_cast<size_t>(count));
}

std::string WithoutLineBreaks(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '\r' && c != '\n') r += c;
  return r;
}

void RemoveFirst(std::string& s, char c) {
  const size_t p = s.find(c);
  if (p != std::string::npos) s.erase(p, 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipDigits(const std::string& s, size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// A decimal number with surrounding blanks, an optional sign, "." as the decimal point and an
// optional exponent; the text is converted in extended precision, whatever the process locale.
bool ParseDecimal(const std::string& text, long double& value) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  std::string s = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
  if (s[0] == '+') s.erase(0, 1);
  const size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  const size_t integerEnd = SkipDigits(s, i);
  size_t end = integerEnd;
  size_t decimals = 0;
  if (end < s.size() && s[end] == '.') {
    const size_t f = SkipDigits(s, end + 1);
    decimals = f - end - 1;
    end = f;
  }
  if (integerEnd == i && decimals == 0) return false;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    size_t e = end + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const size_t f = SkipDigits(s, e);
    if (f == e) return false;
    end = f;
  }
  if (end != s.size()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(value);
}

// A numeric field of a generic frame: one comma and up to two full stops may decorate the digits
// and blanks; anything else (a sign, a letter) rejects it.
bool ParseNumericField(std::string field, long double& value) {
  RemoveFirst(field, ',');
  RemoveFirst(field, '.');
  std::string check = field;
  RemoveFirst(check, '.');
  std::erase(check, ' ');
  if (text::DigitsOnly(field) != check) return false;
  return ParseDecimal(field, value);
}

void CountUp(int& counter) {
  if (counter < INT_MAX) ++counter;
}

int ClampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

std::string ScaleFrameParser::NextFrame(const std::string& characters) {
  try {
    pending_ += characters;
    const long n = layout_.frameLength == 0 ? ScaleFrameLayout::kDefaultFrameLength : layout_.frameLength;
    if (static_cast<long>(pending_.size()) < n) return {};
    std::string frame;
    const auto start = static_cast<uint16_t>(layout_.startCharacter);
    size_t a = 0;
    while (a < pending_.size() && static_cast<unsigned char>(pending_[a]) != start) ++a;
    if (n > 0 && a < pending_.size()) {
      if (pending_.size() - a - 1 < static_cast<size_t>(n)) {
        pending_.erase(0, a);  // keep the start character for the pieces still to come
      } else {
        frame = pending_.substr(a + 1, static_cast<size_t>(n));
        pending_.erase(0, a + 1 + static_cast<size_t>(n));
      }
    }
    if (pending_.size() > kMaxPending) pending_.erase(0, pending_.size() - kMaxPending);
    return frame;
  } catch (const std::bad_alloc&) {
    pending_.clear();
    return {};
  }
}

void ScaleFrameParser::KeepPreviousReading() {
  weight_ = previousWeight_;
  stable_ = previousStable_;
}

long double ScaleFrameParser::ReadWeight(const std::string& frame) const {
  long double value = 0;
  if (!ParseNumericField(Copy(WithoutLineBreaks(frame), layout_.weightPosition, layout_.weightLength), value)) return previousWeight_;
  // A decimal count far below zero divides by an underflowed zero: a failed reading, not a weight.
  const long double weight = value / std::pow(10.0L, static_cast<long double>(layout_.decimals));
  return std::isfinite(weight) ? weight : previousWeight_;
}

// The sequence number ends at the first blank from its position on; the weight field follows it.
long double ScaleFrameParser::ReadSequence(const std::string& frame) {
  const std::string s = WithoutLineBreaks(frame);
  const std::string rest = Copy(s, layout_.sequencePosition, LONG_MAX);
  const size_t blank = rest.find(' ');
  layout_.sequenceLength = ClampToInt(blank == std::string::npos ? 0 : static_cast<long long>(blank) + 1);
  layout_.weightPosition = ClampToInt(static_cast<long long>(layout_.sequencePosition) + layout_.sequenceLength);
  long double value = 0;
  if (!ParseNumericField(Copy(s, layout_.sequencePosition, layout_.sequenceLength), value)) return previousSequence_;
  return value;
}

// Brackets come in pairs, one full stop at most, and a "U" (unstable) only in front.
bool ScaleFrameParser::PlausibleIndicatorAnswer(const std::string& frame) const {
  std::string s = frame;
  RemoveFirst(s, '[');
  RemoveFirst(s, ']');
  if (s.find_first_of("[]") != std::string::npos) return false;
  RemoveFirst(s, '.');
  if (s.find('.') != std::string::npos) return false;
  const size_t u = s.find('U');
  if (u != std::string::npos && u != 0) return false;
  RemoveFirst(s, 'U');
  return s.find('U') == std::string::npos;
}

// False when the answer is empty: there is no first character to tell stability.
bool ScaleFrameParser::ReadIndicatorAnswer(const std::string& frame, long double& weight) {
  std::string s = WithoutLineBreaks(frame);
  RemoveFirst(s, '[');
  RemoveFirst(s, ']');
  if (s.empty()) return false;
  stable_ = s[0] == '-' || IsDigit(s[0]);
  if (s[0] == 'U') s.erase(0, 1);
  long double value = 0;
  if (!ParseDecimal(s, value)) {
    weight = previousWeight_;
    return true;
  }
  if (value == previousWeight_)
    CountUp(equalWeights_);
  else
    equalWeights_ = 0;
  if (layout_.useScaleStability == 0 && equalWeights_ < layout_.stabilityChecks) stable_ = false;
  if (layout_.stabilityChecks == 0 && layout_.useScaleStability == 0) stable_ = false;
  previousWeight_ = weight_;
  weight = value;
  return true;
}

// A stability character must stand at its position; a frame too short for it is not stable.
void ScaleFrameParser::DecideStability(const std::string& frame) {
  const long pos = layout_.stabilityPosition;
  const bool stableCharacter = pos >= 1 && pos <= static_cast<long>(frame.size()) && layout_.stableCharacter.size() == 1 &&
                               frame[static_cast<size_t>(pos - 1)] == layout_.stableCharacter[0];
  if (layout_.Sequenced())
    stable_ = true;
  else if (layout_.useScaleStability == 1 && stableCharacter)
    stable_ = true;
  else if (layout_.useScaleStability == 0 && equalWeights_ >= layout_.stabilityChecks)
    stable_ = true;
  else
    stable_ = false;
  if (layout_.stabilityChecks == 0 && layout_.useScaleStability == 0) stable_ = false;
  if (layout_.forceStable) stable_ = true;
}

// An indicator weight counts once the same value came in three consecutive answers.
void ScaleFrameParser::ConfirmIndicatorWeight() {
  if (weight_ == lastCheckedWeight_)
    CountUp(equalIndicatorWeights_);
  else
    equalIndicatorWeights_ = 0;
  lastCheckedWeight_ = weight_;
  if (equalIndicatorWeights_ >= 2) {
    parsed_ = true;
    return;
  }
  weight_ = previousWeight_;
  previousStable_ = stable_;
  parsed_ = false;
}

void ScaleFrameParser::Parse(const std::string& received) {
  parsed_ = false;
  std::string frame = received;
  if (layout_.frameLength >= 1) {
    const auto n = static_cast<size_t>(layout_.frameLength);
    if (frame.size() < n) return KeepPreviousReading();
    frame.resize(n);
  }
  if (layout_.Sequenced()) {
    const long double sequence = ReadSequence(frame);
    if (sequence != previousSequence_) {
      // A new weighing: the station sees zero until frames of the new sequence carry its weight.
      previousWeight_ = weight_;
      stable_ = true;
      weight_ = 0;
      equalWeights_ = 0;
      parsed_ = true;
      previousSequence_ = sequence;
      return;
    }
  }
  if (layout_.PolledIndicator()) {
    if (!PlausibleIndicatorAnswer(frame)) return KeepPreviousReading();
    parsed_ = true;
    long double weight = 0;
    if (!ReadIndicatorAnswer(frame, weight)) return KeepPreviousReading();
    weight_ = weight;
    return ConfirmIndicatorWeight();
  }
  weight_ = ReadWeight(frame);
  if (weight_ == previousWeight_)
    CountUp(equalWeights_);
  else
    equalWeights_ = 0;
  DecideStability(frame);
  previousWeight_ = weight_;
  previousStable_ = stable_;
  parsed_ = true;
}

}  // namespace peripherals
