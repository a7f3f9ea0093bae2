#pragma once
// A temporary folder of one test, removed with everything in it at the end.

#include <string>

namespace pm::test {

class TempDir {
 public:
  enum class Place {
    Default,  // under $TMPDIR, else /tmp
    // In the machine's memory file system when it has one (/dev/shm): for crash tests,
    // whose many syncs would wait for the disc though nothing they check depends on it.
    Memory,
  };

  explicit TempDir(Place place = Place::Default);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::wstring wpath() const;
  // path() + "/" + name
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::wstring WFile(const std::wstring& name) const;

 private:
  std::string path_;
};

// Whole-file helpers for fixtures and checks.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace pm::test
