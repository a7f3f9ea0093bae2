#pragma once
// What the module id tells the analyser page: analyser (1), route (2), run-up (3) or octave
// (9); the project folder and the folder on the data volume of the mode; the list title,
// item word and module name texts; and whether the graphs draw run-up axes. Other ids set
// no mode.

#include <string>

#include "platform/base/CString.h"

struct AnalyserMode {
  enum Kind { kNone = 0, kAnalyser = 1, kRoute = 2, kRunup = 3, kOctave = 9 };

  Kind kind = kNone;
  std::wstring projectFolder;  // under the data folder
  std::wstring discFolder;     // its name on the data volume
  const CString* listTitle = nullptr;
  const CString* itemWord = nullptr;
  const CString* moduleName = nullptr;
  bool runupGraphs = false;

  // levels: the edition's analyser-levels option; trendAxis: the run-up setting "trend axe".
  static AnalyserMode ForModule(int moduleId, bool levels, int trendAxis);

  bool IsAnalyser() const { return kind == kAnalyser; }
  bool IsRoute() const { return kind == kRoute; }
  bool IsRunup() const { return kind == kRunup; }
  bool IsOctave() const { return kind == kOctave; }
  // The modes that ask to save a changed set (run-up stores continuously).
  bool IsSavingMode() const { return kind == kAnalyser || kind == kRoute || kind == kOctave; }
};
