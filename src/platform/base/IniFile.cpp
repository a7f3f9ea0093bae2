/*
 * Keeps an INI text as a plain list of lines that lookups scan from the top and edits change in
 * place, with no separate index of sections or keys. Load reads the whole file and passes its
 * bytes to Parse, which picks the encoding, splits the text and settles the line end for added
 * lines. Read and Write both locate a key through FindSection and then FindKey. Write changes
 * memory only; ToBytes joins the lines again for the caller to store.
 */
#include "platform/base/IniFile.h"

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace pm {

namespace {

constexpr std::size_t npos = std::wstring::npos;

std::wstring_view Trimmed(std::wstring_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && detail::IsSpaceChar(text[b])) ++b;
  while (e > b && detail::IsSpaceChar(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool SameName(std::wstring_view a, std::wstring_view b) { return detail::CompareNoCase(a, b) == 0; }

// The name of a section line ("[name]", also without the closing bracket), or false.
bool SectionName(std::wstring_view line, std::wstring_view& name) {
  line = Trimmed(line);
  if (line.empty() || line[0] != L'[') return false;
  line.remove_prefix(1);
  // Without a "]" find gives npos and the rest of the line is the name, so "[a" and "[ a ] x" both
  // yield "a". The view points into the caller's line and lasts only as long as that text.
  name = Trimmed(line.substr(0, line.find(L']')));
  return true;
}

bool IsBlank(std::wstring_view line) { return Trimmed(line).empty(); }

// A zero would end the text of the file when it is read as a whole.
bool HasLineBreakOrZero(std::wstring_view text) {
  // The length 3 is given explicitly because a view built from the literal alone would stop before
  // the zero.
  return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != npos;
}

bool ReadAllBytes(HANDLE file, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

}  // namespace

std::wstring CutToUtf16Length(std::wstring_view text, std::size_t units) {
  std::size_t used = 0;
  std::size_t n = 0;
  for (; n < text.size(); ++n) {
    // A character above 0xFFFF takes a surrogate pair in UTF-16. With units = 3, two plain
    // characters followed by such a one stop at used = 2, since 2 + 2 exceeds 3.
    const std::size_t width = static_cast<std::uint32_t>(text[n]) > 0xFFFF ? 2 : 1;
    if (used + width > units) break;
    used += width;
  }
  return std::wstring(text.substr(0, n));
}

bool IniFile::Load(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  const bool ok = ReadAllBytes(file, bytes);
  // Taken before CloseHandle, which may set an error of its own.
  const DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) {
    SetLastError(code);
    return false;
  }
  Parse(bytes);
  return true;
}

void IniFile::Parse(std::string_view bytes) {
  std::wstring text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    encoding_ = Encoding::Utf16LE;
    // The mask drops an odd trailing byte: 7 bytes leave 5 after the mark, of which 4 are decoded.
    text = Utf16LEBytesToWide(bytes.substr(2, (bytes.size() - 2) & ~std::size_t{1}));
  } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    encoding_ = Encoding::Utf16BE;
    text = Utf16BEBytesToWide(bytes.substr(2, (bytes.size() - 2) & ~std::size_t{1}));
  } else {
    // An empty file is written like a new one.
    encoding_ = bytes.empty() ? Encoding::Utf16LE : Encoding::Narrow;
    DecodeCodePage(kAnsiCodePage, bytes, text);
  }
  lines_.clear();
  std::size_t start = 0;
  for (std::size_t nl = text.find(L'\n'); nl != npos; nl = text.find(L'\n', start)) {
    lines_.emplace_back(text, start, nl - start);
    start = nl + 1;
  }
  lines_.emplace_back(text, start);
  // The first line decides for the whole file; a text without any line break counts as CRLF.
  crlf_ = lines_.size() == 1 || (!lines_[0].empty() && lines_[0].back() == L'\r');
}

std::string IniFile::ToBytes() const {
  std::wstring text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += L'\n';
    text += lines_[i];
  }
  if (encoding_ == Encoding::Narrow) {
    std::string narrow;
    bool exact = true;
    // A character the code page cannot hold makes exact false, and the text falls through to
    // UTF-16 below.
    if (EncodeCodePage(kAnsiCodePage, text, narrow, &exact) && exact) return narrow;
  }
  return "\xFF\xFE" + WideToUtf16LEBytes(text);
}

