// The recorder page's module menu on the record list (new, copy, rename, delete, clear,
// notices, exports, the speed change) and saving the preview's selection as a new record.

#include <cmath>
#include <memory>
#include <vector>

#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/entry/TypedNumbers.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Ret.h"
#include "datamodel/units/Unit.h"
#include "files/Project.h"
#include "projects/ProjectRecorder.h"
#include "modules/recorder/ScreenModulRecorder.h"
#include "records/RecordDiscExports.h"
#include "records/WavExportDlg.h"
#include "records/WavExportSettings.h"
#include "records/tools/EncoderCsv.h"
#include "records/tools/RecordConverter.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/LayerWndRecPreviewAll.h"
#include "shell/ScreenModulProject.h"
#include "shell/SpeedDetectionSetup.h"
#include "texts/ValueFormatters.h"

namespace {

// Returned by reference, so each use reads the directory as it stands in AppPaths at that moment;
// nothing is cached here.
const std::wstring& RecorderDir() { return AppPaths::Get().RecorderDir; }

// A name the record folder may take: the entry leaves the refused characters out, but a
// keyboard outside its keys can still type them.
bool IsAcceptableName(const CString& name) {
  const std::wstring text = name.str();
  // A name of exactly kMaxNameLength characters still passes. One refused character at any
  // position is enough to reject the name.
  return !text.empty() && static_cast<int>(text.size()) <= ScreenModulRecorder::kMaxNameLength &&
         text.find_first_of(ScreenModulRecorder::kNameExcluded) == std::wstring::npos;
}

// The name entry loop of the name commands: a refused name shows its code's text and the
// entry comes again. The characters a record name may not hold cannot be typed into it.
bool AskRecordName(const CString& proposal, const std::function<int(const CString&)>& action) {
  return AskNameUntilTaken(
      g_TextsMessages.EnterNewName, proposal, ScreenModulRecorder::kMaxNameLength,
      [&](const CString& name) {
        // The length is tested first and answers kAskNameAgain rather than an error code. Only a
        // name that passes both tests reaches the action, so the disc is not touched for a refused
        // one, and the action's own code then goes back to the entry loop.
        if (CheckTypedNameLength(name, ScreenModulRecorder::kMaxNameLength) != m7100::NoError) return kAskNameAgain;
        return IsAcceptableName(name) ? action(name) : m7100::InvalidName;
      });
}

}  // namespace

// ---- The menu

void ScreenModulRecorder::FillModuleMenu(MyListBox* menu) {
  MySelectDlg* list = RecordList();
  if (menu == nullptr || list == nullptr) return;
  const bool rows = list->GetCellCount() > 0;
  const bool unchecked = !list->HasChecked();
  int first = -1;
  bool data = false;
  // One record with data is enough to enable clearing and the WAV and CSV exports, so the search
  // ends at the first hit. The row index that comes back in first is not needed for the menu.
  for (const std::wstring& name : CheckedRecords(first)) {
    if (RecorderHasData(RecorderDir(), name)) {
      data = true;
      break;
    }
  }
  menu->AddCommandItem(g_TextsMenuProject.New, kNew, true);
  // Copy, Rename and Notices work on the current record, so they are off as soon as rows are
  // checked. Delete and the exports take the list from CheckedRecords and stay available.
  menu->AddCommandItem(g_TextsMenuProject.Copy, kCopy, rows && unchecked);
  menu->AddCommandItem(g_TextsMenuProject.Rename, kRename, rows && unchecked);
  menu->AddCommandItem(g_TextsMenuProject.Delete, kDelete, rows);
  menu->AddCommandItem(g_TextsMenuProject.ClearData, kClearData, data);
  menu->AddCommandItem(g_TextsMenuProject.Notices, kNotices, rows && unchecked);
  // Without a flash disc the export entries are left out altogether instead of being shown
  // disabled.
  if (HasFlashDisc()) {
    menu->AddCommandItem(g_TextsMenuProject.Export, kExport, rows);
    menu->AddCommandItem(g_TextsMenuMeas.ExportToWav, kExportWav, data);
    menu->AddCommandItem(g_TextsRecorder.ExportToWavSettings, kExportWavSettings, true);
    menu->AddCommandItem(g_TextsMenuMeas.ExportToCsv, kExportCsv, data);
  }
  if (GetInstrumentGlobals().enableChangeSpeed) menu->AddCommandItem(CString(L"Change speed"), kChangeSpeed, true);
}

