/*
 * Carries out the project page's operations on route projects in the module's folder. The file
 * functions return error codes, which ThrowIfError turns into exceptions, so callers learn of a
 * failure by a throw. Opening goes through the page's single core_, which the window then works on
 * and CloseProject closes.
 */
#include "modules/wavanimation/ScreenModulWavAnimation.h"

#include "boards/Instrument.h"
#include "core/fs/UtilsError.h"
#include "files/Project.h"
#include "files/ProjectItem.h"
#include "modules/wavanimation/WavAnimationWnd.h"
#include "projects/RouteProjectFiles.h"

namespace {

// The page's caption: the module has a reserved caption text that no language file sets.
const CString kModuleCaption;

}  // namespace

ScreenModulWavAnimation::ScreenModulWavAnimation() = default;

ScreenModulWavAnimation::~ScreenModulWavAnimation() = default;

CString ScreenModulWavAnimation::GetDefaultProjectName() {
  CString name = kModuleCaption;
  name.Remove(L' ');
  return name;
}

void ScreenModulWavAnimation::CreateProject(const CString& name) {
  ProjectItem item;
  item.MakeMeasPlace();
  // Without settings for channel 0 the new item keeps what MakeMeasPlace gave it.
  if (const MeasPlaceSetup* place = GetInstrument().GetMeasSettings(0)) item.node.measPlace = *place;
  utils::ThrowIfError(CreateRouteProject(GetModuleFolder(), name.str(), item));
}

void ScreenModulWavAnimation::CopyProjectWithoutData(const CString& source, const CString& target) {
  utils::ThrowIfError(CopyRouteWithoutData(GetModuleFolder(), target.str(), source.str()));
}

void ScreenModulWavAnimation::RenameProject(const CString& oldName, const CString& newName) {
  // The list's rename has checked the typed name already.
  utils::ThrowIfError(MoveProjectFolder(GetModuleFolder(), newName.str(), oldName.str()));
}

void ScreenModulWavAnimation::ClearProjectData(const CString& name) {
  utils::ThrowIfError(ClearRouteProjectData(GetModuleFolder(), name.str()));
}

std::unique_ptr<Project2Wnd> ScreenModulWavAnimation::CreateProjectWindow(const CString& name) {
  int code = 0;
  AnalyzerCore::MessageList messages;
  const std::wstring folder = GetModuleFolder();
  // A failed open that reports no code of its own is thrown as 24; passing on a 0 would let the
  // failure go by and a window be made without a project.
  if (!core_.OpenProjectByPath(folder.c_str(), name.GetString(), code, messages)) utils::ThrowIfError(code != 0 ? code : 24);
  // The window keeps to the page's core by pointer, so it must not outlive the page.
  auto window = std::make_unique<WavAnimationWnd>(this, name, &core_);
  if (!window->CreateIn(this)) {
    // Closed before the throw, or the core would hold a project open that has no window.
    core_.CloseProject();
    utils::ThrowIfError(24);
  }
  return window;
}

void ScreenModulWavAnimation::CloseProject(bool /*force*/) { core_.CloseProject(); }

bool ScreenModulWavAnimation::HasMeasuredData(const CString& name) {
  return ProjectHasMeasuredData(GetModuleFolder(), name.str());
}
