/*
 * Builds fixed-column text records in two stages. Fields are placed on a blank line buffer,
 * EndLine moves the finished line into a memory block, and the block goes to the base stream when
 * it is large enough or a dataset ends. The record methods depend on the order and width of their
 * fields, since a reader finds a value by its column alone. Once the stream has an error, lines
 * are dropped until Clear.
 */
#include "records/UffWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/values/ValueFunctions.h"

namespace {

// A full data line takes 78 characters and CR LF, 80 bytes, so a write happens about every 820
// lines.
constexpr std::size_t kFlushBytes = 1 << 16;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

UffWriter::UffWriter() { std::memset(line_, ' ', sizeof(line_)); }

UffWriter::~UffWriter() { Finish(); }

void UffWriter::Clear() {
  Close();
  ResetError();
  collected_.clear();
  std::memset(line_, ' ', sizeof(line_));
  column_ = 0;
  replaced_ = 0;
}

// May be called again after closing: it then just reports whether an error is still held.
bool UffWriter::Finish() {
  if (!IsOpen()) return GetError() == 0;
  FlushCollected();
  const bool ok = GetError() == 0;
  Close();
  return ok;
}

void UffWriter::FlushCollected() {
  if (!collected_.empty() && GetError() == 0 && IsOpen())
    Write(collected_.data(), static_cast<std::uint32_t>(collected_.size()));
  // Cleared even when nothing could be written, so a failed stream does not leave text behind in
  // memory.
  collected_.clear();
}

// The column moves by the whole width even for shorter text, and the blank line buffer supplies
// the padding. At column 75 a field of width 10 has room for 5 characters; the column then stops
// at 80 and later fields get no room. The clamp also turns a negative count into 0.
void UffWriter::Place(const char* chars, int count, int width) {
  const int room = std::min(width, kLineWidth - column_);
  std::memcpy(line_ + column_, chars, static_cast<std::size_t>(std::clamp(std::min(count, room), 0, room)));
  Advance(width);
}

void UffWriter::Advance(int width) { column_ = std::min(column_ + width, kLineWidth); }

void UffWriter::WriteInt(long long value, int width) {
  char text[48];
  const int n = std::snprintf(text, sizeof(text), "%*lld", width, value);
  Place(text, std::min(n, width), width);
}

void UffWriter::WriteReal(double value, int precision, int width) {
  if (!std::isfinite(value) || m7100::IsUndefined(value)) {
    value = 0.0;
    ++replaced_;
  }
  char text[64];
  // With 5 decimals the longest number, such as -1.23456E+100, takes exactly 13 characters, so the
  // fields cannot overrun each other.
  const int n = std::snprintf(text, sizeof(text), "%*.*E", width, precision, value);
  Place(text, std::min(n, width), width);
}

void UffWriter::WriteText(const char* text, int width) {
  Place(text, static_cast<int>(std::strlen(text)), width);
}

void UffWriter::EndLine() {
  if (GetError() == 0) {
    collected_.append(line_, static_cast<std::size_t>(column_));
    collected_ += "\r\n";
    if (collected_.size() >= kFlushBytes) FlushCollected();
  }
  // The reset is done after an error too, so the next line starts blank at column 0.
  std::memset(line_, ' ', sizeof(line_));
  column_ = 0;
}

void UffWriter::BeginDataset(int number) {
  // A delimiter is -1 right-aligned in six columns; the same line opens and closes a dataset.
  WriteInt(-1, 6);
  EndLine();
  WriteInt(number, 6);
  EndLine();
}

void UffWriter::EndDataset() {
  WriteInt(-1, 6);
  EndLine();
  FlushCollected();
}

void UffWriter::WriteIdLine(const std::string& text) {
  WriteText(text.c_str(), kLineWidth);
  EndLine();
}

void UffWriter::WriteDate(const FILETIME& time) {
  // Zeroed, so the fields are defined even if the conversion fails; month 0 then falls back to the
  // first name. The finished text fills its 18 columns exactly.
  SYSTEMTIME st{};
  FileTimeToSystemTime(&time, &st);
  const char* month = st.wMonth >= 1 && st.wMonth <= 12 ? kMonths[st.wMonth - 1] : kMonths[0];
  char text[40];
  std::snprintf(text, sizeof(text), "%02d-%s-%02d %02d:%02d:%02d", st.wDay, month, st.wYear % 100, st.wHour,
                st.wMinute, st.wSecond);
  WriteText(text, 18);
  EndLine();
}

// The widths add up to exactly 80. Only the function type varies; the zeros and NONE fill the
// response and reference fields.
void UffWriter::WriteDofRecord(int functionType) {
  WriteInt(functionType, 5);
  WriteInt(0, 10);
  WriteInt(0, 5);
  WriteInt(0, 10);
  WriteBlank();
  WriteText("NONE", 10);
  WriteInt(0, 10);
  WriteInt(0, 4);
  WriteBlank();
  WriteText("NONE", 10);
  WriteInt(0, 10);
  WriteInt(0, 4);
  EndLine();
}

void UffWriter::WriteDataFormRecord(int ordinateType, long long count, int spacing, double minimum, double increment,
                                    double z) {
  WriteInt(ordinateType, 10);
  WriteInt(count, 10);
  WriteInt(spacing, 10);
  // Start and increment have a meaning for even spacing (1) only; otherwise both are written as 0.
  WriteReal(spacing == 1 ? minimum : 0.0, 5, 13);
  WriteReal(spacing == 1 ? increment : 0.0, 5, 13);
  WriteReal(z, 5, 13);
  EndLine();
}

void UffWriter::WriteAxisRecord(int specificType, const std::string& label, const std::string& units) {
  WriteInt(specificType, 10);
  WriteInt(0, 5);
  WriteInt(0, 5);
  WriteInt(0, 5);
  WriteBlank();
  WriteText(label.c_str(), 20);
  WriteBlank();
  WriteText(units.c_str(), 20);
  EndLine();
}

void UffWriter::WriteRealValues(const double* values, long long count, double factor) {
  for (long long i = 0; i < count; ++i) {
    WriteReal(factor * values[i], 5, 13);
    // Six fields of 13 fit on a line. With 8 values, lines end after i = 5 and i = 7; with 12, the
    // last value meets both conditions but ends one line, so no empty line follows.
    if (i % 6 == 5 || i + 1 == count) EndLine();
  }
}

void UffWriter::WriteComplexValues(const double* real, const double* imaginary, long long count) {
  for (long long i = 0; i < count; ++i) {
    WriteReal(real[i], 5, 13);
    WriteReal(imaginary[i], 5, 13);
    // Three pairs make the same six fields, so a pair is not split across lines: 4 pairs give
    // lines of 3 and 1.
    if (i % 3 == 2 || i + 1 == count) EndLine();
  }
}
