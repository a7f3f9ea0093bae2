/*
 * Fills the analyser's two menus from a snapshot of the page's state, without changing that state.
 * The module menu gets the rows of the current view, and the tools menu gets the measurement rows
 * followed by the export rows. A row that makes no sense in a mode is left out by an if, while a
 * row that depends on the selection is added with a condition for its command. The order of the
 * calls is the order of the rows.
 */
#include "modules/analyser/AnalyserMenus.h"

#include "controls/lists/MyListBox.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMenus.h"

namespace {

// For captions borrowed from buttons, which may be broken over several lines, while a menu row
// takes one.
CString OneLine(const CString& text) {
  CString line;
  MakeSingleLine(text, line);
  return line;
}

void FillTrendListRows(MyListBox& menu, const AnalyserMenuState& s) {
  menu.AddCommandItem(g_TextsButtons.Delete, kCmdDeleteRuns, s.rows > 0);
  menu.AddCommandItem(g_TextsMenuProject.Export, kCmdExportRuns, s.rows > 0);
}

void FillProjectListRows(MyListBox& menu, const AnalyserMenuState& s) {
  const bool rows = s.rows > 0;
  // True when the command would act on exactly one row: the list has rows and none is checked.
  // Commands such as copy, rename and notices need this, while delete and export also take several
  // checked rows.
  const bool single = rows && !s.anyChecked;
  const bool locked = s.RouteLocked();
  // With levels the three creating rows come even on a locked route; the plain New row does not.
  if (s.mode == AnalyserMode::kAnalyser && s.levels) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.NewSet, kCmdNewSet);
    menu.AddCommandItem(g_TextsMenuAnalyzer.NewLevel1, kCmdNewLevel1);
    menu.AddCommandItem(g_TextsMenuAnalyzer.NewLevel2, kCmdNewLevel2);
  } else if (!locked) {
    menu.AddCommandItem(g_TextsMenuProject.New, kCmdNew);
  }
  if (!locked) {
    menu.AddCommandItem(g_TextsMenuProject.Copy, kCmdCopyProject, single);
    menu.AddCommandItem(g_TextsMenuProject.Rename, kCmdRenameProject, single && !s.anyChosenLocked);
  }
  menu.AddCommandItem(g_TextsMenuProject.Delete, kCmdDeleteProjects, rows && !s.anyChosenLocked);
  // Needs no test for rows of its own, as it already asks for data in a chosen project. One locked
  // project among the chosen ones blocks clearing for all of them.
  const bool clearable = s.anyChosenHasData && !s.anyChosenLocked;
  menu.AddCommandItem(g_TextsMenuProject.ClearData, kCmdClearProjects, clearable);
  if (s.mode == AnalyserMode::kRoute) menu.AddCommandItem(g_TextsMenuAnalyzer.ClearChecks, kCmdClearChecks, clearable);
  menu.AddCommandItem(g_TextsMenuProject.Notices, kCmdProjectNotices, single && !s.anyChosenLocked);
  const bool exportable = rows && !s.anyChosenLocked;
  if (s.hasDisc) menu.AddCommandItem(g_TextsMenuProject.Export, kCmdExportProjects, exportable);
  if (s.mode == AnalyserMode::kAnalyser) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.ExportToRunup, kCmdExportProjectsToRunup, exportable);
  } else if (s.mode == AnalyserMode::kRunup) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.ExportToAnalyzer, kCmdExportToAnalyser, exportable);
  }
  // Unlock does not ask brandAllowsLock, so a project that is already locked can be released even
  // where locking is not offered. Both rows need a list without checks.
  if (s.anyChosenLocked) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.Unlock, kCmdUnlock, !s.anyChecked);
  } else if (s.brandAllowsLock) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.Lock, kCmdLock, !s.anyChecked);
  }
}

