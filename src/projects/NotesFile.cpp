/*
 * Reads and writes lists of timed notes: JSON in both directions, and an older UTF-16 text form
 * for reading only. Read hands a loader to SafeLoadFile, which can fall back to a backup; the
 * loader picks the form by the first two bytes and parses into local lists, so the caller's list
 * grows only after a load succeeds. Write builds the JSON and stores it through SafeSaveFile. Both
 * leave a state and a message, from which ErrorText answers.
 */
#include "projects/NotesFile.h"

#include <json/json.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/io/JsonLayer.h"
#include "core/io/StreamFile.h"
#include "core/log/Logger.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr char kNoErrorText[] = "no error";
constexpr std::size_t kMaxMessageBytes = 1023;

// The C library's message of the failure that just happened, as the system gave it.
std::string SystemMessage() {
  // Call this straight after the failing operation, since any call between may change the last
  // error. errno serves only when Windows has no text for the code.
  std::string message = pm::WideToUtf8(pm::Win32ErrorMessage(::GetLastError()));
  if (message.empty()) message = std::strerror(errno);
  if (message.size() > kMaxMessageBytes) message.resize(kMaxMessageBytes);
  return message;
}

// Reads the old time lines field by field: every separator is consumed with whatever
// stands before it; every read must leave text behind it (the line carries one blank
// more than it had, so that its last number does not meet the end).
class TimeScanner {
 public:
  explicit TimeScanner(const std::string& line) : text_(line + " ") {}

  bool Number(int& value) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const char* begin = text_.c_str() + pos_;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number. The range test below matters where long is wider than int.
    errno = 0;
    const long read = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || read < -2147483647L || read > 2147483647L) return false;
    value = static_cast<int>(read);
    pos_ += static_cast<std::size_t>(end - begin);
    return pos_ < text_.size();
  }

  // Text before the separator is skipped: after the 12 of "12 x.05", Separator('.') passes " x"
  // and the next Number reads 5. When the separator is not found, the position stays.
  bool Separator(char c) {
    const std::size_t found = text_.find(c, pos_);
    if (found == std::string::npos) return false;
    pos_ = found + 1;
    return pos_ < text_.size();
  }

  bool Word(std::string& word) {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    word = text_.substr(start, pos_ - start);
    return !word.empty() && pos_ < text_.size();
  }

  // hour ":" minute ":" second
  bool Clock(DateTime& t) {
    return Number(t.hour) && Separator(':') && Number(t.minute) && Separator(':') && Number(t.second);
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Reads "05.03.2010 14:07:30" as day 5, month 3, year 2010. The fields are not checked against the
// calendar.
bool ParseDayFirst(const std::string& line, DateTime& t) {
  TimeScanner in(line);
  return in.Number(t.day) && in.Separator('.') && in.Number(t.month) && in.Separator('.') && in.Number(t.year) &&
         in.Clock(t);
}

// The year bound tells this form from the month-first one, which has the same separators:
// "3/14/2010 2:05:09 p.m." reads here as year 3 and is refused, so that ParseMonthFirst gets it.
bool ParseYearFirst(const std::string& line, DateTime& t) {
  TimeScanner in(line);
  return in.Number(t.year) && in.Separator('/') && in.Number(t.month) && in.Separator('/') && in.Number(t.day) &&
         in.Clock(t) && t.year > 1600;
}

bool ParseMonthFirst(const std::string& line, DateTime& t) {
  TimeScanner in(line);
  std::string word;
  // A word after the clock is required, but only "a.m." and "p.m." change the hour: 2:05:09 p.m.
  // becomes 14:05:09, and with another word the hour stays as read.
  if (!(in.Number(t.month) && in.Separator('/') && in.Number(t.day) && in.Separator('/') && in.Number(t.year) &&
        in.Clock(t) && in.Word(word) && t.year > 1600)) {
    return false;
  }
  // On a twelve-hour clock 12 a.m. is midnight and 12 p.m. noon.
  if (word == "p.m." && t.hour >= 1 && t.hour <= 11) t.hour += 12;
  if (word == "a.m." && t.hour == 12) t.hour = 0;
  return true;
}

// A line that parses as a time starts a new note and other lines join the current note's text. The
// caller has checked for the two mark bytes that are cut off here.
void ReadOldForm(const std::string& bytes, NotesList& notes) {
  std::wstring wide = pm::Utf16LEBytesToWide(std::string_view(bytes).substr(2));
  // The text ends at the first null character; without one, find gives npos and the whole text is
  // kept.
  wide = wide.substr(0, wide.find(L'\0'));
  const std::string text = pm::WideToUtf8(wide);
  Note current;
  // Text standing before the first time line becomes a note with this time.
  current.time = DateTime{2000, 1, 1, 0, 0, 0};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    DateTime time;
    if (ParseNoteTime(line, time)) {
      // A time line with no text after it yields no note.
      if (!current.text.empty()) notes.push_back(current);
      current = Note{time, std::string()};
    } else {
      // The line break is added only between lines, so blank lines at a note's start vanish while
      // inner ones stay: "a", "", "b" gives "a\n\nb".
      if (!current.text.empty()) current.text += '\n';
      current.text += line;
    }
  }
  if (!current.text.empty()) notes.push_back(current);
}

