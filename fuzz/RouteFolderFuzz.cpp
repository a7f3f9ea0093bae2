// A route project folder ("script", "info", "scriptex", "references") read as the project
// list reads its row, and opened as the analyser opens it: the tree, its summary and
// extension, every item walked with its subtree and its limits. A project that opens saves,
// and what was saved opens again to the same tree: a reader that takes a tree which its own
// save cannot give back loses data.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/ProjectItem.h"
#include "fuzz/FuzzSupport.h"
#include "projects/ProjectAnalyser.h"
#include "projects/RouteProjectFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::wstring> names = fuzz::RouteFolderFiles();
  fuzz::WriteScratchFolder(L"routes/Route", fuzz::AsText(data, size), names);
  const std::wstring parent = fuzz::ScratchFolder() + L"/routes";
  // The project list's one reader of a row, before the summary reader may rebuild "info".
  ProjectListFacts facts;
  ReadProjectListFacts(parent, L"Route", true, true, facts);
  ProjectInfo info;
  ReadProjectInfo(parent, L"Route", info);

  m7100::ProjectAnalyser project;
  if (project.Open(parent, L"Route", true) != m7100::NoError) return 0;
  for (std::size_t i = 0; i < project.GetItemCount(); ++i) {
    const ProjectItem* item = project.GetItemAt(i);
    if (item == nullptr) std::abort();
    (void)project.SubtreeEndIndex(i);
    (void)project.GetItemLimits(item->id);
  }
  if (project.Save() != m7100::NoError) return 0;
  m7100::ProjectAnalyser again;
  if (again.Open(parent, L"Route", true) != m7100::NoError) std::abort();
  if (!again.Equals(project)) std::abort();
  return 0;
}
