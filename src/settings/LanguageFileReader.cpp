/*
 * Loads a UTF-16LE file into memory and cuts it into lines on demand. Open reads the bytes, drops
 * the byte-order mark and builds the reader; NextLine then decodes from the byte offset position_
 * up to the next line feed, so one decoded line is held at a time. UnreadLine sets the offset back
 * for a caller that has read one line too far.
 */
#include "settings/LanguageFileReader.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/log/Logger.h"
#include "platform/base/CrtFile.h"
#include "platform/base/TextCodec.h"
#include "settings/LanguageFileText.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

enum class ReadResult { Ok, Failed, TooLarge };

ReadResult ReadWholeFile(const CString& path, std::string& bytes) {
  const std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path, L"rb"));
  if (!file) return ReadResult::Failed;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    // The size serves the reservation alone; the loop below finds the real end, so a failed seek
    // does not stop the reading.
    if (size > 0) bytes.reserve(std::min(static_cast<std::size_t>(size), LanguageFileReader::kMaxFileBytes) + 1);
    std::rewind(file.get());
  }
  char chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.append(chunk, n);
    if (bytes.size() > LanguageFileReader::kMaxFileBytes) return ReadResult::TooLarge;
    if (n < sizeof chunk) return std::ferror(file.get()) ? ReadResult::Failed : ReadResult::Ok;
  }
}

bool StartsWithByteOrderMark(const std::string& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

}  // namespace

std::optional<LanguageFileReader> LanguageFileReader::Open(const CString& path) {
  std::string bytes;
  switch (ReadWholeFile(path, bytes)) {
    case ReadResult::Failed:
      return std::nullopt;
    case ReadResult::TooLarge:
      MainLog.WriteLog(0, L"Language file %s: larger than %d bytes, not read", path, kMaxFileBytes);
      return std::nullopt;
    case ReadResult::Ok:
      break;
  }
  if (StartsWithByteOrderMark(bytes)) {
    bytes.erase(0, 2);
  } else if (!bytes.empty()) {
    // Every line of a UTF-16LE file ends with a zero byte ("\n" is 0A 00); narrow text
    // (UTF-8 or a code page) holds none.
    if (bytes.find('\0') == std::string::npos) {
      MainLog.WriteLog(0, L"Language file %s: no UTF-16 text, not read", path);
      return std::nullopt;
    }
    MainLog.WriteLog(0, L"Language file %s: no byte-order mark, read as UTF-16LE", path);
  }
  return LanguageFileReader(path, std::move(bytes));
}

LanguageFileReader::LanguageFileReader(const CString& path, std::string utf16le)
    : path_(path), bytes_(std::move(utf16le)) {}

bool LanguageFileReader::NextLine(std::wstring_view& line) {
  if (position_ >= bytes_.size()) return false;
  lastLineStart_ = position_;
  // The line feed unit 0A 00 at an even offset.
  std::size_t end = position_;
  while (end + 1 < bytes_.size() && !(bytes_[end] == '\n' && bytes_[end + 1] == '\0')) end += 2;
  // Without a further line feed the line runs to the end of the bytes, and position_ then lands
  // past it, which makes the next call return false.
  if (end + 1 >= bytes_.size()) end = bytes_.size();
  line_ = pm::Utf16LEBytesToWide(std::string_view(bytes_).substr(position_, end - position_));
  line = TrimLine(line_);
  // Skips the line feed and keeps position_ even, which the search relies on: U+0A41 U+0100 is
  // stored as 41 0A 00 01 and holds 0A 00 at an odd offset, where it ends no line.
  position_ = end + 2;
  ++lineNumber_;
  return true;
}

void LanguageFileReader::UnreadLine() {
  // Goes back one line at most: a second call without NextLine between changes nothing. After
  // NextLine has returned false, the last line can still be given back.
  if (lineNumber_ == 0 || position_ == lastLineStart_) return;
  position_ = lastLineStart_;
  --lineNumber_;
}
