#pragma once
// One INI file held in memory as its lines, read and edited by the rules of the
// platform's private-profile functions:
// - a section starts at a line "[name]" (blanks around the line and the name are
//   ignored); key lines "key=value" belong to the last section above them; lines
//   before the first section, lines without "=" and blank lines belong to nobody;
// - section and key names compare without regard to case; the first section and the
//   first key of a name win;
// - keys and values are trimmed of blanks, and one pair of matching quotes (" or ')
//   around a value is dropped when it is read;
// - a value read is cut to 1023 UTF-16 units, as a 1024-character buffer holds it.
//
// An edit touches only the line of the key (or adds lines); every other line, blank
// lines and foreign lines included, is written back as it was read, with its own line
// end. Encodings: UTF-16 little-endian with FF FE, UTF-16 big-endian with FE FF, and
// narrow text in the ANSI code page (any other file). A new file, and a big-endian one
// that is written, become UTF-16 little-endian with FF FE; a narrow file stays narrow
// unless it would have to hold a character the code page cannot, then it becomes
// UTF-16 little-endian too, so that nothing is replaced by '?'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

class IniFile {
 public:
  static constexpr std::size_t kMaxValueLength = 1023;

  enum class Encoding { Utf16LE, Utf16BE, Narrow };

  // Reads the file's bytes. False, with the last error set (ERROR_FILE_NOT_FOUND for a
  // missing file) and the object unchanged, when the file cannot be read.
  bool Load(const std::wstring& path);
  // Takes the bytes of a file (the whole file, byte-order mark included).
  void Parse(std::string_view bytes);
  // The file's bytes in its encoding (see above).
  std::string ToBytes() const;
  Encoding GetEncoding() const { return encoding_; }
  // The decoded lines, each with its "\r" if it had one.
  const std::vector<std::wstring>& GetLines() const { return lines_; }

  // The key's value, or the default when the section or the key is missing; either cut
  // to maxLength UTF-16 units (a character is never split).
  std::wstring Read(std::wstring_view section, std::wstring_view key, std::wstring_view defaultText,
                    std::size_t maxLength = kMaxValueLength) const;
  // Sets the key's value, adding the key at the end of its section and the section at
  // the end of the file when they are missing. False with ERROR_INVALID_PARAMETER, and
  // nothing changed, for what cannot be stored on its line: an empty section or key, a
  // line break or a zero in any of the three, a "]" in the section name, a "=" in the key, a key
  // that begins with "[".
  bool Write(std::wstring_view section, std::wstring_view key, std::wstring_view value);

 private:
  struct KeyLine {
    std::size_t index;       // into lines_
    std::size_t valueBegin;  // position after the "="
  };

  // The line of the first section of that name, or npos.
  std::size_t FindSection(std::wstring_view section) const;
  // Searches the section that begins after line `header`; sets `end` to the line before
  // which a new key of the section goes.
  bool FindKey(std::size_t header, std::wstring_view key, KeyLine& found, std::size_t& end) const;
  void InsertLine(std::size_t index, std::wstring text);
  std::wstring LineEnd() const { return crlf_ ? L"\r" : L""; }

  // Lines as split at "\n", each with its "\r" if it had one; the last entry is the
  // text after the last "\n" (empty when the file ends with a line break).
  std::vector<std::wstring> lines_{std::wstring()};
  Encoding encoding_ = Encoding::Utf16LE;
  bool crlf_ = true;  // line end of added lines
};

// The text cut to at most `units` UTF-16 units without splitting a character.
std::wstring CutToUtf16Length(std::wstring_view text, std::size_t units);

}  // namespace pm