void FillItemListRows(MyListBox& menu, const AnalyserMenuState& s) {
  const bool rows = s.rows > 0;
  const bool single = rows && !s.anyChecked;
  const bool locked = s.RouteLocked();
  const bool inPlace = s.nodeType == 2;
  // A locked route keeps Info as the first row. The unlocked branch adds it further down, so it
  // appears once in either case.
  if (locked && inPlace) menu.AddCommandItem(g_TextsMenuMeas.Info, kCmdItemInfo, rows);
  if (!locked) {
    if (inPlace) {
      menu.AddCommandItem(g_TextsMenuMeas.NewBasic, kCmdNewBasic);
      menu.AddCommandItem(g_TextsMenuMeas.NewAdvanced, kCmdNewAdvanced);
    } else {
      menu.AddCommandItem(g_TextsMenuProject.New, kCmdNewItem);
    }
    menu.AddCommandItem(g_TextsMenuProject.Copy, kCmdCopyItem, single);
    if (inPlace) {
      menu.AddCommandItem(g_TextsMenuMeas.Info, kCmdItemInfo, rows);
      menu.AddCommandItem(g_TextsMenuMeas.Edit, kCmdEditItem, rows);
    }
    menu.AddCommandItem(g_TextsMenuProject.Rename, kCmdRenameItem, single);
    menu.AddCommandItem(g_TextsMenuProject.Delete, kCmdDeleteItems, rows);
  }
  // Outside the lock test: a locked route fixes its items, but their measured data can still be
  // cleared.
  menu.AddCommandItem(g_TextsMenuProject.ClearData, kCmdClearItems, s.chosenSubtreeHasData);
  if (s.nodeType == 0 || s.nodeType == 1) menu.AddCommandItem(g_TextsMenuProject.Notices, kCmdItemNotices, single);
  menu.AddCommandItem(g_TextsMenuAnalyzer.EnterSpeed, kCmdEnterSpeed);
  // Present only while an entered speed is in force, which a value above 0 stands for.
  if (s.enteredSpeed > 0.0) menu.AddCommandItem(g_TextsMenuAnalyzer.CancelSpeed, kCmdCancelSpeed);
  // Nodes of type 0 have no trend or actual view to open. The trend also needs data in the current
  // item, while the actual view opens without.
  if (s.nodeType >= 1) {
    menu.AddCommandItem(OneLine(g_TextsButtons.ViewTrend), kCmdViewTrend, single && s.currentItemHasData);
    menu.AddCommandItem(OneLine(g_TextsButtons.ViewActual), kCmdViewActual, single);
  }
  if (s.mode == AnalyserMode::kAnalyser && s.nodeType == 1) {
    menu.AddCommandItem(g_TextsMenuAnalyzer.ExportToRunup, kCmdExportSetsToRunup, rows);
  }
}

void FillTrendViewRows(MyListBox& menu, const AnalyserMenuState& s) {
  menu.AddCommandItem(g_TextsMenuProject.Notices, kCmdSetNotices);
  // With a single set only the row for the last data remains.
  if (!s.singleSet) menu.AddCommandItem(g_TextsMenuProject.ClearData, kCmdClearSetData, s.setDataWithSubtree);
  menu.AddCommandItem(g_TextsMenuProject.ClearLastData, kCmdClearLastData, s.setDataWithSubtree);
  menu.AddCommandItem(OneLine(g_TextsButtons.ViewActual), kCmdViewActual);
  if (s.mode == AnalyserMode::kRunup) menu.AddCommandItem(OneLine(g_TextsButtons.ViewTrend), kCmdViewTrend);
}

void FillActualViewRows(MyListBox& menu, const AnalyserMenuState& s) {
  // Run-up has no row for saving here, and in the other modes it depends on unsaved changes in the
  // set.
  if (s.mode != AnalyserMode::kRunup) menu.AddCommandItem(g_TextsMenuAnalyzer.SaveData, kCmdSaveData, s.setModified);
  menu.AddCommandItem(g_TextsMenuProject.Notices, kCmdSetNotices);
  if (!s.singleSet) menu.AddCommandItem(g_TextsMenuProject.ClearData, kCmdClearSetData, s.setDataWithSubtree);
  menu.AddCommandItem(g_TextsMenuAnalyzer.EnterSpeed, kCmdEnterSpeed);
  if (s.enteredSpeed > 0.0) menu.AddCommandItem(g_TextsMenuAnalyzer.CancelSpeed, kCmdCancelSpeed);
  // Asks for data in the set itself, unlike the clearing row, which also counts the subtree.
  menu.AddCommandItem(OneLine(g_TextsButtons.ViewTrend), kCmdViewTrend, s.setData);
}

