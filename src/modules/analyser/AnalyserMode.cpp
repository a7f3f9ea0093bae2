/*
 * Maps a module id to the folders, texts and graph setting the analyser page works with. The
 * shared defaults are set first, the case of the id overrides what differs, and the kind is filled
 * in last. An id without a case gets a default-made mode, whose kind is kNone and whose folders
 * are empty.
 */
#include "modules/analyser/AnalyserMode.h"

#include "core/fs/AppPaths.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsModules.h"

AnalyserMode AnalyserMode::ForModule(int moduleId, bool levels, int trendAxis) {
  const AppPaths& paths = AppPaths::Get();
  AnalyserMode mode;
  mode.listTitle = &g_TextsAnalyzer.SetList;
  mode.itemWord = &g_TextsMenu.Set;
  switch (moduleId) {
    case kAnalyser:
      mode.projectFolder = paths.AnalyserDir;
      mode.discFolder = L"KT9analyser";
      if (levels) {
        mode.listTitle = &g_TextsMenuProject.ProjectList;
        mode.itemWord = &g_TextsMenu.Project;
      }
      mode.moduleName = &g_TextsModuls.Analyzer;
      break;
    case kRoute:
      mode.projectFolder = paths.RouteDir;
      mode.discFolder = L"KT9route";
      mode.listTitle = &g_TextsAnalyzer.RouteList;
      mode.itemWord = &g_TextsMenu.Route;
      mode.moduleName = &g_TextsModuls.Route;
      break;
    case kRunup:
      mode.projectFolder = paths.RunupDir;
      mode.discFolder = L"KT9runup";
      mode.moduleName = &g_TextsModuls.Runup;
      mode.runupGraphs = trendAxis == 0;
      break;
    case kOctave:
      mode.projectFolder = paths.OctaveDir;
      mode.discFolder = L"KT9octave";
      mode.moduleName = &g_TextsModuls.Octave;
      break;
    default: return AnalyserMode();
  }
  // The cast relies on the Kind values being the module ids themselves; an unknown id has already
  // returned.
  mode.kind = static_cast<Kind>(moduleId);
  return mode;
}
