/*
 * Expands a weight script into one step per frame and renders each step as text in one of three
 * layouts. ParseScript does the first half; FrameWriter then takes the steps one at a time, in
 * playing order, because it remembers whether the scale was loaded and the current sequence
 * number. Frame, FrameLength and StationParameters describe the same layouts, so a change to one
 * has to be carried into the others.
 */
#include "ScaleScript.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace scalesim {
namespace {

// A swinging carcass: a damped, deterministic wobble, so runs can be compared.
constexpr double kSwing[] = {0.9, -0.7, 0.55, -0.4, 0.3, -0.2, 0.15, -0.1};

// The whole text must be consumed, so "12kg" is refused: stod stops after 2 of 4 characters. The
// error quotes the complete script item, not just the part that failed.
double Number(const std::string& s, const std::string& item) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != s.size() || !std::isfinite(v)) throw ScriptError("bad script item '" + item + "'");
  return v;
}

}  // namespace

const char* DefaultScript() { return "0x10,~120.5x8,120.5x15,0x10,~98.2x6,98.2x15,0x10"; }

std::vector<Step> ParseScript(const std::string& text) {
  std::vector<Step> steps;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    std::string w = item;
    const bool swing = w.front() == '~';
    if (swing) w.erase(0, 1);
    long count = 1;
    // Splitting at the first 'x' before any conversion keeps "0x10" from being read as
    // hexadecimal: it is weight 0 for 10 frames.
    if (const size_t x = w.find('x'); x != std::string::npos) {
      count = static_cast<long>(Number(w.substr(x + 1), item));
      w.resize(x);
    }
    const double weight = Number(w, item);
    if (count < 1 || count > 1000000 || weight < 0) throw ScriptError("bad script item '" + item + "'");
    for (long i = 0; i < count; ++i) {
      // The swing repeats after eight frames: "~120.5x3" gives 121.4, 119.8 and 121.05, all
      // unstable. A sum below zero is held at 0.
      const double offset = swing ? kSwing[i % std::size(kSwing)] : 0;
      steps.push_back({weight + offset > 0 ? weight + offset : 0, !swing});
    }
  }
  if (steps.empty()) throw ScriptError("empty script");
  return steps;
}

Layout ParseLayout(const std::string& name) {
  if (name == "generic") return Layout::Generic;
  if (name == "sequence") return Layout::Sequence;
  if (name == "trutest") return Layout::TruTest;
  throw ScriptError("unknown layout '" + name + "' (generic, sequence, trutest)");
}

std::string FrameWriter::Weight(const Step& s, int width) const {
  char buf[64];
  // With width 7 and one decimal, 120.5 becomes "00120.5" here and "0001205" below, where the
  // point is implied. The width is only a minimum, so a larger weight lengthens the frame.
  if (f_.layout == Layout::TruTest) {
    std::snprintf(buf, sizeof buf, "%0*.*f", width, f_.decimals, s.weight);
  } else {
    const double scaled = std::round(s.weight * std::pow(10.0, f_.decimals));
    std::snprintf(buf, sizeof buf, "%0*.0f", width, scaled);
  }
  return buf;
}

std::string FrameWriter::Frame(const Step& s) {
  // Counts only the change from empty to loaded, so swinging and settled frames of one carcass
  // share a number.
  if (s.weight > 0 && !loaded_) ++sequence_;
  loaded_ = s.weight > 0;
  const std::string start(1, static_cast<char>(f_.startCode));
  switch (f_.layout) {
    case Layout::Generic:
      return start + (s.stable ? f_.stableChar : f_.unstableChar) + Weight(s, f_.weightLength) + " kg\r\n";
    case Layout::Sequence: {
      char seq[16];
      std::snprintf(seq, sizeof seq, "%04d ", sequence_ % 10000);
      return start + seq + Weight(s, f_.weightLength) + " kg\r\n";
    }
    case Layout::TruTest:
      // "U" takes one place of the weight field, so both forms have equal length: "[00120.5]" and
      // "[U0121.4]".
      return "[" + (s.stable ? Weight(s, f_.weightLength) : "U" + Weight(s, f_.weightLength - 1)) + "]\r\n";
  }
  return {};
}

int FrameWriter::FrameLength() const {
  switch (f_.layout) {
    case Layout::Generic:
      // Status character, weight, then the five characters of " kg\r\n": 13 for a width of 7.
      return 1 + f_.weightLength + 5;
    case Layout::Sequence:
      return 5 + f_.weightLength + 5;
    case Layout::TruTest:
      return f_.weightLength + 3;
  }
  return 0;
}

std::string FrameWriter::StationParameters() const {
  std::ostringstream o;
  o << "TAMANHO_BUFFER=" << FrameLength() << " TAMANHO_STRING=" << f_.weightLength;
  switch (f_.layout) {
    case Layout::Generic:
      o << " INICIO_STRING=" << f_.startCode << " POSICOES_PESO=2 POSICOES_ESTAB=1 CARACTER_ESTAB=" << f_.stableChar
        << " NUMERO_DECIMAIS=" << f_.decimals << " UTILIZA_ESTABILIZACAO_BALANCA=1";
      break;
    case Layout::Sequence:
      o << " INICIO_STRING=" << f_.startCode << " FORMA_ENVIO_PESO=1 POSICAO_INICIO_SEQ_PESAGEM=1 NUMERO_DECIMAIS=" << f_.decimals
        << " QUANTIDADE_VERIFICACAO_PESO=1";
      break;
    case Layout::TruTest:
      // 91 is the code of '[', which Frame writes in this layout in place of startCode.
      o << " INICIO_STRING=91 PROTOCOLO_CAPTURA_PESO=2 UTILIZA_ESTABILIZACAO_BALANCA=1";
      break;
  }
  return o.str();
}

}  // namespace scalesim
