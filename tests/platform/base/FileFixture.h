/*
 * Tests derived from FileFixture name files relative to its temporary folder; P and W turn such a
 * name into the full path, narrow for the Linux calls and wide for the Windows-style ones. Open
 * returns a raw HANDLE, which the caller can give to a FileHandle to be closed on every way out of
 * the scope.
 */
#pragma once
// What the tests of the file stand-ins share: a temporary folder, a clean fault table,
// and short ways to make and inspect files with the plain Linux calls.

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/KernelObject.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace pm::test {

class FileFixture : public ::testing::Test {
 protected:
  std::string P(const std::string& name) const { return dir_.File(name); }
  std::wstring W(const std::string& name) const { return Utf8ToWide(dir_.File(name)); }
  std::wstring WDir() const { return dir_.wpath(); }

  void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(P(name), bytes); }
  std::string Read(const std::string& name) const { return ReadFileBytes(P(name)); }
  // lstat looks at the link itself, so a symbolic link whose target is gone still exists here.
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::lstat(P(name).c_str(), &st) == 0;
  }
  // A failed ASSERT leaves only this helper; the calling test runs on.
  void MakeDir(const std::string& name) const { ASSERT_EQ(::mkdir(P(name).c_str(), 0777), 0) << name; }
  // The target is stored as given, without P, so a relative one is resolved from the link's own
  // folder.
  void Link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), P(name).c_str()), 0) << name;
  }
  void MakeReadOnly(const std::string& name) const { ASSERT_EQ(::chmod(P(name).c_str(), 0444), 0); }
  mode_t Mode(const std::string& name) const {
    struct stat st{};
    ::stat(P(name).c_str(), &st);
    return st.st_mode & 07777;
  }

  TempDir dir_;
  FaultScope faults_;
};

// A file handle closed at the end of the scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : h_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, other calls as null; neither may be
  // closed.
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  void Close() {
    if (valid()) CloseHandle(h_);
    // Resetting the handle keeps the destructor from closing it twice.
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

inline HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace pm::test
