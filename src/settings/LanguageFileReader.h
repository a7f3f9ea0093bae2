#pragma once
// The lines of one language file. The whole file is read at once; lines of UTF-16LE text
// (a leading byte-order mark skipped) end at line feeds and are handed out decoded (lone
// surrogates as U+FFFD) and trimmed, however long they are.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/CString.h"

class LanguageFileReader {
 public:
  // Files above this size are no language files (the full English file is about 100 kB).
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  // The file's lines; nothing when it cannot be opened or read (not logged: a missing
  // language is a normal case), is too large, or holds no UTF-16 text (logged). A file
  // without the byte-order mark is read as UTF-16LE all the same (logged).
  static std::optional<LanguageFileReader> Open(const CString& path);
  // Lines of UTF-16LE bytes without byte-order mark; path only names them in log lines.
  LanguageFileReader(const CString& path, std::string utf16le);

  // The next line, trimmed; false at the end of the file. The line stays valid until the
  // next call.
  bool NextLine(std::wstring_view& line);
  // The next NextLine gives the last line again.
  void UnreadLine();

  const CString& GetPath() const { return path_; }
  // 1-based number of the last line read.
  int GetLineNumber() const { return lineNumber_; }

 private:
  CString path_;
  std::string bytes_;
  std::size_t position_ = 0;  // byte offset of the next line
  std::size_t lastLineStart_ = 0;
  std::wstring line_;
  int lineNumber_ = 0;
};
