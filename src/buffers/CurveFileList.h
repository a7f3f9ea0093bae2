#pragma once
// The tolerance-band files of a data buffer: a list of text files, each giving for every
// point of the buffer's curve a lower and an upper limit. The current file is loaded into
// channels 1 (lower) and 2 (upper) of the buffer's signal set, beside the measured values
// in channel 0; CheckInside marks the measured points that leave the band.
//
// A band file is 8-bit text (CRLF or LF lines): a header line, then lines of at least
// three ';'-separated numbers (abscissa, lower limit, upper limit; numbers in the "C"
// form, text after a number in its field is ignored). Point i lies at abscissa i * step;
// a line sets the limits of its point and of every point up to the next line's point.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace m7100 {
class SignalSet;
}

class CurveFileList {
 public:
  CurveFileList(std::vector<std::wstring> paths, m7100::SignalSet* signals, double step, int pointCount);

  const std::vector<std::wstring>& GetPaths() const { return paths_; }
  m7100::SignalSet* GetSignals() const { return signals_; }
  double GetStep() const { return step_; }
  int GetPointCount() const { return pointCount_; }
  bool IsLoaded() const { return loaded_; }
  std::uint32_t GetErrorLine() const { return errorLine_; }
  std::uint32_t GetCurrent() const { return current_; }

  // paths[current], or an empty text past the end.
  std::wstring GetCurrentPath() const;
  // The next file, after the last the first.
  void Next();
  // m7100::Ret codes: 0 loaded, 5 no usable step or no signal set, 25 a read error,
  // 26 the file cannot be opened, 27 a bad or non-increasing line (its number in
  // GetErrorLine, the header being line 1), 29 no header line.
  int LoadFile(const std::wstring& path);
  int LoadCurrent();
  int ParseTable(std::istream& stream);

  // True when every measured point lies inside the band (a limit itself counts inside);
  // bits get one entry per band point, false where the point is outside. Only points that
  // both the band and the measurement hold are compared; points without a measured value
  // do not fail. Nothing is checked (true) while no band is loaded.
  bool CheckInside(std::vector<bool>& bits) const;

 private:
  std::vector<std::wstring> paths_;
  m7100::SignalSet* signals_;
  double step_;
  int pointCount_;
  std::uint32_t current_ = 0;
  bool loaded_ = false;
  std::uint32_t errorLine_ = 0;
};

// The band as the check sees it: the same object.
using CurveBand = CurveFileList;
