#pragma once
// The rows of the analyser page's module and tools menus: which appear and which are enabled
// follows from what the page shows and holds, gathered by the page into one state when the
// menu opens.

#include "modules/analyser/AnalyserMode.h"

class MyListBox;

struct AnalyserMenuState {
  enum class View { kNothing, kTrendList, kProjectList, kItemList, kGraphs };

  AnalyserMode::Kind mode = AnalyserMode::kNone;
  bool levels = false;        // the edition's analyser levels
  bool routeEditing = true;   // the edition's route editing
  bool brandAllowsLock = false;
  bool hasDisc = false;       // a data volume path is known

  View view = View::kNothing;
  int rows = 0;               // of the shown list
  bool anyChecked = false;

  // Project list: over the chosen projects.
  bool anyChosenLocked = false;
  bool anyChosenHasData = false;

  // Item list.
  int nodeType = 0;                 // of the current node: 0 root, 1 machine, 2 place, 3 measurement
  bool chosenSubtreeHasData = false;
  bool currentItemHasData = false;  // the current row's item itself
  double enteredSpeed = 0.0;

  // Graph window (also behind a shown list).
  bool graphs = false;        // a graph window exists
  int trendMode = 0;          // 0 actual values, 1 trend
  bool singleSet = false;     // the actual set is one measurement
  bool setDataWithSubtree = false;
  bool setData = false;
  bool setModified = false;
  bool selected = false;      // a graph is selected and its value table not shown
  bool selectedHasStatistics = false;
  bool recordMeasurement = false;  // the selected buffer measures a record
  bool recordsFolderNotEmpty = false;
  bool exportsInstalled = false;  // the converters of the file exports are installed
  bool canUff = false;
  bool canWav = false;
  bool canCsv = false;
  bool canCsvAll = false;

  bool RouteLocked() const { return mode == AnalyserMode::kRoute && !routeEditing; }
};

// Module menu command ids.
enum AnalyserModuleCommand {
  kCmdNew = 1, kCmdNewSet = 2, kCmdNewLevel1 = 3, kCmdNewLevel2 = 4, kCmdCopyProject = 5, kCmdRenameProject = 6,
  kCmdDeleteProjects = 7, kCmdClearProjects = 8, kCmdClearChecks = 9, kCmdProjectNotices = 10,
  kCmdExportProjects = 11, kCmdExportToAnalyser = 14, kCmdExportProjectsToRunup = 15, kCmdNewItem = 15,
  kCmdNewBasic = 16, kCmdNewAdvanced = 17, kCmdItemInfo = 18, kCmdEditItem = 19, kCmdCopyItem = 20,
  kCmdRenameItem = 21, kCmdDeleteItems = 22, kCmdClearItems = 23, kCmdResetItems = 24, kCmdItemNotices = 25, kCmdExportSetsToRunup = 26,
  kCmdViewTrend = 27, kCmdViewActual = 28, kCmdSaveData = 29, kCmdClearSetData = 30, kCmdClearLastData = 31,
  kCmdSetNotices = 32, kCmdEnterSpeed = 33, kCmdCancelSpeed = 34, kCmdDeleteRuns = 38, kCmdExportRuns = 39,
  kCmdOrnatScript = 48, kCmdLock = 49, kCmdUnlock = 50,
};

// Tools menu command ids.
enum AnalyserToolsCommand {
  kToolNewAdvanced = 1, kToolNewBasic = 2, kToolCopy = 3, kToolEdit = 4, kToolDelete = 5, kToolInfo = 6,
  kToolUff = 7, kToolWav = 8, kToolCsv = 9, kToolCsvAll = 10, kToolToRecords = 14, kToolToDisc = 15,
  kToolInvert = 16, kToolLimits = 17,
};

void FillAnalyserModuleMenu(MyListBox& menu, const AnalyserMenuState& state);
void FillAnalyserToolsMenu(MyListBox& menu, const AnalyserMenuState& state);
