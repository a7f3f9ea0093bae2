#include "core/instrument/BearingDatabase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/fs/FileOps.h"
#include "core/fs/SafeSave.h"
#include "core/io/Chunk.h"
#include "core/io/StreamFileBuffered.h"
#include "core/io/StreamMem.h"
#include "core/io/TextStreams.h"
#include "core/log/Logger.h"
#include "core/text/CsvFieldReader.h"
#include "core/text/TextConversion.h"
#include "platform/base/LastError.h"

namespace {

constexpr char kTag[4] = {'B', 'E', 'A', 'R'};
// Tag and version.
constexpr std::uint32_t kHeaderBytes = 8;
// The count block: its length word and the count.
constexpr std::uint32_t kCountBlockBytes = 8;

constexpr int kErrorTextCount = static_cast<int>(std::size(kBearingDatabaseErrorTexts));

bool NameLess(const BearingEntry& a, const BearingEntry& b) { return a.name.CompareNoCase(b.name) < 0; }

void SortEntries(std::vector<BearingEntry>& entries) { std::stable_sort(entries.begin(), entries.end(), NameLess); }

// The code of a failed safe save: a file that cannot be made is "not found", as when
// the database cannot be created; anything later is a write failure.
int SaveErrorCode(DWORD lastError) {
  switch (lastError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_NAME:
    case ERROR_WRITE_PROTECT:
      return BearingDatabase::kNotFound;
    default:
      return BearingDatabase::kWriteError;
  }
}

// One table line into an entry; false when a field is missing or unreadable.
bool ParseTableLine(std::wstring line, BearingEntry& entry) {
  CsvFieldReader reader(line);
  CString name;
  if (!reader.ReadInt(entry.identifier) || !reader.ReadQuoted(name, BearingDatabase::kQuotedCapacity)) return false;
  for (double* value : entry.Doubles()) {
    if (!reader.ReadDouble(*value)) return false;
  }
  if (!reader.ReadInt(entry.flags)) return false;
  name.Remove(L' ');
  entry.name = BearingEntry::FitName(name);
  return true;
}

void AppendErrorLine(CString& message, int code) {
  message.AppendFormat(L"Bearing database error (%d): %s\n", code, BearingDatabase::GetErrorText(code));
}

}  // namespace

TranslatedTexts TranslatedBearingDatabaseErrorTexts(std::size(kBearingDatabaseErrorTexts));

CString BearingDatabase::GetErrorText(int code) {
  if (code < 0 || code >= kErrorTextCount) code = 0;
  const auto index = static_cast<std::size_t>(code);
  return TranslatedBearingDatabaseErrorTexts.Get(index, kBearingDatabaseErrorTexts[index].defaultText);
}

bool BearingDatabase::Fail(int code) {
  error_ = code;
  return false;
}

// ---- Reading

bool BearingDatabase::ReadHeader(m7100::Stream& stream) {
  char tag[sizeof kTag];
  if (!stream.Read(tag, sizeof tag)) return Fail(kReadError);
  if (std::memcmp(tag, kTag, sizeof kTag) != 0) return Fail(kInvalidFile);
  std::uint32_t version = 0;
  if (!stream.ReadU32(version)) return Fail(kReadError);
  version_ = version;
  if (version != kVersion) return Fail(kIncompatible);
  return true;
}

// Entry blocks up to the end of the file. Entries beyond the count (which can never
// match then) are read to check the file but not kept, so a damaged file cannot make
// the list grow without bound.
bool BearingDatabase::ReadEntries(m7100::Stream& stream, std::uint32_t count, std::uint64_t& found) {
  const std::int64_t size = stream.Size();
  found = 0;
  for (;;) {
    const std::int64_t position = stream.Tell();
    if (size < 0 || position < 0 || position > size) return Fail(kReadError);
    if (position == size) return true;
    BearingEntry entry;
    // A block that starts but cannot be read whole: the file is cut or does not end
    // after its last entry.
    if (!entry.Read(stream)) return Fail(kReadError);
    if (found++ < count) entries_.push_back(std::move(entry));
  }
}

bool BearingDatabase::ReadFile(const std::wstring& path) {
  m7100::StreamFileBuffered stream;
  if (!stream.OpenRead(path.c_str())) return Fail(kNotFound);
  entries_.clear();
  if (!ReadHeader(stream)) return false;
  std::uint32_t count = 0;
  ChunkReader block(stream);
  if (!block.Begin() || !block.ReadU32(count) || !block.End()) return Fail(kReadError);
  std::uint64_t found = 0;
  if (!ReadEntries(stream, count, found)) return false;
  if (found != count) return Fail(kDamaged);
  SortByName();
  error_ = kNoError;
  return true;
}

bool BearingDatabase::Read(const std::wstring& path) {
  int firstError = kNoError;
  BearingDatabase loaded;
  const auto loader = [&](const std::wstring& candidate) {
    BearingDatabase attempt;
    const bool ok = attempt.ReadFile(candidate);
    if (!ok && firstError == kNoError) firstError = attempt.GetError();
    if (ok) loaded = std::move(attempt);
    return ok;
  };
  const SafeLoadResult result = SafeLoadFile(path, loader);
  if (!SafeLoadSucceeded(result)) {
    const int code = result == SafeLoadResult::Missing ? kNotFound : firstError;
    MainLog.WriteLog(0, L"Bearing database: cannot read %s: %d (%s)", path, code, GetErrorText(code));
    return Fail(code);
  }
  entries_ = std::move(loaded.entries_);
  version_ = loaded.version_;
  error_ = kNoError;
  return true;
}

