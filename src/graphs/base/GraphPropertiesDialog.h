#pragma once
// What a graph needs of its properties dialog: it fills the dialog from its buffer and
// cursors, runs it, and after OK takes back the cursors and the edited evaluation settings.
// The dialog itself lives above the graphs; the graph only knows this interface.

#include <vector>

#include "platform/base/CString.h"

class Axe;
struct MeasEvalSettings;
namespace m7100 {
class DataBuffer;
}

class GraphPropertiesDialog {
 public:
  virtual ~GraphPropertiesDialog() = default;

  // Called once, with the buffer locked, before the dialog runs. Pointers may be null: no
  // cursor reads index 0, no unit text reads empty, no axis or band list means none. The
  // dialog copies what it edits and keeps the other pointers only while it runs.
  virtual void SetGraph(m7100::DataBuffer* buffer, bool statisticsPossible, const int* cursorIndex, int firstIndex,
                        int lastIndex, int cursorWidth, int indexRangeLength, const wchar_t* indexUnitText,
                        const Axe* signalAxis, const std::vector<double>* bandFrequencies,
                        const std::vector<CString>* bandLabels, const int* secondCursorIndex, int secondFirstIndex,
                        int secondLastIndex, const wchar_t* secondUnitText, const Axe* timeSignalAxis,
                        bool recordMode, bool measuredCurve, bool runUp) = 0;
  // Runs the dialog modally; true when it ended with OK.
  virtual bool DoModal() = 0;

  // The results after OK.
  virtual int GetCursorIndex() const = 0;
  // The cursor spacing in points, never below 0.
  virtual int GetCursorWidth() const = 0;
  virtual int GetSecondCursorIndex() const = 0;
  virtual const MeasEvalSettings& GetSettings() const = 0;
};
