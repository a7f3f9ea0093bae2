/*
 * Loads and stores whole text files, choosing the decoding by byte-order mark or code page, and
 * converts small values to and from text. A TextFile is opened first, which leaves its stream just
 * behind a UTF-16 mark or at the start of narrow text; ReadText depends on that position and on
 * the mark kept in firstChar_. The free functions add recovery and replacement on top through
 * SafeLoadFile and the safe saves. The line functions with a mode work apart from TextFile, taking
 * the file as one byte string and splitting it after decoding.
 */
#include "core/io/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ios>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "core/text/TextHelpers.h"
#include "platform/base/CodePage.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinFile.h"

namespace {

// Reads count bytes in pieces the stream's 32-bit counts can carry.
bool ReadBytes(m7100::Stream& stream, std::string& bytes, std::int64_t count) {
  // Pieces of 1 GiB: a file of 2.5 GiB takes three reads, of 1, 1 and 0.5 GiB.
  constexpr std::int64_t kPiece = std::int64_t{1} << 30;
  // A size that cannot be allocated becomes an ordinary read error, because TextFile reports
  // failures as results and does not throw.
  try {
    bytes.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    stream.SetError(m7100::Read);
    return false;
  } catch (const std::length_error&) {
    stream.SetError(m7100::Read);
    return false;
  }
  for (std::int64_t done = 0; done < count;) {
    const auto piece = static_cast<std::uint32_t>(std::min(kPiece, count - done));
    if (!stream.Read(bytes.data() + done, piece)) return false;
    done += piece;
  }
  return true;
}

// Cuts at the first zero; tells whether and how.
template <class S, class Cut>
Cut CutAtZero(S& text) {
  const auto zero = text.find(typename S::value_type(0));
  if (zero == S::npos) return Cut::None;
  // Looked up before the resize, which would remove the evidence: "ab" followed by two zeros is
  // Trailing, "ab", a zero and "c" is TextLost.
  const bool more = text.find_first_not_of(typename S::value_type(0), zero) != S::npos;
  text.resize(zero);
  return more ? Cut::TextLost : Cut::Trailing;
}

// Nothing is under the name, as far as the system can say (a folder that cannot be
// read is no proof).
bool IsSurelyMissing(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  // The error code must be fetched before another system call can replace it. Any code but the two
  // below, such as a denied access, counts as not missing.
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

TextFile::~TextFile() { Close(); }

void TextFile::Close() {
  stream_.Close();
  codePage_ = 0;
  firstChar_ = 0;
}

bool TextFile::Fail() {
  error_ = stream_.GetError();
  // A failure for which the stream holds no code still gets one, so error_ is never 0 after a
  // false result.
  if (error_ == 0) error_ = m7100::Read;
  return false;
}

bool TextFile::Succeed() {
  error_ = 0;
  return true;
}

bool TextFile::OpenRead(const wchar_t* path, UINT codePage) {
  Close();
  codePage_ = codePage;
  stream_.ResetError();
  if (!stream_.OpenRead(path)) {
    // The code is copied before Close, so that closing cannot change what the caller finds in
    // GetError.
    Fail();
    Close();
    return false;
  }
  if (stream_.Size() < 2) return Succeed();
  std::uint16_t first = 0;
  if (!stream_.ReadU16(first)) {
    Fail();
    Close();
    return false;
  }
  // The mark is consumed here, leaving the stream at byte 2 where ReadText goes on. Without a mark
  // those two bytes are text, hence the rewind below.
  if (first == kLittleEndianMark || first == kBigEndianMark) {
    firstChar_ = first;
    return Succeed();
  }
  if (!stream_.Rewind()) {
    Fail();
    Close();
    return false;
  }
  return Succeed();
}

bool TextFile::OpenWrite(const wchar_t* path, UINT codePage) {
  Close();
  codePage_ = codePage;
  stream_.ResetError();
  if (!stream_.Create(path)) return Fail();
  return Succeed();
}

bool TextFile::ReadText(CString& target, ZeroCut& cut) {
  cut = ZeroCut::None;
  stream_.ResetError();
  const std::int64_t size = stream_.Size();
  if (size <= 0) return Succeed();
  if (firstChar_ == kLittleEndianMark || firstChar_ == kBigEndianMark) {
    std::string bytes;
    // Leaves out the mark and rounds down to whole units: a size of 9 gives 7 / 2 * 2 = 6 bytes,
    // and the odd last byte is ignored.
    if (!ReadBytes(stream_, bytes, (size - 2) / 2 * 2)) return Fail();
    std::u16string units(bytes.size() / 2, u'\0');
    const bool bigEndian = firstChar_ == kBigEndianMark;
    for (std::size_t i = 0; i < units.size(); ++i) {
      // The bytes 00 41 in a big-endian file and 41 00 in a little-endian one both give the unit
      // 0x0041.
      const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
      const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
      units[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    cut = CutAtZero<std::u16string, ZeroCut>(units);
    target = CString(pm::Utf16ToWide(units));
    return Succeed();
  }
  std::string bytes;
  if (!ReadBytes(stream_, bytes, size)) return Fail();
  // The conversion below takes a zero-terminated string and would stop at the zero anyway; cutting
  // first is what lets the caller learn that text was lost.
  cut = CutAtZero<std::string, ZeroCut>(bytes);
  MultiByteToTextTo(bytes.c_str(), codePage_, target);
  return Succeed();
}

bool TextFile::ReadAll(CString& target) {
  ZeroCut cut = ZeroCut::None;
  return ReadText(target, cut);
}

bool TextFile::ReadLines(std::vector<CString>& lines) {
  CString text;
  if (!ReadAll(text)) return false;
  SplitTrimmedLines(text, lines);
  return true;
}

bool TextFile::ReadWholeLines(std::vector<CString>& lines) {
  const std::int64_t size = stream_.Size();
  const bool utf16 = firstChar_ == kLittleEndianMark || firstChar_ == kBigEndianMark;
  CString text;
  ZeroCut cut = ZeroCut::None;
  // Checked up front because ReadText accepts both cases: it succeeds on an empty file and drops
  // an odd last byte.
  if (size <= 0 || (utf16 && size % 2 != 0)) {
    stream_.SetError(m7100::Read);
    return Fail();
  }
  if (!ReadText(text, cut)) return false;
  // Lines are added only after this last check, so a refused file leaves the caller's list
  // unchanged.
  if (cut != ZeroCut::None) {
    stream_.SetError(m7100::Read);
    return Fail();
  }
  SplitTrimmedLines(text, lines);
  return true;
}

bool TextFile::WriteUtf16(const CString& text) {
  stream_.ResetError();
  const std::string bytes = pm::WideToUtf16LEBytes(text.str());
  if (!stream_.WriteU16(kLittleEndianMark)) return Fail();
  for (std::size_t done = 0; done < bytes.size();) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    if (!stream_.Write(bytes.data() + done, piece)) return Fail();
    done += piece;
  }
  return Succeed();
}

bool EnsureUtf16File(const wchar_t* path) {
  const std::wstring file = path ? path : L"";
  WORD first = 0;
  CString text;
  bool textAfterZero = false;
  // May run for the file and again for its backup; false makes that name count as failed. The
  // captured variables are set only on success, so they describe the content that was accepted.
  const SafeLoader loader = [&](const std::wstring& name) {
    TextFile in;
    if (!in.OpenRead(name.c_str(), 0)) return false;
    // Converting an empty file would make it the backup in place of a good one.
    if (in.stream_.Size() <= 0) return false;
    CString content;
    TextFile::ZeroCut cut = TextFile::ZeroCut::None;
    // A little-endian file is already in the wanted form, so its text is not read; content stays
    // empty and is not used further down.
    if (in.GetFirstChar() != TextFile::kLittleEndianMark && !in.ReadText(content, cut)) return false;
    first = in.GetFirstChar();
    text = content;
    textAfterZero = cut == TextFile::ZeroCut::TextLost;
    return true;
  };
  switch (SafeLoadFile(file, loader)) {
    case SafeLoadResult::Missing:
      return SafeSaveUtf16Text(file, L"");
    case SafeLoadResult::Failed:
      // A file set aside as ".damaged" with no backup behind it leaves the name free:
      // a new file is started, as for a missing one, so that what the caller stores
      // from now on has a place. Anything still under a name (the file, or a backup
      // that failed as well) is left alone and the failure stands.
      if (!file.empty() && IsSurelyMissing(file) && IsSurelyMissing(file + kSafeSaveBackupSuffix) &&
          FileExists(file + kSafeSaveDamagedSuffix)) {
        MainLog.WriteLog(0, L"%s started anew; its old content is kept as %s", file,
                         file + kSafeSaveDamagedSuffix);
        return SafeSaveUtf16Text(file, L"");
      }
      return false;
    case SafeLoadResult::Loaded:
    case SafeLoadResult::LoadedFromBackup:
      break;
  }
  // Returning here also keeps the empty text of a little-endian file from being saved over it.
  if (first == TextFile::kLittleEndianMark) return true;
  if (textAfterZero) {
    MainLog.WriteLog(0, L"%s holds text behind a zero character; not converted to UTF-16", file);
    return false;
  }
  return SafeSaveUtf16Text(file, text.str());
}

bool LoadSafeSavedText(const std::wstring& path, CString& text) {
  CString loaded;
  const SafeLoadResult result = SafeLoadFile(path, [&loaded](const std::wstring& from) {
    TextFile reader;
    CString read;
    if (GetFileSize64(from) < 2 || !reader.OpenRead(from.c_str(), 0) || !reader.ReadAll(read)) return false;
    // Assigned only after a complete read, and passed on to the caller only when the whole load
    // succeeded, so the caller's text survives every failure.
    loaded = read;
    return true;
  });
  if (!SafeLoadSucceeded(result)) return false;
  text = loaded;
  return true;
}

BYTE ParseByteValue(const CString& text) {
  std::wistringstream in(text.str());
  // The classic locale keeps digit grouping and decimal signs independent of the program's global
  // locale.
  in.imbue(std::locale::classic());
  unsigned int value = 0;
  in >> value;
  // Only the low byte is kept: "300" gives 300 & 0xFF = 44.
  return in.fail() ? 0 : static_cast<BYTE>(value & 0xFFu);
}

CString ByteValueToText(BYTE value) { return CString(std::to_wstring(value)); }

CStringA TextToNarrow(const CString& text) {
  CStringA narrow;
  ConvertTextToMultiByte(text, CP_ACP, narrow);
  return narrow;
}

CString NarrowToText(const CStringA& text) {
  CString wide;
  if (text.IsEmpty() || !ConvertMultiByteToText(text, CP_ACP, wide)) return CString();
  return wide;
}

CString CopyTextValue(const CString& text) { return text; }
CString CopyTextValue2(const CString& text) { return text; }

CStringA TextToUtf8A(const CString& text) { return TextToUtf8(text); }
CString Utf8AToText(const CStringA& text) { return Utf8ToText(text); }

double ParseDoubleText(const CString& text) {
  std::wistringstream in(text.str());
  in.imbue(std::locale::classic());
  // Must be set before the extraction, which then throws on unreadable text where it would
  // otherwise leave a quiet 0.
  in.exceptions(std::ios_base::failbit | std::ios_base::badbit);
  double value = 0.0;
  in >> value;
  return value;
}

namespace {

// These views cover string literals, so data() is zero-terminated and can be passed on as a C
// string mode.
constexpr std::string_view kReadUnicode = "rt,ccs=UNICODE";
constexpr std::string_view kReadAnsi = "rt";
constexpr std::string_view kWriteAnsi = "wt";
constexpr std::string_view kWriteUtf8 = "wt,ccs=UTF-8";

bool ReadWholeFile(const wchar_t* path, std::string& bytes) {
  m7100::StreamFile file;
  const std::int64_t size = file.OpenRead(path) ? file.Size() : -1;
  // One test covers a failed open (-1) and a file that is too large. The upper limit also keeps
  // the size within the 32-bit count that Read takes.
  if (size < 0 || size > kMaxTextFileBytes) return false;
  bytes.resize(static_cast<std::size_t>(size));
  return size == 0 || file.Read(bytes.data(), static_cast<std::uint32_t>(size));
}

std::wstring DecodeByMark(const std::string& bytes) {
  std::wstring text;
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = pm::Utf8ToWide(std::string_view(bytes).substr(3));
  } else if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    text = pm::Utf16LEBytesToWide(std::string_view(bytes).substr(2));
  } else {
    pm::DecodeCodePage(pm::kAnsiCodePage, bytes, text);
  }
  return text;
}

// For "a", CR LF, "b", LF the lines are "a" and "b": after the last LF begin equals the size, so
// no empty line follows. An LF on its own gives one empty line.
void AppendLines(const std::wstring& text, std::vector<CString>& lines) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(L'\n', begin);
    if (end == std::wstring::npos) end = text.size();
    std::size_t cut = end;
    // The test against begin keeps an empty line from looking at the character before it, which
    // belongs to the previous line or lies before the text.
    if (cut > begin && text[cut - 1] == L'\r') --cut;
    lines.emplace_back(text.substr(begin, cut - begin));
    begin = end + 1;
  }
}

}  // namespace