// A member as text: strings made valid UTF-8, numbers, booleans and null as jsoncpp
// writes them; false for arrays and objects.
bool ReadText(const Json::Value& value, std::string& out) {
  if (value.isString()) return JsonGetString(value, out);
  // Tested first because asString throws for arrays and objects.
  if (!value.isConvertibleTo(Json::stringValue)) return false;
  out = value.asString();
  return true;
}

// Reads what FormatNoteTime writes. Fields that sscanf does not reach keep their defaults:
// "2012-05" gives 2012-05-01 00:00:00, and text without numbers gives the start of 2000.
DateTime ParseJsonNoteTime(const std::string& text) {
  DateTime t{2000, 1, 1, 0, 0, 0};
  std::sscanf(text.c_str(), "%d-%d-%d-%d-%d-%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
  return t;
}

// The current form: root["notes"], an array of objects with "time" and "text". False
// with the parser's message (or why the document holds no list) in errors. A note whose
// members cannot be read as text is kept as far as it can be read (the time of a note
// without one, "???" for its text) and described in damage.
bool ReadJsonForm(const std::string& bytes, NotesList& notes, std::string& errors, std::string& damage) {
  Json::Value root;
  if (!JsonParseRange(bytes.data(), bytes.data() + bytes.size(), root, errors)) return false;
  const Json::Value* array = root.isObject() ? root.find("notes", "notes" + 5) : nullptr;
  if (!root.isObject() || (array != nullptr && !array->isArray() && !array->isNull())) {
    errors = "the notes are not a list (\"notes\" must be an array in an object)";
    return false;
  }
  // A missing or null "notes" member is an empty list, not an error.
  if (array == nullptr || !array->isArray()) return true;
  const auto damaged = [&damage](Json::ArrayIndex index, const char* what) {
    if (!damage.empty()) damage += "; ";
    damage += "note " + std::to_string(index + 1) + ": " + what;
  };
  for (Json::ArrayIndex i = 0; i < array->size(); ++i) {
    const Json::Value& element = (*array)[i];
    // This is the one case where an element is dropped. It must come before the member lookups,
    // which jsoncpp allows only on an object or null.
    if (!element.isObject()) {
      damaged(i, "not an object");
      continue;
    }
    Note note;
    std::string time;
    // A missing member reads as null, which ReadText accepts as empty text, so a note without a
    // time gets the default one and is not reported as damaged.
    if (ReadText(element["time"], time)) {
      note.time = ParseJsonNoteTime(time);
    } else {
      note.time = ParseJsonNoteTime(std::string());
      damaged(i, "its time is not text");
    }
    if (!ReadText(element["text"], note.text)) {
      note.text = "???";
      damaged(i, "its text is not text");
    }
    notes.push_back(std::move(note));
  }
  return true;
}

}  // namespace

bool NoteEquals(const Note& a, const Note& b) { return a.text == b.text && DateTimeEqual(a.time, b.time); }

// Order counts: the same notes in another order are not equal.
bool NotesListEquals(const NotesList& a, const NotesList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!NoteEquals(a[i], b[i])) return false;
  return true;
}

