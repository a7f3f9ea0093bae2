#pragma once
// A select dialog over a range of values shown through a formatter, optionally with a last
// "Manual Entry" row; after result 1 selectedIndex is the chosen value's position in the range,
// or the range's length for the manual-entry row.

#include <iterator>

#include "controls/lists/DlgSelect.h"
#include "settings/texts/TextsCommon.h"

template <class Iterator, class Formatter>
class DlgSelectValue : public DlgSelect {
 public:
  DlgSelectValue(Iterator begin, Iterator end, Formatter formatter, const CString& title, bool manualEntry)
      : DlgSelect(title), begin_(begin), end_(end), formatter_(formatter), manualEntry_(manualEntry) {}

  void FillList() override {
    for (Iterator it = begin_; it != end_; ++it) list_.AddCommandItem(formatter_(*it), 0);
    if (manualEntry_) list_.AddCommandItem(g_TextsCommon.ManualEntry, 0);
  }
  void OnOk() override { selectedIndex = static_cast<int>(list_.GetCurIndex()); }

  bool IsManualEntry() const { return manualEntry_ && selectedIndex == static_cast<int>(std::distance(begin_, end_)); }

 private:
  Iterator begin_;
  Iterator end_;
  Formatter formatter_;
  bool manualEntry_;
};

// Formats a speed (in the speed unit) or a frequency (in the frequency unit) for the choice
// among detected speeds.
struct SpeedToStr {
  int digits = 0;
  bool trim = false;
  bool speed = true;
  CString operator()(double value) const;
};
