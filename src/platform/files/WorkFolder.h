#pragma once
// The module's per-user work folder (print files, port settings, reports). It lives in
// $XDG_RUNTIME_DIR/pesagem-abate, else in the user's cache folder, is created with mode 0700
// and must belong to the user: a folder or link planted by someone else is refused, never used.
// Files in it are written without following links.
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace files {

class WorkFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder, created when absent; throws WorkFolderError when it cannot be made private.
std::filesystem::path WorkFolder();

// The module's per-user state folder, for what must outlive a reboot (the runtime folder is
// emptied at every one): $XDG_STATE_HOME/pesagem-abate, else ~/.local/state/pesagem-abate, made
// and checked as the work folder is.
std::filesystem::path StateFolder();

// A folder every operator of this computer shares (the station's journal is the terminal's, not
// a user's): created with mode 2770 when absent. What is refused is what someone could have
// planted there: a link or a file in the folder's own place, or a folder anyone may write to.
// Links in the folders above it are the system's and are followed. Throws WorkFolderError.
std::filesystem::path SharedFolder(const std::filesystem::path& folder);

// Creates or truncates `name` inside the work folder (mode 0600, links not followed) and writes
// `content`; returns the file's path. Throws WorkFolderError on failure.
std::filesystem::path WritePrivateFile(std::string_view name, std::string_view content);

}  // namespace files
