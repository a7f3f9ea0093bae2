#include "analyser/AnalyzerBufExporter.h"

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "files/ItemNames.h"
#include "files/ProjectItem.h"
#include "platform/base/WinTime.h"
#include "projects/ProjectAnalyser.h"

namespace {

constexpr DWORD kEndPauseMs = 500;

// The outermost folder of path that does not exist yet (what creating path adds).
std::wstring FirstMissingFolder(const std::wstring& path) {
  std::wstring missing;
  for (std::wstring p = path; !p.empty() && !m7100::exists(p);) {
    missing = p;
    const std::size_t slash = p.find_last_of(L"/\\");
    if (slash == std::wstring::npos || slash == 0) break;
    p.resize(slash);
  }
  return missing;
}

// Writes the buffer's current record into the data folder whatever an earlier save or export
// did with it: the append writes only a record not yet saved, so a second export of the same
// buffer would make a project without its data. The buffer's own saved state belongs to its
// project and is kept as it was. A buffer without values, or one whose record the append
// still leaves out, gives no project at all rather than an empty one.
bool AppendRecordCopy(const std::wstring& data, m7100::DataBuffer& buffer) {
  if (!buffer.HasData()) return false;
  const bool unsaved = buffer.IsUnsaved();
  buffer.MarkUnsaved();
  const bool appended = buffer.AppendToFile(data, buffer.GetLiveHeader().time, std::wstring());
  if (unsaved) {
    buffer.MarkUnsaved();
  } else {
    buffer.ClearUnsaved();
  }
  return appended && m7100::exists(MakeDataFilePath(data, buffer.GetItem().id));
}

// Fills the folder being made (named "<name>.tmp" until it is whole) with the project.
m7100::Ret WriteProject(const std::wstring& folder, const std::wstring& making, const MeasPlaceSetup* setup,
                        m7100::DataBuffer& buffer) {
  const std::wstring data = JoinPath(making, L"data");
  if (CreateDirTree(data) != m7100::NoError) return m7100::Write;
  if (!AppendRecordCopy(data, buffer)) return m7100::Write;
  ProjectItem root;
  root.MakeMeasPlace();
  root.id = 0;
  root.parentId = 0;
  root.node.measPlace = setup != nullptr ? *setup : MeasPlaceSetup();
  m7100::ProjectAnalyser tree;
  tree.InitWithRoot(&root);
  tree.AddItemCopy(&buffer.GetItem(), 0);
  const m7100::Ret saved = tree.SaveAs(folder, GetNamePart(making));
  tree.Close();
  return saved == m7100::NoError ? m7100::NoError : m7100::Write;
}

}  // namespace

m7100::Ret ExportBufferToProject(const std::wstring& folder, const std::wstring& name, const MeasPlaceSetup* setup,
                                 m7100::DataBuffer* buffer) {
  const std::wstring project = JoinPath(folder, name);
  if (buffer == nullptr) return m7100::Write;
  const std::wstring created = FirstMissingFolder(folder);
  // The project is made whole under another name and takes its own only then. An existing
  // folder is somebody's project (9): it is neither written into nor removed; only what a
  // killed export left under the name, still marked unfinished, is replaced.
  const m7100::Ret made = MakeFolderWhole(
      project, [&](const std::wstring& making) { return WriteProject(folder, making, setup, *buffer); });
  if (made != m7100::NoError) {
    if (!created.empty()) DeleteDir(created);
    return made == m7100::ItemExists ? made : m7100::Write;
  }
  return m7100::NoError;
}

void AnalyzerBufExporter::SetJob(const std::wstring& folder, const std::wstring& name, m7100::DataBuffer* buffer) {
  folder_ = folder;
  name_ = name;
  buffer_ = buffer;
  SetDone(0);
  SetTotal(1);
}

void AnalyzerBufExporter::Run() {
  if (buffer_ != nullptr) {
    Instrument& instrument = GetInstrument();
    const MeasPlaceSetup* setup = instrument.GetMeasSettings(instrument.GetDefBoardIndex(buffer_->GetMeasDef()));
    const int result = ExportBufferToProject(folder_, name_, setup, buffer_);
    if (result == m7100::NoError) {
      SetDone(1);
    } else {
      Ask(GetRetText(result), kOk, L"");
    }
  } else {
    Ask(L"Error pointer", kOk, L"");
  }
  Sleep(kEndPauseMs);
  ClearRunning();
}