std::size_t IniFile::FindSection(std::wstring_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::wstring_view name;
    if (SectionName(lines_[i], name) && SameName(name, section)) return i;
  }
  return npos;
}

bool IniFile::FindKey(std::size_t header, std::wstring_view key, KeyLine& found, std::size_t& end) const {
  end = header + 1;
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    const std::wstring& line = lines_[i];
    std::wstring_view name;
    if (SectionName(line, name)) break;
    if (IsBlank(line)) continue;
    // The insertion point moves past each line that is not blank, so a new key lands before the
    // blank lines that separate this section from the next. With the header at 0, a key at 1 and a
    // blank line at 2, end is 2.
    end = i + 1;
    const std::size_t eq = line.find(L'=');
    if (eq != npos && SameName(Trimmed(std::wstring_view(line).substr(0, eq)), key)) {
      found = {i, eq + 1};
      return true;
    }
  }
  return false;
}

std::wstring IniFile::Read(std::wstring_view section, std::wstring_view key, std::wstring_view defaultText,
                           std::size_t maxLength) const {
  const std::size_t header = FindSection(section);
  KeyLine found{};
  std::size_t end = 0;
  // An empty key is refused here because it would otherwise match a line such as "=x".
  if (header == npos || key.empty() || !FindKey(header, key, found, end))
    return CutToUtf16Length(defaultText, maxLength);
  std::wstring_view value = Trimmed(std::wstring_view(lines_[found.index]).substr(found.valueBegin));
  // Quotes go after trimming, so blanks inside them survive; a lone quote character is kept as the
  // value.
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return CutToUtf16Length(value, maxLength);
}

bool IniFile::Write(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring_view sectionName = Trimmed(section);
  const std::wstring_view keyName = Trimmed(key);
  // The untrimmed texts are checked, so a line break at either end is refused too. A "]" or "="
  // would cut the name short when read back, and a leading "[" would turn the key line into a
  // section.
  if (sectionName.empty() || keyName.empty() || HasLineBreakOrZero(section) || HasLineBreakOrZero(key) ||
      HasLineBreakOrZero(value) || section.find(L']') != npos || key.find(L'=') != npos || keyName[0] == L'[') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::wstring keyLine = std::wstring(keyName) + L'=' + std::wstring(value) + LineEnd();
  std::size_t header = FindSection(sectionName);
  if (header == npos) {
    // An empty last entry only marks the final line break, so the header goes before it and the
    // file still ends with a break.
    header = lines_.back().empty() ? lines_.size() - 1 : lines_.size();
    InsertLine(header, L"[" + std::wstring(sectionName) + L"]" + LineEnd());
  }
  KeyLine found{};
  std::size_t end = 0;
  if (FindKey(header, keyName, found, end)) {
    std::wstring& line = lines_[found.index];
    // The replacement runs to the end of the line and takes the "\r" with it, so it is put back,
    // whatever crlf_ says.
    const bool hadCr = !line.empty() && line.back() == L'\r';
    line.replace(found.valueBegin, npos, value);
    if (hadCr) line += L'\r';
  } else {
    InsertLine(end, keyLine);
  }
  return true;
}

void IniFile::InsertLine(std::size_t index, std::wstring text) {
  if (index < lines_.size()) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
    return;
  }
  // After a last line without line break: end that line first.
  std::wstring& last = lines_.back();
  if (crlf_ && (last.empty() || last.back() != L'\r')) last += L'\r';
  lines_.push_back(std::move(text));
  lines_.emplace_back();
}

}  // namespace pm
