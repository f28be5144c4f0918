#pragma once
// Undoing the "\uXXXX" escapes of a JSON text (the schedule body goes to the service without them).
#include <string>
#include <string_view>

namespace traceability {

// The text with its "\uXXXX" escapes replaced by their characters (UTF-8). Codes above 255 keep
// only their low byte. Escaped backslashes ("\\u...") are data, not escapes, and control
// characters stay escaped so that the text remains valid JSON.
std::string ReplaceUnicodeEscapes(std::string_view text);
// Pairs of hexadecimal digits to the characters of those codes (Latin-1, as UTF-8): "00E7" ->
// "\0ç". Throws std::invalid_argument on a digit that is not hexadecimal.
std::string HexToLatin1(std::string_view hex);

}  // namespace traceability
