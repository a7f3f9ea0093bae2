#pragma once
// The converter jobs behind the analyser page's CSV, UFF and WAV exports. They live in a
// module beside the page's, so the program installs their makers at start (and tests
// install their own); until then the page offers no export rows, rather than commands that
// would do nothing. A maker returns null when it cannot take the job.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Processor;
namespace m7100 {
class DataBuffer;
}

struct AnalyserExporters {
  // A buffer and the path of its file, without the extension the converter adds.
  using CsvEntry = std::pair<m7100::DataBuffer*, std::wstring>;

  // CSV of the shown record (current view) or of the stored data, with the export notes.
  std::function<bool(m7100::DataBuffer* buffer, bool currentView)> canCsv;
  std::function<std::unique_ptr<Processor>(bool currentView, const std::string& notes,
                                           const std::vector<CsvEntry>& entries)>
      makeCsv;
  // UFF of the current record into the target file, or of every stored record into the
  // target folder.
  std::function<bool(const m7100::DataBuffer* buffer)> canUff;
  std::function<std::unique_ptr<Processor>(m7100::DataBuffer* buffer, const std::wstring& target, bool allRecords)>
      makeUff;
  // WAV of a time signal at a full scale (finite, above 0) in the global sample format.
  std::function<bool(const m7100::DataBuffer* buffer)> canWav;
  std::function<double(const m7100::DataBuffer* buffer)> absPeak;
  std::function<std::unique_ptr<Processor>(m7100::DataBuffer* buffer, const std::wstring& path, double fullScale,
                                           std::int32_t encoding)>
      makeWav;

  // Every member is set.
  bool IsComplete() const;
};

// Installs the makers; an incomplete set removes them (no export rows then).
void SetAnalyserExporters(const AnalyserExporters& exporters);
// Null until a complete set is installed.
const AnalyserExporters* GetAnalyserExporters();