// ---- Text table

bool BearingDatabase::ParseTable(std::FILE* file, std::wstring& line) {
  char buffer[kLineCapacity];
  while (std::fgets(buffer, sizeof buffer, file)) {
    // Narrow text in the code page of the user-interface language.
    line = MultiByteToText(buffer, 0).str();
    BearingEntry entry;
    if (!ParseTableLine(line, entry)) return Fail(kDamaged);
    entries_.push_back(std::move(entry));
  }
  // A read error is no end of the table: a part of it must not pass for the whole.
  if (std::ferror(file)) return Fail(kReadError);
  SortByName();
  error_ = kNoError;
  return true;
}

// ---- Writing

bool BearingDatabase::Serialise(std::string& bytes) {
  std::uint64_t size = kHeaderBytes + kCountBlockBytes;
  for (const BearingEntry& entry : entries_) size += entry.BlockSize();
  if (size > std::numeric_limits<std::uint32_t>::max() || entries_.size() > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  bytes.assign(static_cast<std::size_t>(size), '\0');
  m7100::StreamMem stream;
  if (!stream.Attach(bytes.data(), static_cast<std::uint32_t>(size))) return false;
  ChunkWriter count(stream);
  if (!stream.Write(kTag, sizeof kTag) || !stream.WriteU32(kVersion) || !count.Begin(kCountBlockBytes) ||
      !stream.WriteU32(static_cast<std::uint32_t>(entries_.size())) || !count.End()) {
    return false;
  }
  for (const BearingEntry& entry : entries_) {
    if (!entry.Write(stream)) return false;
  }
  return stream.Tell() == static_cast<std::int64_t>(size);
}

bool BearingDatabase::Verify(const std::wstring& path) {
  BearingDatabase written;
  if (!written.ReadFile(path)) return false;
  // The read list is sorted by name; so is a copy of this one, the same stable way.
  std::vector<BearingEntry> expected = entries_;
  SortEntries(expected);
  return written.entries_ == expected;
}

bool BearingDatabase::Write(const std::wstring& path) {
  std::string bytes;
  if (!Serialise(bytes)) return Fail(kWriteError);
  if (!SafeSaveFile(path, bytes)) {
    const int code = SaveErrorCode(GetLastError());
    MainLog.WriteLog(0, L"Bearing database: cannot save %s: %d (%s)", path, code, GetErrorText(code));
    return Fail(code);
  }
  if (!Verify(path)) {
    MainLog.WriteLog(0, L"Bearing database: %s does not read back as written", path);
    return Fail(kVerificationReading);
  }
  error_ = kNoError;
  return true;
}

// ---- Installation

bool BearingDatabase::InstallFrom(const std::wstring& source, const std::wstring& target) {
  // The whole file is checked, not only its header: a damaged file must not replace a
  // good database.
  BearingDatabase check;
  if (!check.ReadFile(source)) {
    MainLog.WriteLog(0, L"Bearing database: %s is not installed: %d (%s)", source, check.GetError(),
                     GetErrorText(check.GetError()));
    return Fail(check.GetError());
  }
  version_ = check.version_;
  const int copied = CopyFileSafe(source, target, nullptr);
  if (copied != 0) {
    MainLog.WriteLog(0, L"Bearing database: cannot copy %s to %s: %d", source, target, copied);
    return Fail(kWriteError);
  }
  error_ = kNoError;
  return true;
}

// ---- Lookup

void BearingDatabase::SortByName() { SortEntries(entries_); }

const BearingEntry* BearingDatabase::FindByName(const CString& name) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const BearingEntry& entry) { return entry.name.CompareNoCase(name) == 0; });
  return found == entries_.end() ? nullptr : &*found;
}

// ---- Conversion

bool ConvertBearingDatabase(const std::wstring& tablePath, const std::wstring& databasePath, CString& message) {
  BearingDatabase database;
  std::wstring line;
  int code = BearingDatabase::kNoError;
  std::FILE* table = OpenTextRead(tablePath);
  if (!table) {
    code = BearingDatabase::kNotFound;
  } else {
    if (!database.ParseTable(table, line)) code = database.GetError();
    CloseFile(table);
  }
  if (code != BearingDatabase::kNoError) {
    message = L"Could not read database\n";
    AppendErrorLine(message, code);
    if (code == BearingDatabase::kDamaged) {
      message.AppendFormat(L"Broken line %d: %s\n", static_cast<int>(database.Entries().size()) + 1, line);
    }
    return false;
  }
  if (!database.Write(databasePath)) {
    message = L"Could not write database\n";
    AppendErrorLine(message, database.GetError());
    return false;
  }
  database.Entries().clear();
  if (!database.Read(databasePath)) {
    AppendErrorLine(message, database.GetError());
    return false;
  }
  message.Format(L"Conversion succesful (%d items)\n", static_cast<int>(database.Entries().size()));
  return true;
}
