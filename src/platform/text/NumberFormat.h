#pragma once
// Number masks of the station's display ("0000.0", "0.0", "##,###,##0.0", "#######0.0"):
// '0' forces a digit, '#' shows one when needed (after the point too: "0.#" writes 1 and 0.5),
// ',' groups thousands, '.' is the decimal point. Halves round away from zero.
//
// The mask says where the separators go; which characters they are is the screen's language:
// Portuguese as the station has always shown its numbers (247.5, 1,234.5), Spanish of the River
// Plate with a decimal comma (247,5, 1.234,5), English with a decimal point. Only what the screen
// shows follows the language: labels, the database and the services keep their own formats.
#include <string>

namespace text {

struct NumberSeparators {
  char decimal = '.';
  char thousands = ',';
};

std::string FormatNumber(double value, const std::string& mask, NumberSeparators separators);
// With the separators of the language the screen shows now (DisplaySeparators).
std::string FormatNumber(double value, const std::string& mask);

// The screen's separators; the session sets them with the language, process-wide as the
// language's translation is.
NumberSeparators DisplaySeparators();
void SetDisplaySeparators(NumberSeparators separators);
// 1 Portuguese, 2 Spanish, 3 English (the session's numbering); anything else Portuguese.
NumberSeparators SeparatorsOfLanguage(int language);

}  // namespace text