// The ids are the ones FillModuleMenu attached to its entries. A new command needs an entry there
// and a case here, because an id without a case is dropped silently.
void ScreenModulRecorder::OnModuleMenu(int /*row*/, int id, CString& /*text*/) {
  if (RecordList() == nullptr) return;
  switch (id) {
    case kNew: NewRecord(); break;
    case kCopy: CopyRecord(); break;
    case kRename: RenameRecord(); break;
    case kDelete: DeleteRecords(); break;
    case kClearData: ClearRecords(); break;
    case kNotices: EditNotices(); break;
    case kExport: ExportRecords(); break;
    case kExportWav: ExportRecordsToWav(); break;
    case kExportWavSettings: EditWavExportSettings(); break;
    case kExportCsv: ExportRecordsToCsv(); break;
    case kChangeSpeed: ChangeSpeed(); break;
    default: break;
  }
}

// ---- Name commands

void ScreenModulRecorder::NewRecord() {
  const CString proposal = MakeNumberedName(CString(RecorderDir()), g_TextsModuls.Recorder);
  AskRecordName(proposal, [&](const CString& name) {
    const int code = CreateRecorderProject(RecorderDir(), name.str());
    // The list is read again only after the folder exists. The code returned below tells the entry
    // loop whether the name was taken or has to be asked for again.
    if (code == m7100::NoError) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulRecorder::CopyRecord() {
  // Taken before the entry opens, so the copy comes from the record that was current when the
  // command started. An empty name means there is no current record.
  const CString source = CurrentRecord();
  if (source.IsEmpty()) return;
  const CString proposal = MakeCopyProposal(RecorderDir(), source.str(), kMaxNameLength);
  AskRecordName(proposal, [&](const CString& name) {
    const int code = CreateRecorderProjectFrom(RecorderDir(), name.str(), source.str());
    if (code == m7100::NoError) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulRecorder::RenameRecord() {
  const CString current = CurrentRecord();
  if (current.IsEmpty()) return;
  AskRecordName(current, [&](const CString& name) {
    // Confirming the unchanged name counts as success: no folder is touched and the entry closes.
    // The cast is needed because both returns of the lambda must deduce the same type, int.
    if (name == current) return static_cast<int>(m7100::NoError);
    // The new name comes before the current one in this call; both are strings, so the compiler
    // would not notice a swap.
    const int code = RenameProjectFolder(RecorderDir(), name.str(), current.str());
    if (code == m7100::NoError) RefreshAndSelect(name);
    return code;
  });
}

void ScreenModulRecorder::DeleteRecords() {
  int first = -1;
  const std::vector<std::wstring> names = CheckedRecords(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Delete, g_TextsMessages.DeleteItems, names)) return;
  DeleteWithProgress(nullptr, RecorderDir(), names);
  // Selection goes by index here, not by name as after a rename, since the deleted names can no
  // longer be found. The index was noted before the deletion.
  RefreshAndSelectIndex(first);
}

void ScreenModulRecorder::ClearRecords() {
  int first = -1;
  const std::vector<std::wstring> names = CheckedRecords(first);
  if (names.empty() || !ConfirmForProjects(g_TextsMessages.Clear, g_TextsMessages.ClearItems, names)) return;
  {
    // The notice lives in its own block, so it is gone before the list is refreshed below.
    BusyNotifier busy(g_TextsMessages.Clearing, false, false, 0, 100);
    for (const std::wstring& name : names) {
      const int code = ClearRecorderProject(RecorderDir(), name);
      if (code != m7100::NoError) {
        // Closed by hand so that the busy notice is down before the error message comes up.
        busy.Close();
        ShowMessage(g_TextsMessages.CannotClearItem, GetRetText(code));
        // The first failure ends the run, and what was cleared before it stays cleared. If the
        // second of three records fails, the first is already empty and the third is untouched.
        // The list is refreshed in that case too.
        break;
      }
    }
  }
  RefreshAndSelectIndex(first);
}

void ScreenModulRecorder::EditNotices() {
  MySelectDlg* list = RecordList();
  const CString name = CurrentRecord();
  if (list == nullptr || name.IsEmpty()) return;
  // Noted before the notes editor runs, so the same row can be selected again once the list has
  // been rebuilt.
  const int index = static_cast<int>(list->GetCurIndex());
  const std::wstring folder = JoinPath(RecorderDir(), name.str());
  bool changed = false;
  EditNotes(CString(folder), CString(folder), CString(MakeNoticesTxtPath(folder)), name, changed, CString(),
            FILETIME{});
  RefreshAndSelectIndex(index);
}

// ---- Exports

void ScreenModulRecorder::ExportRecords() {
  int first = -1;
  const std::vector<std::wstring> names = CheckedRecords(first);
  if (names.empty()) return;
  // A record goes as its own files: what the program keeps beside them (the header's safe-save
  // backup, a part a cut save left) is no use on another computer.
  CopyToFlashDisc(L"KT9recorder", RecorderDir(), names,
                  {kRecorderHeaderFileName, kRecorderDataFileName, kRecorderPreviewFileName, kRecorderTailFileName,
                   kRecorderNoticesFileName});
}

void ScreenModulRecorder::ExportRecordsToWav() {
  int first = -1;
  const std::vector<std::wstring> names = CheckedRecords(first);
  if (names.empty()) return;
  UpdateSoftKeys();
  UpdateHeader();
  ExportRecordsAsWavToFlashDisc(RecorderDir(), names);
}

void ScreenModulRecorder::ExportRecordsToCsv() {
  int first = -1;
  const std::vector<std::wstring> names = CheckedRecords(first);
  if (names.empty()) return;
  UpdateSoftKeys();
  UpdateHeader();
  // The converter creator is built on the encoder creator, so the encoders come first. Shared
  // ownership keeps both alive for as long as the export holds on to them.
  auto encoders = std::make_shared<Tools::EcoderCsvCreator>();
  auto converters = std::make_shared<Tools::RecordConverterCreator>(encoders);
  ExportRecordsAsCsvToFlashDisc(RecorderDir(), L"csv", names, converters);
}

void ScreenModulRecorder::EditWavExportSettings() {
  {
    // The block ends the caption's life before the soft keys and the header are redrawn below.
    StatusBarCaption caption(g_TextsRecorder.ExportToWavSettings);
    WavExportDlg dialog;
    // The dialog edits a copy, so leaving it without confirming changes neither the settings in
    // use nor the stored ones.
    dialog.settings = GetWavExportSettings();
    if (dialog.DoModal(false)) {
      // The global settings must be assigned first: SaveWavExport is handed only the store and
      // takes the values from the global.
      GetWavExportSettings() = dialog.settings;
      SaveWavExport(GetSettingsStore());
    }
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// ---- Speed

void ScreenModulRecorder::ChangeSpeed() {
  const CString name = CurrentRecord();
  if (name.IsEmpty()) return;
  const CString unit = GetSpeedUnitText();
  CString title;
  title.Format(L"Enter the speed [%s] for %s", unit, name);
  CTextEditDlg entry = CTextEditDlg::CTextEditDlgMode(title, CString(), kMaxNameLength, CString(), 1);
  if (MyDialog::DoModal(entry) != MyDialog::kOk) return;
  // A speed of 0 would leave the tacho marks no period; the box names the limits in the unit
  // the speed is typed in.
  const double coef = GetSpeedUnitCoef();
  double typed = 0.0;
  // Written as a negated comparison so that a coefficient that is not a number is refused like
  // zero or a negative one, before anything is divided by it. The limits are kept in Hz and scaled
  // by the coefficient to match the typed unit.
  if (!(coef > 0.0) || !TakeTypedNumber(g_TextsCommon.Speed, entry.GetText(), ScaledLimits(kTypedSpeedLimitsHz, coef),
                                        typed)) {
    return;
  }
  // Back to Hz: with a coefficient of 60, a typed 1500 becomes 25. The result message multiplies
  // by the coefficient again for display.
  const double speed = typed / coef;
  try {
    double obtained = 0.0;
    {
      // The notice and the opened project both end with this block, before the result message
      // appears and the list reads the record again.
      BusyNotifier busy(g_TextsCommon.Wait, false, false, 0, 100);
      m7100::ProjectRecorder project;
      const int opened = project.Open(RecorderDir(), name.str());
      if (opened != m7100::NoError) {
        // The return code is turned into an exception only to be wrapped at once. The outer
        // handler can then show which step failed, with the cause inside. The speed change below
        // uses the same pattern with its own text.
        try {
          utils::ThrowIfError(opened);
        } catch (const utils::UtilsError& inner) {
          throw utils::UtilsError::Wrap(g_TextsMessages.ErrOpeningProject, CString(), inner);
        }
      }
      const int changed = project.ChangeSpeed(speed, obtained);
      if (changed != m7100::NoError) {
        try {
          utils::ThrowIfError(changed);
        } catch (const utils::UtilsError& inner) {
          throw utils::UtilsError::Wrap(CString(L"Error while changing speed"), CString(), inner);
        }
      }
    }
    CString text;
    // Reports the speed that ChangeSpeed handed back, not the one that was typed.
    text.Format(L"Speed = %s %s",
                FormatSpeedNumber(obtained * GetSpeedUnitCoef(), GetInstrumentGlobals().precisionParams, true), unit);
    ShowMessage(CString(L"Done"), text);
  } catch (const utils::UtilsError& error) {
    error.Show();
  } catch (...) {
  }
  // The change rewrites the record's data: its row shows the new time.
  RefreshAndSelect(name);
}

// ---- Saving the selection

bool ScreenModulRecorder::SaveSelectionAs() {
  if (preview_ == nullptr || !record_.IsOpen()) return false;
  std::int64_t first = 0;
  std::int64_t last = 0;
  // CopyRecordSelection uses both values as block numbers and counts the last one in. They are
  // read before the name entry opens.
  preview_->GetTimes(first, last);
  const CString proposal = CString(record_.name) + CString(L"_");
  CTextEditDlg entry = CTextEditDlg::NameEntry(g_TextsMessages.EnterNewName, proposal, kMaxNameLength, kNameExcluded);
  bool saved = false;
  for (;;) {
    if (MyDialog::DoModal(entry) != MyDialog::kOk) return false;
    const CString name = entry.GetText();
    // The new record is filled under a temporary name and listed only when whole.
    bool filling = false;
    const m7100::Ret created =
        !IsAcceptableName(name) ? m7100::InvalidName
                                : CreateRecorderProject(RecorderDir(), name.str(), [&](m7100::ProjectRecorder& target) {
                                    filling = true;
                                    return CopyRecordSelection(&record_, &target, first, last) ? m7100::NoError
                                                                                               : m7100::Write;
                                  });
    // A refused name brings the entry back with the original proposal. Once filling has begun
    // another name would not help, so the loop ends and the user is told that the selection was
    // not saved.
    if (created != m7100::NoError && !filling) {
      ShowMessage(g_TextsMessages.InvalidName, CString());
      entry.SetText(proposal);
      continue;
    }
    saved = created == m7100::NoError;
    break;
  }
  ShowMessage(saved ? g_TextsMessages.RecSelSaved : g_TextsMessages.RecSelNotSaved, CString());
  return saved;
}

// Copies blocks first to last, both included, with the preview frame that belongs to each, then
// finishes the target with the source's tail. Both projects must be open already; the caller
// creates the target and learns from the result whether it is whole.
bool CopyRecordSelection(m7100::ProjectRecorder* source, m7100::ProjectRecorder* target, std::int64_t first,
                         std::int64_t last) {
  if (source == nullptr || target == nullptr || !source->IsOpen() || !target->IsOpen()) return false;
  const RecorderHeader header = source->GetHeader();
  target->SetHeader(&header);
  // The new recording starts at the time of the first selected block, not at the source's own
  // start, so the copied blocks keep their original times.
  if (target->StartRecording(header.recordingSetup, source->TimeOfBlock(first),
                             header.recordingSetup.biasMinutes) != m7100::NoError) {
    return false;
  }
  // Data blocks and preview frames run in step, so the same index positions both. An empty
  // selection, such as first 5 and last 4, skips the seeks and the loop and still counts as
  // copied: the target then gets a header and a tail but no blocks.
  bool copied = source->OpenDataForRead() == m7100::NoError && source->OpenPreviewForRead() == m7100::NoError &&
                (last < first || (source->SeekDataBlock(first) && source->SeekPreviewFrame(first)));
  if (copied && last >= first) {
    const std::int64_t blockBytes = header.recordingSetup.BlockBytes();
    const int frameBytes = source->PreviewFrameBytes();
    // A negative size would turn into a huge unsigned number in the cast, so it is held at 0.
    std::vector<BYTE> block(static_cast<std::size_t>(std::max<std::int64_t>(blockBytes, 0)));
    std::vector<BYTE> frame(static_cast<std::size_t>(std::max(frameBytes, 0)));
    BusyNotifier busy(g_TextsRecorder.RecSavingSelection, false, true, 0, 100);
    const std::int64_t count = last - first + 1;
    for (std::int64_t n = 0; n < count && copied; ++n) {
      const auto blockSize = static_cast<std::uint32_t>(block.size());
      const auto frameSize = static_cast<std::uint32_t>(frame.size());
      // The chain stops at the first read or write that fails, and the loop condition then ends
      // the copy. Block and frame are written in the same pass, which keeps the two files of the
      // target in step.
      copied = source->ReadData(block.data(), blockSize) == m7100::NoError &&
               source->ReadPreview(frame.data(), frameSize) && target->WriteData(block.data(), blockSize) &&
               target->WritePreview(frame.data(), frameSize);
      // Multiplying before dividing keeps the integer percentage from staying at 0: with 5 blocks
      // the first pass gives 100 / 5 = 20 and the last gives 100.
      busy.SetPercent(static_cast<int>((n + 1) * 100 / count));
    }
  }
  // Reached after a failed copy as well, so the source's readers are closed and the target is
  // finished whatever the loop did.
  source->ClosePreview();
  source->CloseData();
  target->Finish(source->GetTail());
  return copied;
}
