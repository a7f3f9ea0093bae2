#pragma once
// The line writer of Universal File Format text files (80-column records): fixed-width
// integer, real ("%13.5E") and text fields placed on a line buffer of 80 characters, each
// line written as long as its last field reaches and ended with CR LF. Lines collect in
// memory and reach the file in large writes; once the stream has failed nothing more is
// written, and the failure stays until the writer is cleared for the next file. A real field holds a
// number or nothing: a value that is not finite, or the no-value mark, is written as 0
// (fixed-format readers take no "NAN" or "INF") and counted.

#include <string>

#include "core/io/StreamFile.h"
#include "platform/base/WinTime.h"

class UffWriter : public m7100::StreamFile {
 public:
  static constexpr int kLineWidth = 80;

  UffWriter();
  ~UffWriter() override;

  // Closes an open file unwritten and clears the failure, the line and the count of
  // replaced values, for the next file, which the caller creates on the stream itself
  // (an export file, so that nothing half written carries the target's name).
  void Clear();
  // Writes what is collected and closes; false when anything failed.
  bool Finish();

  void WriteInt(long long value, int width);
  void WriteReal(double value, int precision, int width);
  void WriteText(const char* text, int width);
  void WriteBlank() { Advance(1); }
  // The line as far as its column reaches, CR LF; then an empty line.
  void EndLine();

  void BeginDataset(int number);
  void EndDataset();
  void WriteIdLine(const std::string& text);
  void WriteNoneIdLine() { WriteIdLine("NONE"); }
  // "DD-MMM-YY HH:MM:SS" of the time as stored, without time-zone conversion.
  void WriteDate(const FILETIME& time);
  void WriteDofRecord(int functionType);
  void WriteDataFormRecord(int ordinateType, long long count, int spacing, double minimum, double increment,
                           double z);
  void WriteAxisRecord(int specificType, const std::string& label, const std::string& units);
  void WriteNoneAxisRecord() { WriteAxisRecord(0, "NONE", "NONE"); }
  void WriteRealValues(const double* values, long long count, double factor);
  void WriteComplexValues(const double* real, const double* imaginary, long long count);
  // Real fields written as 0 since the file was created because they held no number.
  long long GetReplacedCount() const { return replaced_; }

 private:
  // Places count characters at the column, cut at the line's end.
  void Place(const char* chars, int count, int width);
  void Advance(int width);
  void FlushCollected();

  char line_[kLineWidth];
  int column_ = 0;
  std::string collected_;
  long long replaced_ = 0;
};
