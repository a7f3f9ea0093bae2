#pragma once
// The list of rolling bearings the user picks from, and its binary file:
//   "BEAR", version 2 (u32), a count chunk (length 8, count u32), then one BearingEntry
//   chunk per entry in list order; little-endian.
// The file is saved with the safe save (".tmp", ".backup") and loaded with its repair:
// a file that fails to load is kept as ".damaged" and the ".backup" is loaded instead.
// The list can also be built from the ';'-separated text table "BearTable.csv".
//
// Every operation reports by its result and leaves an error code (ErrorCode) that
// GetErrorText turns into the user's text; nothing throws. A failed Read leaves the
// list as it was.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/instrument/BearingEntry.h"
#include "core/text/TranslatedTexts.h"
#include "platform/base/CString.h"

namespace m7100 {
class Stream;
}

class BearingDatabase {
 public:
  enum ErrorCode : int {
    kNoError = 0,  // also the code of the "unknown error" text
    kNotFound = 1,
    kReadError = 2,
    kWriteError = 3,
    kInvalidFile = 4,
    kIncompatible = 5,
    kDamaged = 6,
    kVerification = 7,
    kVerificationReading = 8,
  };

  static constexpr std::uint32_t kVersion = 2;
  // Characters of a table line buffer; lines of up to kLineCapacity - 2 characters and
  // their line break are read at once.
  static constexpr int kLineCapacity = 1024;
  // Characters a quoted name of the table may take while it is read (with its zero).
  static constexpr int kQuotedCapacity = 511;

  // Replaces the list by the file's entries, sorted by name. False with the code of the
  // file (or of its ".backup" when the file itself is missing).
  bool Read(const std::wstring& path);
  // Saves the list safely and reads it back for verification (kVerificationReading when
  // it differs). False with the code.
  bool Write(const std::wstring& path);
  // Checks "BEAR" and the version at the stream's position and stores the version.
  // False with kReadError, kInvalidFile or kIncompatible.
  bool ReadHeader(m7100::Stream& stream);
  // Appends the entries of an open text table and sorts the list. The line buffer holds
  // the last line read, with its line break: on failure (kDamaged) the broken line, the
  // entries before it appended.
  bool ParseTable(std::FILE* file, std::wstring& line);
  // Sorts by name without regard to case; names equal so keep their order.
  void SortByName();
  // The first entry whose name equals the text without regard to case; null when none.
  const BearingEntry* FindByName(const CString& name) const;
  // Installs a ready database file: the source must read as a whole database (kNotFound
  // when it cannot be opened, else its read code), then it is copied over the target
  // with CopyFileSafe (kWriteError when that fails).
  bool InstallFrom(const std::wstring& source, const std::wstring& target);

  std::vector<BearingEntry>& Entries() { return entries_; }
  const std::vector<BearingEntry>& Entries() const { return entries_; }
  int GetError() const { return error_; }
  std::uint32_t GetVersion() const { return version_; }

  // The user text of a code in the loaded language; codes outside 0..8 give the text of
  // code 0.
  static CString GetErrorText(int code);

 private:
  // Reads the file itself, without repair, into this database.
  bool ReadFile(const std::wstring& path);
  // Reads entry blocks to the end of the stream, keeping at most count; found is the
  // number of blocks.
  bool ReadEntries(m7100::Stream& stream, std::uint32_t count, std::uint64_t& found);
  bool Fail(int code);
  // The file's bytes; false when the list cannot be serialised (kWriteError).
  bool Serialise(std::string& bytes);
  bool Verify(const std::wstring& path);

  std::vector<BearingEntry> entries_;
  int error_ = kNoError;
  std::uint32_t version_ = 0;
};

// Key and English default text of one error code; the text catalogue binds them in its
// section "BearingDatabaseError" (code n under key "E" n + 1).
struct BearingDatabaseErrorText {
  const wchar_t* key;
  const wchar_t* defaultText;
};
inline constexpr BearingDatabaseErrorText kBearingDatabaseErrorTexts[] = {
    {L"E1", L"Unknown error in bearing database"},
    {L"E2", L"Bearing database could not be found"},
    {L"E3", L"Could not read from bearing database"},
    {L"E4", L"Could not write to bearing database"},
    {L"E5", L"Unvalid bearing database file"},
    {L"E6", L"Uncompatible bearing database file"},
    {L"E7", L"Damaged bearing database file"},
    {L"E8", L"Verification error"},
    {L"E9", L"Verification error (reading)"},
};
// The texts of kBearingDatabaseErrorTexts in the loaded language (linked by the text catalogue).
extern TranslatedTexts TranslatedBearingDatabaseErrorTexts;

// Converts the text table into the database file. True on success; the message tells
// what happened (the number of entries, or the error and, for a broken line, its number
// and text).
bool ConvertBearingDatabase(const std::wstring& tablePath, const std::wstring& databasePath, CString& message);
