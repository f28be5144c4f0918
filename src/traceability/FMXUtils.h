#pragma once
// Text helpers of the traceability client.
#include <string>
#include <string_view>

// The text without leading and trailing blanks, tabs and line breaks.
std::string TrimTexto(std::string_view s);

class TFMXUtils {
 public:
  // The text with its "\uXXXX" escapes replaced by their characters (UTF-8). Codes above 255
  // keep only their low byte. Escaped backslashes ("\\u...") are data, not escapes, and control
  // characters stay escaped so that the text remains valid JSON.
  static std::string ReplaceHexToString(std::string_view H);
  // Pairs of hexadecimal digits to the characters of those codes (Latin-1, as UTF-8): "00E7" ->
  // "\0ç". Throws std::invalid_argument on a digit that is not hexadecimal.
  static std::string HexToString(std::string_view H);
};
