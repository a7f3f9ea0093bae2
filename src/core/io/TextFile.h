#pragma once
// Whole text files in the encodings the program meets, and small value-text
// conversions.
//
// On disc: UTF-16 little-endian after FF FE, UTF-16 big-endian after FE FF (read only,
// never written), or narrow text in the object's code page (any other file). Code page
// 0 is the code page of the loaded user-interface language; a conversion that fails in
// a code page is repeated in the ANSI code page. Text is cut at the first zero
// character in every encoding. TextFile neither throws nor logs: failures are results,
// with the stream's m7100::Ret code kept as the error. EnsureUtf16File logs what it
// refuses or repairs; ParseDoubleText throws.

#include <string>
#include <vector>

#include "core/io/StreamFile.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class TextFile {
 public:
  static constexpr WORD kLittleEndianMark = 0xFEFF;
  static constexpr WORD kBigEndianMark = 0xFFFE;

  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Closes the stream; code page and first character back to 0.
  void Close();
  // Opens the file and recognises its byte-order mark; a file shorter than two bytes is
  // narrow text. On failure the object is closed and the error kept.
  bool OpenRead(const wchar_t* path, UINT codePage);
  // Creates the file or empties an existing one.
  bool OpenWrite(const wchar_t* path, UINT codePage);
  // The whole content into the target; an empty file leaves the target as it was. True
  // when no stream error occurred.
  bool ReadAll(CString& target);
  // ReadAll, then the lines appended as SplitTrimmedLines gives them.
  bool ReadLines(std::vector<CString>& lines);
  // ReadLines for a document that is text and nothing else: fails (25) for a file
  // without a single byte, for UTF-16 whose last unit is cut short and for a zero
  // character, none of which a text the program writes holds (a byte-order mark alone
  // is an empty text). Such a file was cut or damaged, and taking it would lose the
  // document at the next save.
  bool ReadWholeLines(std::vector<CString>& lines);
  // FF FE, then the text as UTF-16 little-endian.
  bool WriteUtf16(const CString& text);

  // The first 16-bit unit read: kLittleEndianMark, kBigEndianMark or 0 (narrow text).
  WORD GetFirstChar() const { return firstChar_; }
  UINT GetCodePage() const { return codePage_; }
  // The m7100::Ret code of the last failed operation, 0 after a success.
  int GetError() const { return error_; }

 private:
  friend bool EnsureUtf16File(const wchar_t* path);

  // Where a text read was cut at its first zero character.
  enum class ZeroCut {
    None,      // no zero
    Trailing,  // only zeros from there on
    TextLost,  // text followed the zero
  };
  // ReadAll that also tells whether and how the text was cut at a zero.
  bool ReadText(CString& target, ZeroCut& cut);
  bool Fail();
  bool Succeed();

  m7100::StreamFile stream_;
  UINT codePage_ = 0;
  WORD firstChar_ = 0;
  int error_ = 0;
};

// Makes sure that the file exists and is UTF-16 little-endian with its byte-order mark:
// a missing file is created holding only FF FE; a narrow or big-endian file is
// converted (through the safe save, the old file is kept as the ".backup"). A file that
// fails to load, an empty one included (what a cut write leaves, never a converted
// document), is renamed ".damaged" and its ".backup" tried; with no backup at all a new
// file holding only FF FE is started in its place. A file with text behind
// a zero character (UTF-16 without byte-order mark, most often) is refused, as the
// conversion would lose that text. True when the file is UTF-16 little-endian afterwards.
bool EnsureUtf16File(const wchar_t* path);

// A text document saved with SafeSaveUtf16Text, read whole as the safe load reads it: the
// file, else its ".backup"; a file that fails is kept aside as ".damaged". A file of fewer
// than two bytes fails: a saved text has at least its byte-order mark, and an empty file
// is what an older, cut write left. True with the text; on failure the text is as it was.
bool LoadSafeSavedText(const std::wstring& path, CString& text);

// Text files line by line in the encodings of the C library's text modes:
//   "rt,ccs=UNICODE"  reads UTF-8 after its byte-order mark, UTF-16 little-endian after
//                     FF FE, else code page 1252;
//   "rt"              reads code page 1252;
//   "wt"              writes code page 1252 and fails with errno EILSEQ when a character
//                     does not fit (nothing is written then);
//   "wt,ccs=UTF-8"    writes UTF-8 after its byte-order mark.
// Lines are read without their line end ("\n", "\r\n"); a last line end does not start a
// further, empty line. Each line is written followed by CR LF, through the safe save, so a
// failed write leaves the old file. Another mode fails with errno EINVAL.
//
// Reading appends to the list; false when the file cannot be opened or read, or is larger
// than kMaxTextFileBytes: the list is then emptied, also of lines it held before.
inline constexpr std::int64_t kMaxTextFileBytes = 16 * 1024 * 1024;
bool ReadTextLinesWithMode(const wchar_t* path, const char* mode, std::vector<CString>& lines);
bool WriteTextLinesWithMode(const wchar_t* path, const char* mode, const std::vector<CString>& lines);
// ReadTextLinesWithMode with "rt,ccs=UNICODE".
bool ReadTextFileLines(const wchar_t* path, std::vector<CString>& lines);
// WriteTextLinesWithMode with "wt"; when a character does not fit code page 1252, again
// with "wt,ccs=UTF-8". Text that fits is therefore written without a byte-order mark.
bool WriteTextFileUtf8(const wchar_t* path, const std::vector<CString>& lines);

// Value texts. Numbers are read and written in the "C" form.

// An unsigned decimal integer read as a wide string stream reads it (leading blanks
// skipped, reading stops at the first character that cannot continue it); its low byte.
// 0 when no number can be read.
BYTE ParseByteValue(const CString& text);
CString ByteValueToText(BYTE value);
// Narrow text in the ANSI code page, and back (empty for a failed conversion).
CStringA TextToNarrow(const CString& text);
CString NarrowToText(const CStringA& text);
CString CopyTextValue(const CString& text);
CString CopyTextValue2(const CString& text);
CStringA TextToUtf8A(const CString& text);
CString Utf8AToText(const CStringA& text);
// The number at the start of the text, read as a wide string stream reads a double
// (leading blanks skipped, reading stops at the first character that cannot continue
// it: "1,5" gives 1). Throws std::ios_base::failure when no number can be read.
double ParseDoubleText(const CString& text);