bool ReadTextLinesWithMode(const wchar_t* path, const char* mode, std::vector<CString>& lines) {
  const std::string_view m = mode != nullptr ? mode : "";
  const bool known = m == kReadUnicode || m == kReadAnsi;
  if (!known) errno = EINVAL;
  std::string bytes;
  // The list is emptied only on failure; a successful read appends to what it held.
  if (!known || !ReadWholeFile(path, bytes)) {
    lines.clear();
    return false;
  }
  std::wstring text;
  if (m == kReadUnicode) {
    text = DecodeByMark(bytes);
  } else {
    pm::DecodeCodePage(pm::kAnsiCodePage, bytes, text);
  }
  AppendLines(text, lines);
  return true;
}

bool WriteTextLinesWithMode(const wchar_t* path, const char* mode, const std::vector<CString>& lines) {
  const std::string_view m = mode != nullptr ? mode : "";
  std::wstring text;
  for (const CString& line : lines) {
    text += line.str();
    text += L"\r\n";
  }
  std::string bytes;
  if (m == kWriteUtf8) {
    bytes = "\xEF\xBB\xBF" + pm::WideToUtf8(text);
  } else if (m == kWriteAnsi) {
    bool exact = false;
    // Encoding may succeed with a character replaced, so exact is required as well. The file is
    // saved only at the end, so a refusal here leaves it untouched.
    if (!pm::EncodeCodePage(pm::kAnsiCodePage, text, bytes, &exact) || !exact) {
      errno = EILSEQ;
      return false;
    }
  } else {
    errno = EINVAL;
    return false;
  }
  return SafeSaveFile(path, bytes);
}

bool ReadTextFileLines(const wchar_t* path, std::vector<CString>& lines) {
  return ReadTextLinesWithMode(path, kReadUnicode.data(), lines);
}

bool WriteTextFileUtf8(const wchar_t* path, const std::vector<CString>& lines) {
  if (WriteTextLinesWithMode(path, kWriteAnsi.data(), lines)) return true;
  // Only a character that does not fit leads to the second attempt in UTF-8; with another errno
  // the first failure stands.
  if (errno != EILSEQ) return false;
  return WriteTextLinesWithMode(path, kWriteUtf8.data(), lines);
}
