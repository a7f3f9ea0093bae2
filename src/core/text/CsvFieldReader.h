#pragma once
// Field cursor over one line of a ';'-separated table. Each read takes the field at the
// cursor and moves past the next ';' (or to the end of the line); the fields are read
// as the C library reads numbers, so trailing text in a field is ignored.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/CString.h"

class CsvFieldReader {
 public:
  // The line stays owned by the caller; ReadDouble edits it.
  explicit CsvFieldReader(std::wstring& line) : line_(&line) {}

  // Decimal integer (leading blanks and a sign allowed, 0 without digits, held at the
  // ends of the 32-bit range). False when the cursor is at the end of the line.
  bool ReadInt(std::int32_t& value);
  // Number with "." or "," as decimal point: every "," of the field becomes "." in the
  // line itself. False at the end of the line.
  bool ReadDouble(double& value);
  // The text between the first two double quotes before the next ';'. False at the end
  // of the line, when either quote is missing, or when the text needs capacity
  // characters or more (room is kept for a terminating zero).
  bool ReadQuoted(CString& text, int capacity);
  // Back to the start of the line.
  void Rewind() { position_ = 0; }

 private:
  bool AtEnd() const;
  // Index of the field's end: the next ';' or the end of the line.
  std::size_t FieldEnd() const;
  void MovePast(std::size_t fieldEnd);

  std::wstring* line_;
  std::size_t position_ = 0;
};
