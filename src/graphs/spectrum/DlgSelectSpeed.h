#pragma once
// The choice among detected speed (or line-frequency) candidates: the select dialog's list of
// candidates, then "Manual Entry", beside a spectrum graph of the measured spectrum whose
// cursor follows the current row to the candidate's line, so the user sees which peak each
// candidate is. After result 1 selectedIndex is the candidate's position, or the candidate
// count for the manual-entry row.

#include <vector>

#include "controls/lists/DlgSelectValue.h"
#include "graphs/spectrum/CGraphSpectrum.h"

namespace m7100 {
class DataBuffer;
}

class DlgSelectSpeed : public DlgSelectValue<std::vector<double>::const_iterator, SpeedToStr> {
 public:
  using Candidates = std::vector<double>::const_iterator;

  // The candidates are frequencies in Hz of the buffer's spectrum (line i at i × the line
  // spacing); they and the buffer must outlive the dialog.
  DlgSelectSpeed(Candidates begin, Candidates end, SpeedToStr formatter, const CString& title,
                 m7100::DataBuffer* buffer);
  ~DlgSelectSpeed() override;

  bool OnInitDialog() override;

  CGraphSpectrum& GetGraph() { return graph_; }
  // The spectrum line of the candidate in the row, cut to the available lines; -1 for the
  // manual-entry row, without a spectrum, or for a candidate that is no number.
  int LineOfRow(int row);
  // The candidate row whose line lies nearest to the spectrum line; -1 without candidates.
  int RowNearestLine(int line);

 private:
  void FollowCurrentRow();
  // A click on the graph moved its cursor: the row of the nearest candidate becomes current.
  void FollowCursor();

  Candidates begin_;
  Candidates end_;
  m7100::DataBuffer* buffer_;
  CGraphSpectrum graph_;
};