std::string FormatNoteTime(const DateTime& t) {
  // Six ints of at most 11 characters, five dashes and the terminator need 72 bytes, so even odd
  // values fit.
  char text[80];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d-%02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

bool ParseNoteTime(const std::string& line, DateTime& time) {
  for (auto form : {ParseDayFirst, ParseYearFirst, ParseMonthFirst}) {
    // Each form gets a fresh value because a failing parser may have filled some fields already;
    // the caller's time changes only on a match.
    DateTime parsed;
    if (form(line, parsed)) {
      time = parsed;
      return true;
    }
  }
  return false;
}

bool DeleteNotesFile(const std::wstring& path) {
  bool deleted = true;
  // The backup must go too, or a later Read could bring the notes back from it. Both are tried
  // even when the first delete fails, and a missing file counts as deleted.
  for (const std::wstring& file : {path, path + kSafeSaveBackupSuffix}) {
    if (FileExists(file) && DeleteFileProgress(file) != m7100::NoError) deleted = false;
  }
  return deleted;
}

// ---- Reading

bool NotesFile::Fail(const std::wstring& path, State state, std::string message) {
  state_ = state;
  message_ = std::move(message);
  MainLog.WriteLog(0, L"Notes %s cannot be read: %hs", path, message_);
  return false;
}

bool NotesFile::Read(const std::wstring& path, NotesList& list) {
  // What the last failing load said; a load that succeeds replaces the notes wholly.
  State failState = kSystemError;
  std::string failMessage;
  NotesList notes;
  std::string damage;
  const SafeLoader loader = [&](const std::wstring& file) {
    m7100::StreamFile stream;
    // Reset on each call, so that a parse error from one file is not reported for a system error
    // in the next.
    failState = kSystemError;
    if (!stream.OpenRead(file.c_str())) {
      failMessage = SystemMessage();
      return false;
    }
    const std::int64_t size = stream.Size();
    // The limit keeps the size within the 32-bit count that Read is given; a negative size ends
    // here too.
    if (size < 0 || size > 0x7FFFFFFF) {
      failMessage = "the notes file is too large";
      return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !stream.Read(bytes.data(), static_cast<std::uint32_t>(size))) {
      failMessage = SystemMessage();
      return false;
    }
    NotesList read;
    std::string readDamage;
    if (bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
      ReadOldForm(bytes, read);
    } else {
      std::string errors;
      if (!ReadJsonForm(bytes, read, errors, readDamage)) {
        failState = kParseError;
        failMessage = errors;
        return false;
      }
    }
    // Notes and damage are handed over together, and only on success, so the damage text describes
    // the file whose notes are kept.
    notes = std::move(read);
    damage = std::move(readDamage);
    return true;
  };
  switch (SafeLoadFile(path, loader)) {
    case SafeLoadResult::Loaded:
    case SafeLoadResult::LoadedFromBackup: break;
    // The last error is set by hand so that SystemMessage gives the text for a file that was not
    // found.
    case SafeLoadResult::Missing:
      ::SetLastError(ERROR_FILE_NOT_FOUND);
      return Fail(path, kSystemError, SystemMessage());
    case SafeLoadResult::Failed:
      if (failMessage.empty()) failMessage = SystemMessage();
      return Fail(path, failState, failMessage);
  }
  // The notes are appended: what the caller's list already holds stays, and a failed read leaves
  // it untouched.
  list.insert(list.end(), notes.begin(), notes.end());
  // Damage still counts as success, since the readable notes were delivered; only the state and
  // message tell the caller about it.
  if (!damage.empty()) {
    state_ = kDamaged;
    message_ = "damaged notes (" + damage + ")";
    MainLog.WriteLog(0, L"Notes %s: %hs", path, message_);
    return true;
  }
  state_ = kNoError;
  message_.clear();
  return true;
}

std::string NotesFile::ErrorText() const { return state_ == kNoError ? kNoErrorText : message_; }

// ---- Writing

bool NotesFileWriter::Write(const std::wstring& path, const NotesList& list) {
  Json::Value root(Json::objectValue);
  Json::Value& notes = root["notes"];
  // Set to an array explicitly, so that an empty list is written as an empty array and not as
  // null.
  notes = Json::Value(Json::arrayValue);
  for (const Note& note : list) {
    Json::Value entry(Json::objectValue);
    entry["time"] = FormatNoteTime(note.time);
    entry["text"] = note.text;
    notes.append(entry);
  }
  if (!SafeSaveFile(path, root.toStyledString())) {
    state_ = kSystemError;
    message_ = SystemMessage();
    return false;
  }
  state_ = kNoError;
  message_.clear();
  return true;
}

std::string NotesFileWriter::ErrorText() const { return state_ == kNoError ? kNoErrorText : message_; }
