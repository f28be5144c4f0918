#pragma once
// Whether a folder is private to this user: a real folder (not a link), mode 0700, owned by the
// effective user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace testsupport {

inline ::testing::AssertionResult IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return ::testing::AssertionFailure() << path << " cannot be inspected";
  if (!S_ISDIR(st.st_mode)) return ::testing::AssertionFailure() << path << " is not a folder";
  if ((st.st_mode & 0777) != 0700) return ::testing::AssertionFailure() << path << " has mode " << std::oct << (st.st_mode & 0777);
  if (st.st_uid != geteuid()) return ::testing::AssertionFailure() << path << " belongs to uid " << st.st_uid;
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
