#pragma once
// Installation settings: /etc/pesagem-abate/pesagem-abate.conf, overridden key by key by
// $XDG_CONFIG_HOME/pesagem-abate/pesagem-abate.conf (or ~/.config/...). INI format:
//   [database]  role_password=...        (the Oracle role password; unused by PostgreSQL)
//   [http]      ca_file=/path/extra-ca.pem
//   [log]       rules=pesagem.*.debug=true
// A file that holds a password and can be read by others is refused.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace config {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Settings {
 public:
  static const Settings& Instance();
  // Reads the files again (tests point XDG_CONFIG_HOME elsewhere and reload).
  static void Reload();

  std::optional<std::string> Value(const std::string& key) const;  // "section/key"
  std::string Value(const std::string& key, const std::string& fallback) const;
  // A time in milliseconds: `fallback` when unset or not a positive whole number, at most `longest`.
  std::chrono::milliseconds Milliseconds(const std::string& key, std::chrono::milliseconds fallback,
                                         std::chrono::milliseconds longest) const;
  // A number ("." as decimal separator): `fallback` when unset, not a number or outside [least, most].
  double Number(const std::string& key, double fallback, double least, double most) const;
  std::vector<std::string> Files() const { return files_; }
  // The installation's log rules (log/rules) as the process's Qt logging rules. Only the station
  // module applies them: in a program that links the public libraries the rules are the program's.
  void ApplyLogRules() const;

 private:
  void Load();
  std::vector<std::pair<std::string, std::string>> values_;
  std::vector<std::string> files_;
};

// The files in the order they are read (later ones override earlier ones).
std::vector<std::string> SettingsFiles();

}  // namespace config
