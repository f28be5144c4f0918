/*
 * Puts the process's LC_NUMERIC into a comma-decimal locale and back: the constructor saves the
 * current setting, has the locale compiled on first use, points LOCPATH at its folder and
 * switches, and the destructor restores the saved setting. A locale that cannot be compiled or set
 * is reported as a test failure and leaves Active() false.
 */
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace testsupport {

namespace {

constexpr const char* kLocale = "pt_BR.UTF-8";

// The folder holding the compiled locale, made on first use; empty when localedef failed.
std::string LocaleFolder() {
  static const std::string folder = [] {
    // Static, because QTemporaryDir deletes its folder when destroyed and later objects still load
    // from it.
    static QTemporaryDir dir;
    if (!dir.isValid()) return std::string();
    const std::string path = dir.path().toStdString();
    const std::string command = "localedef -i pt_BR -f UTF-8 '" + path + "/" + kLocale + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::string();
    return path;
  }();
  return folder;
}

}  // namespace

// A null locale asks without changing anything; the name is copied because later setlocale calls
// may overwrite it.
CommaLocale::CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
  const std::string folder = LocaleFolder();
  if (folder.empty()) {
    ADD_FAILURE() << "localedef could not compile " << kLocale << " (Debian package locales)";
    return;
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  active_ = std::setlocale(LC_NUMERIC, kLocale) != nullptr;
  if (!active_) {
    ADD_FAILURE() << kLocale << " not accepted by setlocale";
    return;
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale's decimal separator is not a comma";
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }

}  // namespace testsupport
