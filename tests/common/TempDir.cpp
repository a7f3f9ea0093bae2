/*
 * Makes a uniquely named folder for a test and removes it with its contents on destruction, and
 * reads and writes whole files as raw bytes.
 */
#include "common/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

#include "platform/base/TextCodec.h"

namespace pm::test {

namespace {

std::string BaseFolder(TempDir::Place place) {
  std::error_code ec;
  // Falls through to the default place when the folder is missing or not writable.
  if (place == TempDir::Place::Memory && std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return base && *base ? base : "/tmp";
}

}  // namespace

TempDir::TempDir(Place place) {
  // mkdtemp replaces the six X in place, so the string then holds the real name.
  std::string templ = BaseFolder(place) + "/pmtest-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::wstring TempDir::wpath() const { return Utf8ToWide(path_); }
std::wstring TempDir::WFile(const std::wstring& name) const { return wpath() + L"/" + name; }

std::string ReadFileBytes(const std::string& path) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pm::test
