#include "app/ModulePages.h"

#include <memory>

#include "modules/analyser/ScreenModulAnalyser.h"
#include "shell/CKT9Dlg.h"

void InstallModulePages() {
  // One page serves the analyser, route, run-up and octave modules; it takes its mode from the
  // module number the window has set, and a project name handed over by the start.
  for (int module : {1, 2, 3, 9}) {
    CKT9Dlg::RegisterModulePage(module, [](const CString& project) -> std::unique_ptr<Screen> {
      return std::make_unique<ScreenModulAnalyser>(project);
    });
  }
}