// The cases are tested from the most restricted view on, and each returns with its own short list.
// A trend graph offers only Info and Limits, even for a single set; a single set adds Edit unless
// the route is locked; only an unlocked set of several measurements gets the rows to create, copy
// and delete.
void FillMeasurementRows(MyListBox& menu, const AnalyserMenuState& s) {
  const bool sel = s.selected;
  // Limits need a measurement with statistics, so a selection alone is not enough.
  const bool limits = sel && s.selectedHasStatistics;
  if (s.graphs && s.trendMode == 1) {
    menu.AddCommandItem(g_TextsMenuMeas.Info, kToolInfo, sel);
    menu.AddCommandItem(g_TextsLimits.Limits, kToolLimits, limits);
    return;
  }
  if (s.singleSet) {
    menu.AddCommandItem(g_TextsMenuMeas.Info, kToolInfo, sel);
    if (!s.RouteLocked()) menu.AddCommandItem(g_TextsMenuMeas.Edit, kToolEdit, sel);
    menu.AddCommandItem(g_TextsLimits.Limits, kToolLimits, limits);
    return;
  }
  if (s.RouteLocked()) {
    menu.AddCommandItem(g_TextsMenuMeas.Info, kToolInfo, sel);
    menu.AddCommandItem(g_TextsLimits.Limits, kToolLimits, limits);
    return;
  }
  // Octave mode has one kind of new measurement, so its plain New row sends the advanced command.
  if (s.mode == AnalyserMode::kOctave) {
    menu.AddCommandItem(g_TextsMenuProject.New, kToolNewAdvanced);
  } else {
    menu.AddCommandItem(g_TextsMenuMeas.NewBasic, kToolNewBasic);
    menu.AddCommandItem(g_TextsMenuMeas.NewAdvanced, kToolNewAdvanced);
  }
  menu.AddCommandItem(g_TextsMenuMeas.Copy, kToolCopy, sel);
  menu.AddCommandItem(g_TextsMenuMeas.Info, kToolInfo, sel);
  menu.AddCommandItem(g_TextsMenuMeas.Edit, kToolEdit, sel);
  menu.AddCommandItem(g_TextsLimits.Limits, kToolLimits, limits);
  menu.AddCommandItem(g_TextsMenuMeas.Delete, kToolDelete, sel);
}

void FillExportRows(MyListBox& menu, const AnalyserMenuState& s) {
  const bool sel = s.selected;
  // Tested before exportsInstalled, because record measurements are exported as files from the
  // records folder and do not use the installed converters.
  if (s.recordMeasurement) {
    const bool records = sel && s.recordsFolderNotEmpty;
    menu.AddCommandItem(g_TextsMenuMeas.ExportToRecords, kToolToRecords, records);
    menu.AddCommandItem(ReplaceKT9WithPX6(g_TextsMenuMeas.ExportToKT9_DISC), kToolToDisc, records);
    return;
  }
  // Without converters the rows are left out altogether, so no command is offered that nothing
  // could carry out.
  if (!s.exportsInstalled) return;
  menu.AddCommandItem(g_TextsMenuMeas.ExportToUff, kToolUff, sel && s.canUff);
  menu.AddCommandItem(g_TextsMenuMeas.ExportToWav, kToolWav, sel && s.canWav);
  menu.AddCommandItem(g_TextsMenuMeas.ExportToCsv, kToolCsv, sel && s.canCsv);
  menu.AddCommandItem(g_TextsMenuMeas.ExportToCsvAll, kToolCsvAll, sel && s.canCsvAll);
}

}  // namespace

void FillAnalyserModuleMenu(MyListBox& menu, const AnalyserMenuState& state) {
  using View = AnalyserMenuState::View;
  switch (state.view) {
    case View::kTrendList: FillTrendListRows(menu, state); break;
    case View::kProjectList: FillProjectListRows(menu, state); break;
    case View::kItemList: FillItemListRows(menu, state); break;
    case View::kGraphs:
      // A trendMode other than 0 or 1 adds no rows.
      if (state.trendMode == 1) FillTrendViewRows(menu, state);
      if (state.trendMode == 0) FillActualViewRows(menu, state);
      break;
    case View::kNothing: break;
  }
}

// Both parts append to the same menu, so an early return in the measurement rows still leaves the
// export rows to follow.
void FillAnalyserToolsMenu(MyListBox& menu, const AnalyserMenuState& state) {
  FillMeasurementRows(menu, state);
  FillExportRows(menu, state);
}
