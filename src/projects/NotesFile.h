#pragma once
// Notes on a recording or a project item: a list of dated free texts in a small JSON file
// ({"notes": [{"time": "YYYY-MM-DD-hh-mm-ss", "text": "..."}]}). The older form, UTF-16LE
// text with a byte-order mark where a line holding a date starts a new note, is still read.
// Saving goes through the safe save, so a full disc or a crash never costs the old notes.

#include <string>
#include <vector>

#include "core/values/FileTimes.h"

struct Note {
  DateTime time;
  std::string text;  // UTF-8, may hold "\n"
};

using NotesList = std::vector<Note>;

bool NoteEquals(const Note& a, const Note& b);
bool NotesListEquals(const NotesList& a, const NotesList& b);

// "YYYY-MM-DD-hh-mm-ss", each field zero-padded.
std::string FormatNoteTime(const DateTime& time);
// A time line of the old form: "d.m.yyyy h:m:s", "yyyy/m/d h:m:s" or "m/d/yyyy h:m:s word"
// (the word "p.m." moves hours 1 to 11 to the afternoon, "a.m." hour 12 to midnight).
bool ParseNoteTime(const std::string& line, DateTime& time);

// Deletes the notes file with the ".backup" its saves left beside it (the editor deletes
// the file when the user emptied the list); true when neither is left.
bool DeleteNotesFile(const std::wstring& path);

class NotesFile {
 public:
  // kDamaged: the file was read, but some notes in it could not be taken as they stand
  // (a time or a text that is a list or an object, an entry that is no object). What
  // could be read is in the list; saving that list over the file would lose the rest.
  enum State { kNoError = 0, kSystemError = 1, kParseError = 2, kDamaged = 3 };

  // Appends the file's notes to the list; on failure the list stays as it was. Loads as
  // a safe save left the file: a file that cannot be parsed is kept as ".damaged" and
  // the ".backup" read, as is the ".backup" of a missing file. True with kDamaged when
  // some notes are damaged: the caller must not save the list over the file.
  bool Read(const std::wstring& path, NotesList& list);
  // The system's message, the parser's message, what is damaged, or "no error".
  std::string ErrorText() const;
  State GetState() const { return state_; }
  bool IsDamaged() const { return state_ == kDamaged; }

 private:
  // Sets the state and message, and logs them.
  bool Fail(const std::wstring& path, State state, std::string message);

  State state_ = kNoError;
  std::string message_;
};

class NotesFileWriter {
 public:
  enum State { kNoError = 0, kSystemError = 1 };

  // The list as the JSON form replacing the file (saved safely).
  bool Write(const std::wstring& path, const NotesList& list);
  std::string ErrorText() const;
  State GetState() const { return state_; }

 private:
  State state_ = kNoError;
  std::string message_;
};
