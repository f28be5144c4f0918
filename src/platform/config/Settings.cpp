/*
 * Reads the INI files in order into one flat key list and answers typed lookups from it. The
 * process shares one instance, loaded on first use and replaced whole by Reload(), so a reference
 * from Instance() is valid only until the next reload.
 */
#include "platform/config/Settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <sys/stat.h>

#include <QSettings>
#include <cstdlib>
#include <memory>

#include "platform/Log.h"

namespace config {
namespace {

std::unique_ptr<Settings>& Holder() {
  static std::unique_ptr<Settings> s;
  return s;
}

// Judges by key names, section included, not by values: "database/role_password" matches.
bool HoldsSecret(const QSettings& ini) {
  for (const QString& k : ini.allKeys())
    if (k.contains("password", Qt::CaseInsensitive) || k.contains("secret", Qt::CaseInsensitive)) return true;
  return false;
}

}  // namespace

std::vector<std::string> SettingsFiles() {
  std::vector<std::string> out{"/etc/pesagem-abate/pesagem-abate.conf"};
  std::string user;
  // An empty XDG_CONFIG_HOME counts as unset. With neither variable usable, only the /etc file is
  // read.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    user = x;
  else if (const char* h = std::getenv("HOME"))
    user = std::string(h) + "/.config";
  if (!user.empty()) out.push_back(user + "/pesagem-abate/pesagem-abate.conf");
  return out;
}

const Settings& Settings::Instance() {
  if (!Holder()) Reload();
  return *Holder();
}

// The new object is loaded before it replaces the old one, so a refused file leaves the previous
// settings in force.
void Settings::Reload() {
  auto s = std::make_unique<Settings>();
  s->Load();
  Holder() = std::move(s);
}

void Settings::Load() {
  for (const std::string& file : SettingsFiles()) {
    struct stat st {};
    // A file that can't be found is skipped; both are optional.
    if (stat(file.c_str(), &st) != 0) continue;
    QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
    // Any group or other permission bit is enough to refuse: mode 0640 leaves 040 and throws, 0600
    // leaves 0 and passes.
    if (HoldsSecret(ini) && (st.st_mode & (S_IRWXG | S_IRWXO)))
      throw SettingsError("O arquivo de configuração " + file +
                          " contém senha e pode ser lido por outros usuários. Ajuste as permissões (chmod 600).");
    files_.push_back(file);
    for (const QString& k : ini.allKeys()) {
      const std::string key = k.toStdString();
      const std::string value = ini.value(k).toString().toStdString();
      // Value() returns the first match, so the earlier file's entry must go or it would win over
      // the later one.
      std::erase_if(values_, [&](const auto& kv) { return kv.first == key; });
      values_.emplace_back(key, value);
    }
  }
}

void Settings::ApplyLogRules() const {
  // Qt wants one rule per line, so "a.debug=true;b.debug=false" in the setting becomes two lines.
  if (auto rules = Value("log/rules")) QLoggingCategory::setFilterRules(QString::fromStdString(*rules).replace(';', '\n'));
}

std::optional<std::string> Settings::Value(const std::string& key) const {
  for (const auto& [k, v] : values_)
    if (k == key) return v;
  return std::nullopt;
}

std::string Settings::Value(const std::string& key, const std::string& fallback) const { return Value(key).value_or(fallback); }

std::chrono::milliseconds Settings::Milliseconds(const std::string& key, std::chrono::milliseconds fallback,
                                                 std::chrono::milliseconds longest) const {
  // The whole text must parse: "250" is accepted, "250ms" and "0" give the fallback. With
  // `longest` at 60000, "90000" becomes 60000; the fallback itself is not capped.
  const std::string text = Value(key, "");
  int64_t ms = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ms <= 0) return fallback;
  return std::min(std::chrono::milliseconds(ms), longest);
}

// Unlike Milliseconds(), a value out of range is not clamped: with limits 0 and 10, "12" gives the
// fallback. So does "2,5", as parsing stops at the comma.
double Settings::Number(const std::string& key, double fallback, double least, double most) const {
  const std::string text = Value(key, "");
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < least || v > most) return fallback;
  return v;
}

}  // namespace config
