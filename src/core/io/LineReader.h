#pragma once
// Splits a text stream into lines for the ';'-separated tables: each line read gets a
// ";" appended (so that its last number ends like the others) and an input stream of
// its own, from which the caller reads the numbers.

#include <istream>
#include <sstream>
#include <string>

class LineReader {
 public:
  // The stream must outlive the reader.
  explicit LineReader(std::istream& stream) : stream_(stream) {}

  // Reads the next line (up to '\n'); false, and invalid, when no line was left. The
  // last line of a text without a final newline still counts.
  bool Next();
  bool IsValid() const { return valid_; }
  int LineCount() const { return count_; }
  // The current line with its ";".
  const std::string& Line() const { return line_; }
  std::istringstream& LineStream() { return lineStream_; }

 private:
  std::istream& stream_;
  std::string line_;
  std::istringstream lineStream_;
  bool valid_ = false;
  int count_ = 0;
};
