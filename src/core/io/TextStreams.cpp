/*
 * Opens, reads and closes files through C streams; ReadWholeFile builds on ReadStream and passes
 * the caller its result only once the whole read has succeeded.
 */
#include "core/io/TextStreams.h"

#include <memory>
#include <utility>

#include "core/log/Ret.h"
#include "platform/base/CrtFile.h"

std::FILE* OpenTextRead(const std::wstring& path) { return _wfopen(path.c_str(), L"r"); }

std::FILE* OpenTextWrite(const std::wstring& path) { return _wfopen(path.c_str(), L"w"); }

bool CloseFile(std::FILE* file) { return !file || std::fclose(file) == 0; }

bool ReadStream(std::FILE* file, std::string& text) {
  char chunk[16384];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
    text.append(chunk, n);
    // A short count means end or error, and ferror tells which. A file of exactly 16384 bytes
    // takes a second read, which returns 0.
    if (n < sizeof chunk) return !std::ferror(file);
  }
}

int ReadWholeFile(const std::wstring& path, std::string& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(_wfsopen(path.c_str(), L"rb", _SH_DENYNO), &std::fclose);
  if (!file) return m7100::FileDescriptor;
  std::string content;
  if (!ReadStream(file.get(), content)) return m7100::Read;
  bytes = std::move(content);
  return m7100::NoError;
}
