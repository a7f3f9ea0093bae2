/*
 * Moves an index along a borrowed line: a successful read converts the field and steps past its
 * separator, while a failed one leaves the index where it was.
 */
#include "core/text/CsvFieldReader.h"

#include <climits>
#include <cwchar>

// After "12;" the index equals the size, so an empty last field counts as the end.
bool CsvFieldReader::AtEnd() const { return position_ >= line_->size() || (*line_)[position_] == L'\0'; }

std::size_t CsvFieldReader::FieldEnd() const {
  const std::size_t end = line_->find(L';', position_);
  return end == std::wstring::npos ? line_->size() : end;
}

void CsvFieldReader::MovePast(std::size_t fieldEnd) {
  position_ = fieldEnd < line_->size() ? fieldEnd + 1 : line_->size();
}

bool CsvFieldReader::ReadInt(std::int32_t& value) {
  if (AtEnd()) return false;
  // Conversion stops at the ';' by itself; an empty field before one gives 0.
  const long read = std::wcstol(line_->c_str() + position_, nullptr, 10);
  // long is 64 bits here; the stored integers are 32 bits, as the conversion gives them
  // where long is 32 bits.
  value = static_cast<std::int32_t>(read < INT_MIN ? INT_MIN : read > INT_MAX ? INT_MAX : read);
  MovePast(FieldEnd());
  return true;
}

bool CsvFieldReader::ReadDouble(double& value) {
  if (AtEnd()) return false;
  const std::size_t end = FieldEnd();
  // Stops at the field's end, so "1,5;2,5" becomes "1.5;2,5" and the next field is untouched.
  for (std::size_t i = position_; i < end; ++i) {
    if ((*line_)[i] == L',') (*line_)[i] = L'.';
  }
  // Numbers are read in the "C" locale, which the program never changes.
  value = std::wcstod(line_->c_str() + position_, nullptr);
  MovePast(end);
  return true;
}

bool CsvFieldReader::ReadQuoted(CString& text, int capacity) {
  if (AtEnd()) return false;
  const std::size_t end = FieldEnd();
  const std::size_t open = line_->find(L'"', position_);
  // The field ends at the first ';' even between quotes, so "a;b" in quotes is refused.
  if (open == std::wstring::npos || open >= end) return false;
  const std::size_t close = line_->find(L'"', open + 1);
  if (close == std::wstring::npos || close >= end) return false;
  const std::size_t length = close - open - 1;
  // Capacity 8 accepts at most 7 characters.
  if (capacity <= 0 || length >= static_cast<std::size_t>(capacity)) return false;
  text = CString(line_->substr(open + 1, length));
  MovePast(end);
  return true;
}
