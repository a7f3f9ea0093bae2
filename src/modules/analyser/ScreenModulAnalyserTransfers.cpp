// The analyser page's transfers: records of a record measurement to the records folder or
// the data volume.

#include <algorithm>

#include "boards/Instrument.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/progress/GuiLongProcessDlg.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "files/ItemNames.h"
#include "graphs/window/CGraphWnd.h"
#include "buffers/DataBuffer.h"
#include "modules/analyser/ScreenModulAnalyser.h"
#include "projects/CopierEx.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"

namespace {

constexpr wchar_t kDiscRecorderFolder[] = L"KT9recorder";
constexpr int kMaxRecordNameLength = 49;

// The record folders in a records folder, by name (time stamps: oldest first).
std::vector<std::wstring> ListRecordFolders(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, L"*");
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (IsDirAttribute(entry)) names.emplace_back(entry.cFileName);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The item path with "_" between its parts, each part without what a file name cannot hold.
std::wstring PathNameBase(const CString& pathText) {
  std::wstring base;
  std::wstring part;
  for (wchar_t c : pathText.str() + L"/") {
    if (c != L'/') {
      part += c;
      continue;
    }
    const std::wstring clean = StripNameForbidden(part);
    part.clear();
    if (clean.empty()) continue;
    if (!base.empty()) base += L'_';
    base += clean;
  }
  return base;
}

}  // namespace

std::wstring ScreenModulAnalyser::GetRecordsFolder() const {
  const m7100::DataBuffer* buffer = graphWnd_ ? graphWnd_->GetSelectedBuffer() : nullptr;
  if (buffer == nullptr || !core_.GetActualTree()) return std::wstring();
  const std::wstring project = core_.GetProjectFolder().str();
  if (project.empty()) return std::wstring();
  return MakeItemRecordsPath(project, buffer->GetItem().id);
}

void ScreenModulAnalyser::ShowRecordList(int listId) {
  const std::wstring folder = GetRecordsFolder();
  if (folder.empty()) return;
  const std::vector<std::wstring> records = ListRecordFolders(folder);
  if (records.size() == 1) {
    ExportRecords(listId == kRecordListToDisc, records);
    return;
  }
  ReplaceList(listId);
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  list->options.title = g_TextsAnalyzer.RecordList;
  list->options.enterAllowed = true;
  list->options.escAllowed = true;
  list->options.okText = g_TextsButtons.Ok;
  list->options.cancelText = g_TextsButtons.Cancel;
  list->SetCheckOnSelect(true);
  UINT id = 0;
  for (const std::wstring& name : records) list->AddOption(CString(name), id++);
  list->SelectLast();
  ResetList();
}

bool ScreenModulAnalyser::OnRecordListAction(int notice, int listKind) {
  if (listKind != kRecordListToRecords && listKind != kRecordListToDisc) return false;
  if (notice == MyCellBox::kNoticeEnter || notice == MyCellBox::kNoticeRight) {
    ExportCheckedRecords(listKind == kRecordListToDisc);
  }
  CloseSubList(true);
  return true;
}

void ScreenModulAnalyser::ExportCheckedRecords(bool toDisc) {
  MySelectDlg* list = GetSecondList();
  if (list == nullptr) return;
  std::vector<std::wstring> records;
  int first = -1;
  list->GetCheckedTexts(records, first);
  ExportRecords(toDisc, records);
}

void ScreenModulAnalyser::ExportRecords(bool toDisc, const std::vector<std::wstring>& records) {
  const std::wstring source = GetRecordsFolder();
  if (source.empty() || records.empty()) return;
  std::wstring target = AppPaths::Get().RecorderDir;
  if (toDisc) {
    const std::wstring root = WaitForFlashDisc();
    if (root.empty()) return;
    target = JoinPath(root, kDiscRecorderFolder);
  }
  if (!PathExists(target.c_str())) {
    const m7100::Ret code = CreateDirTree(target);
    if (code != m7100::NoError) {
      ShowMessage(GetRetText(code), CString());
      return;
    }
  }
  // Item names may come from the desktop database: nothing of them may lead out of the target.
  std::wstring base = PathNameBase(core_.GetItemPathText());
  const MeasDef* def = graphWnd_ ? graphWnd_->GetSelectedMeasDef() : nullptr;
  if (GetInstrument().GetBoardRecordCount() > 1 && def != nullptr && def->type == kMeasRecord &&
      def->GetRecordBoard() >= 0) {
    base += L'_';
    base += static_cast<wchar_t>(L'A' + def->GetRecordBoard());
  }
  std::vector<std::wstring> names;
  for (const std::wstring& record : records) names.push_back(base + L"_" + StripNameForbidden(record));
  if (names.size() == 1) {
    CTextEditDlg entry(g_TextsMessages.EnterName, CString(names.front()), kMaxRecordNameLength, kFileNameExcluded,
                       false);
    for (;;) {
      if (MyDialog::DoModal(entry) != MyDialog::kOk) return;
      const std::wstring typed = entry.GetText().str();
      const int code = !IsValidBaseName(typed)           ? m7100::InvalidName
                       : FileExistsIn(target, typed) ? m7100::ItemExists
                                                         : m7100::NoError;
      if (code == m7100::NoError) {
        names.front() = typed;
        break;
      }
      ShowMessage(GetRetText(code), CString());
    }
  }
  GuiLongProcessDlg dialog;
  m7100::CopierEx copier(&dialog);
  for (std::size_t i = 0; i < records.size(); ++i) {
    copier.AddPair(JoinPath(source, records[i]), JoinPath(target, names[i]));
  }
  copier.SetCheckFat32(toDisc);
  dialog.SetProcess(toDisc ? ReplaceKT9WithPX6(g_TextsMenuMeas.ExportToKT9_DISC) : g_TextsMenuMeas.ExportToRecords,
                    &copier);
  MyDialog::DoModal(dialog);
}
