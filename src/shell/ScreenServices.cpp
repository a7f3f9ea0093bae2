// The services every page offers: screenshot, software update, signal source, profiles, the
// basic-measurement list file, notes and notices, and the data volume's remote script.

#include <algorithm>

#include "analysis/MeasTemplateList.h"
#include "boards/Instrument.h"
#include "boards/InstrumentSettings.h"
#include "boards/RecordPlaylist.h"
#include "controls/dialogs/BusyNotifier.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/images/SaveImageHelperImg.h"
#include "controls/images/WindowCapture.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/lists/MySelectDlg.h"
#include "controls/notes/MyDialogNotes.h"
#include "controls/notes/MyDialogNotices.h"
#include "controls/widgets/StatusBarCaption.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/FileHelpers.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/io/TextFile.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/FileTexts.h"
#include "core/text/TextConversion.h"
#include "core/text/TextHelpers.h"
#include "files/ItemNames.h"
#include "platform/base/FileFind.h"
#include "platform/base/Process.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPicture.h"
#include "projects/NotesFile.h"
#include "projects/ProjectRecorder.h"
#include "settings/CatalogueTextHelpers.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"
#include "settings/texts/TextsMessages.h"
#include "shell/DiscHousekeeping.h"
#include "shell/Screen.h"
#include "texts/SettingStatusTexts.h"

namespace {

// One name serves the script in ProgramDir, the fallback in the "old" folder, the copy in RootDir
// and the caption of the copy error, so the steps of OnUpdateCommand cannot drift apart.
constexpr const wchar_t* kUpdateBatch = L"u72.bat";
// Kept with its dot: the same text forms the search mask "*.cfg" and gives the number of
// characters, four, that FillProfileList cuts off a file name.
constexpr const wchar_t* kProfileExtension = L".cfg";

// Handed out by reference so that ChooseSource can empty or replace the one playlist of the
// process. It is null until the playlist source is chosen for the first time.
std::unique_ptr<RecordPlaylist>& Playlist() {
  static std::unique_ptr<RecordPlaylist> playlist;
  return playlist;
}

// The names of the entries of a folder matching the mask, files only, sorted.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& mask) {
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder, mask);
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    if (!IsDirAttribute(entry)) names.emplace_back(entry.cFileName);
  }
  // The comparison goes by character code, not by language rules, so "B" is listed before "a".
  std::sort(names.begin(), names.end());
  return names;
}

void ShowOk(const CString& caption) { ShowMessage(caption, CString()); }

void ShowBatchNotCopied(const CString& reason) {
  CString caption;
  caption.Format(g_TextsMessages.FileCouldNotBeCopied.GetString(), kUpdateBatch);
  ShowMessage(caption, reason);
}

std::string Utf8(const std::wstring& text) { return WideToUtf8(text.c_str()); }

// The length is compared first because the subtraction is unsigned: for a text shorter than the
// suffix it would wrap to a huge position. With "a.cfg" and ".cfg" the comparison starts at 5 - 4
// = 1. Upper and lower case count as different.
bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// The caller gets a borrowed pointer, null unless the playlist is the chosen source. It must not
// be kept across a change of source, since ChooseSource destroys the playlist first.
RecordPlaylist* GetCurrentPlaylist() { return Playlist().get(); }

// ---- Screenshot ----

void Screen::SaveScreenshot() {
  BeforeScreenshot();
  if (UsesWindowImage()) {
    SaveWindowImage(this, CString());
    return;
  }
  const pm::Surface picture = pm::CaptureWindowPicture(*this, false);
  try {
    SaveScreenImage(picture, L".png");
  } catch (const utils::UtilsError& error) {
    error.Show();
  } catch (...) {
    // Any other fault ends the picture quietly; the page still gets its state back.
    MainLog.WriteLog(Logger::kDefaultLevel, L"screenshot: not saved");
  }
  AfterScreenshot();
}

// ---- Software update ----

void Screen::OpenFileList() {
  // The names are gathered before any list is opened, so with no update file the user gets a
  // message and the page stays as it was.
  std::vector<CString> names;
  ListUpdateFiles(names);
  if (names.empty()) {
    ShowOk(g_TextsMessages.NoUpdateFiles);
    return;
  }
  OpenList(kUpdateList);
  MySelectDlg::Options& o = listWindow_->options;
  o.title = g_TextsLauncher.SelectUpdate;
  o.enterAllowed = o.escAllowed = true;
  o.okText = L"OK";
  o.cancelText = L"Cancel";
  listWindow_->AddOptions(names, false);
  ResetList();
}

// Turns the chosen package into PendingUpdateCommand and asks the parent window to leave. The
// steps build on each other: make sure the script exists and has content, copy it to RootDir,
// check the package name, and only then store the command. A step that fails returns early, so the
// program keeps running with no command pending.
void Screen::OnUpdateCommand(int notice, int listKind, int /*id*/, int /*row*/, CString& text) {
  if (listKind != kUpdateList) return;
  CloseList(true);
  // Cleared before the notice is looked at, so a cancelled or failed choice cannot leave the
  // command of an earlier one behind.
  PendingUpdateCommand.clear();
  if (notice != MyCellBox::kNoticeEnter && notice != MyCellBox::kNoticeRight) return;
  const AppPaths& paths = AppPaths::Get();
  const std::wstring source = JoinPath(paths.ProgramDir, kUpdateBatch);
  const bool missing = !IsFile(source);
  if (missing || GetFileSize64(source) == 0) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Error u71.bat");
    // The fallback lies beside the program folder: for a ProgramDir of /a/prog it is
    // /a/old/u72.bat.
    const std::wstring alternative = JoinPath3(GetParentDir(paths.ProgramDir), L"old", kUpdateBatch);
    MainLog.WriteLog(Logger::kDefaultLevel, L"Alternative update: %s %s", alternative, source);
    // An empty batch file is replaced too: a copy that kept it would start an update that
    // does nothing after the program has closed for it.
    const m7100::Ret copied =
        missing ? CopyFileNoOverwrite(alternative, source) : CopyFileSafe(alternative, source);
    if (copied != m7100::NoError) LogLastError(L"Alternative update error");
  }
  // With no script to run the program would close for an update that never happens.
  if (IsFile(source) && GetFileSize64(source) == 0) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"update: %s is empty", source);
    ShowBatchNotCopied(GetRetText(m7100::NoData));
    return;
  }
  // The command runs this copy in RootDir, not the script in ProgramDir.
  const std::wstring target = JoinPath(paths.RootDir, kUpdateBatch);
  if (CopyFileSafe(source, target) != m7100::NoError) {
    ShowBatchNotCopied(GetSystemErrorText(::GetLastError()));
    return;
  }
  const std::wstring package(text.GetString());
  if (package.empty()) return;
  // The name is about to be joined to the update folder and handed to the script, so it has to be
  // a plain file name. An empty one has already ended the update without a message.
  if (!IsValidFileName(package)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"update: package name %s refused", package);
    return;
  }
  const std::wstring packagePath = JoinPath(GetUpdateFolder(), package);
  // The script receives two arguments: the full path of the package and the program folder with a
  // slash at its end. The command must be complete before the message below is posted, because
  // whoever handles the leaving may look at it.
  PendingUpdateCommand = {L"/bin/sh", target, packagePath, paths.ProgramDir + L"/"};
  if (CWnd* parent = GetParent()) parent->PostMessage(kLeaveMessage, 0, 0);
}

// ---- Remote script ----

void RunRemoteScript() {
  const std::wstring root = GetFlashDiscPath();
  if (root.empty()) return;
  const std::wstring script = JoinPath(root, L"remote.bat");
  if (!IsFile(script)) return;
  if (ShowYesNoMessage(L"Execute \"remote.bat\"?", CString()) != 8) return;
  if (pm::StartProcessIn({"/bin/sh", Utf8(script)}, Utf8(root)) == nullptr) LogLastError(L"remote.bat not started");
}

// ---- Signal source ----

void Screen::FillFileList(const CString& folder, int id) {
  if (secondList_ == nullptr) return;
  std::vector<WIN32_FIND_DATAW> listing;
  ListFolder(listing, folder.GetString(), L"*");
  std::vector<std::wstring> names;
  for (const WIN32_FIND_DATAW& entry : listing) {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::wstring& name : names) secondList_->AddOption(CString(name.c_str()), static_cast<UINT>(id));
}

// Fills the list from four folders behind the live input. The entry's text alone is not enough to
// identify a source, since a demo and a wav file may share a name; the id added with it settles
// the kind.
void Screen::OpenSourceList() {
  BusyNotifier busy(g_TextsMessages.Loading, false, true, 0, 100);
  ReplaceList(kSourceList);
  MySelectDlg::Options& o = secondList_->options;
  o.title = g_TextsSignalSource.SelectSignalSource;
  o.enterAllowed = o.escAllowed = true;
  o.okText = L"OK";
  o.cancelText = L"Cancel";
  o.paging = o.properties = o.find = true;
  const AppPaths& paths = AppPaths::Get();
  secondList_->AddOption(g_TextsSignalSource.Live, kSourceHardware);
  FillFileList(paths.GetDemoPath().c_str(), kSourceDemo);
  FillFileList(paths.GetGeneratorPath().c_str(), kSourceGenerator);
  FillFileList(paths.GetWavPath().c_str(), kSourceWav);
  RecordPlaylist records(paths.RecorderDir);
  for (const std::wstring& name : records.GetFiles()) secondList_->AddOption(CString(name.c_str()), kSourceRecord);
  const Instrument& instrument = GetInstrument();
  // The source in use is looked up by name and kind together. If its file is no longer listed, the
  // live input is selected, which is present in every case.
  if (!secondList_->SelectByTextAndId(instrument.GetSourceName(), static_cast<UINT>(instrument.GetSourceKind()))) {
    secondList_->SelectById(kSourceHardware);
  }
  ResetList();
  busy.CloseAndFlush();
}

// Asks for one id per board and switches the instrument to the sound card only after the last
// answer. With two boards the titles read "Sound Card 1 ID" and "Sound Card 2 ID"; a single board
// gets no number.
bool Screen::AskSoundCardIds() {
  Instrument& instrument = GetInstrument();
  const int boards = static_cast<int>(instrument.boards.size());
  for (int i = 0; i < boards; ++i) {
    CString title = L"Sound Card ID";
    if (boards > 1) title.Format(L"Sound Card %d ID", i + 1);
    CTextEditDlg edit(title, L"-1", 2, CString(), true);
    int id = 0;
    // An entry that TakeTypedInt refuses opens the box again; only cancelling leaves the loop
    // without a valid id.
    do {
      if (edit.DoModal() != 1) return false;
    } while (!TakeTypedInt(title, edit.GetText(), kSoundCardIdLimits, id));
    instrument.SetBoardSourceParam(i, static_cast<std::int32_t>(id));
  }
  instrument.SetMicSource();
  return true;
}

// Sets the instrument to the chosen source, then saves the choice, tells the page and closes the
// list. The setters run first because the saving and OnSignalSourceChanged work on the source now
// in force.
void Screen::ChooseSource(int id, const CString& text) {
  Instrument& instrument = GetInstrument();
  // Any change of source ends a running playlist; pointers from GetCurrentPlaylist are invalid
  // from here on.
  Playlist().reset();
  switch (id) {
    case kSourceHardware: instrument.SetHwSource(); break;
    case kSourceDemo: instrument.SetDemoSource(text); break;
    case kSourceGenerator: instrument.SetGeneratorSource(text); break;
    case kSourceWav:
      if (!instrument.SetWavSource(text)) ShowMessage(g_TextsMessages.Error, L"Error while opening wav");
      break;
    case kSourceSoundCard:
      // Cancelling an id question returns at once: nothing is saved, the page is not told of a
      // change and the list stays open for another choice.
      if (!AskSoundCardIds()) return;
      break;
    case kSourceMath: instrument.SetMathSource(); break;
    case 7:
      // The playlist is put in its shared place before Next runs, so GetCurrentPlaylist already
      // returns it while the first record is being set.
      Playlist() = std::make_unique<RecordPlaylist>();
      Playlist()->Next();
      break;
    // Entries with kSourceRecord arrive here, as does any id without a case of its own; the text
    // is taken as the name of a record in RecorderDir.
    default: instrument.SetRecSource(AppPaths::Get().RecorderDir, text.GetString(), 1); break;
  }
  GetSettingsStore().SaveSourceMode();
  SaveSignalSources(GetSettingsStore());
  OnSignalSourceChanged();
  CloseSubList(true);
}

// Serves the source list and the profile list alike, since both stand in secondList_. Left and
// Cancel close the list, Right and Enter choose the entry, and other notices are ignored.
void Screen::OnSoundCardCommand(int notice, int listKind, int id, int /*row*/, CString& text) {
  if (listKind != kSourceList && listKind != kProfileList) return;
  if (notice == MyCellBox::kNoticeCancel || notice == MyCellBox::kNoticeLeft) {
    CloseSubList(true);
    return;
  }
  if (notice != MyCellBox::kNoticeEnter && notice != MyCellBox::kNoticeRight) return;
  if (listKind == kSourceList) {
    ChooseSource(id, text);
  } else {
    ChooseProfile(id, text);
  }
}

// The result says whether the key was meant for the source list, not whether properties were
// shown: false lets the caller go on, true also covers an entry that is not a record and a record
// that could not be opened.
bool Screen::ShowRecordProperties() {
  if (secondList_ == nullptr || secondList_->GetDlgCtrlID() != kSourceList) return false;
  if (secondList_->GetCurItemId() != kSourceRecord) return true;
  m7100::ProjectRecorder project;
  if (project.Open(AppPaths::Get().RecorderDir, secondList_->GetCurText().GetString()) == m7100::NoError) {
    ShowRecorderProperties(&project);
  }
  return true;
}

void Screen::ShowRecorderProperties(m7100::ProjectRecorder* project) {
  if (project == nullptr) return;
  SettingsDialogs& dialogs = GetSettingsDialogs();
  // The dialog is a hook that another part of the program has to set. While it is empty the
  // request is only logged.
  if (!dialogs.recordProperties) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"record properties dialog not available");
    return;
  }
  StatusBarCaption caption(CString(project->name.c_str()));
  dialogs.recordProperties(*project);
}

// ---- Profiles ----

void Screen::OpenProfileList() {
  ReplaceList(kProfileList);
  MySelectDlg::Options& o = secondList_->options;
  o.title = g_TextsProfiles.SelectProfile;
  o.titleInSecondBar = true;
  o.paging = o.enterAllowed = o.escAllowed = true;
  o.okText = L"OK";
  o.cancelText = L"Cancel";
  o.deleteKey = true;
  o.deleteText = g_TextsButtons.Delete;
  FillProfileList();
  ResetList();
}

// Builds the list anew from the store and the profile folder. The ids are the contract with
// ChooseProfile and DeleteListEntry: 1 saves into the current profile, 2 saves under a new name, 3
// loads the factory settings and 4 is a stored profile.
void Screen::FillProfileList() {
  if (secondList_ == nullptr) return;
  // The list is refilled after a profile is created or deleted; without this its entries would
  // appear twice.
  secondList_->RemoveAllCells();
  SettingsStore& store = GetSettingsStore();
  const CString& current = store.GetProfileName();
  if (!current.IsEmpty()) {
    CString text;
    text.Format(g_TextsProfiles.SaveSettingsTo.GetString(), current);
    secondList_->AddOption(text, 1);
  }
  secondList_->AddOption(g_TextsProfiles.SaveSettingsAsNew, 2);
  secondList_->AddOption(g_TextsProfiles.Factory, 3);
  if (!store.GetProfilesFolder().IsEmpty()) {
    for (std::wstring name : ListFiles(store.GetProfilesFolder().GetString(), std::wstring(L"*") + kProfileExtension)) {
      // Guards the cut below, which takes four characters off blindly: "Pump.cfg" becomes "Pump",
      // while a name with another ending is passed over.
      if (!EndsWith(name, kProfileExtension)) continue;
      name.resize(name.size() - std::wcslen(kProfileExtension));
      secondList_->AddOption(CString(name.c_str()), 4);
    }
  }
  // With no current profile, or one whose file is gone, the factory entry is selected, which is
  // always in the list.
  if (current.IsEmpty() || !secondList_->SelectByTextAndId(current, 4)) secondList_->SelectById(3);
}

// Returns the new name, or an empty text when the user cancels, no profile folder is set, or the
// folder or file cannot be written. Callers need only test for empty, because apart from a cancel
// or an unset folder the reason has been shown.
CString Screen::CreateProfile() {
  SettingsStore& store = GetSettingsStore();
  const CString folder = store.GetProfilesFolder();
  if (folder.IsEmpty()) return CString();
  if (!EnsureDir(folder.GetString())) {
    ShowMessage(g_TextsProfiles.ProfileCouldNotBeCreated, g_TextsProfiles.ProfileDirectoryCouldNotBeCreated);
    return CString();
  }
  CString name;
  // The loop keeps the trimmed name, so after a refusal the box opens with what was typed and the
  // user can correct it. An existing profile is never overwritten from here.
  for (;;) {
    CTextEditDlg edit(g_TextsProfiles.EnterProfileName, name, 49, CString(), false);
    if (edit.DoModal() != 1) return CString();
    name = edit.GetText();
    name.Trim();
    const CString* problem = nullptr;
    if (!IsValidBaseName(name.GetString())) {
      problem = &g_TextsMessages.WrongName;
    } else if (IsFile(store.GetProfilePath(name.GetString()).GetString())) {
      problem = &g_TextsProfiles.ProfileAlreadyExists;
    }
    if (problem == nullptr) break;
    ShowMessage(g_TextsProfiles.ProfileCouldNotBeCreated, *problem);
  }
  // A profile file that cannot be written is told by the store, with its reason.
  if (!store.SaveProfile(name.GetString())) return CString();
  ShowOk(g_TextsProfiles.SettingsSaved);
  return name;
}

void Screen::ChooseProfile(int id, const CString& text) {
  SettingsStore& store = GetSettingsStore();
  switch (id) {
    case 1:
      // Without a current profile there is nothing to save it into; a profile file that
      // cannot be written is told by the store, with its reason.
      if (store.GetProfileName().IsEmpty()) {
        ShowOk(g_TextsProfiles.SettingsNotSaved);
      } else if (store.SaveCurrentProfile()) {
        ShowOk(g_TextsProfiles.SettingsSaved);
        CloseSubList(true);
      }
      break;
    case 2: {
      const CString name = CreateProfile();
      // The list is checked again because dialogs were open since the choice was made. An empty
      // name means nothing was created, so the list stays as it is.
      if (name.IsEmpty() || secondList_ == nullptr) break;
      FillProfileList();
      secondList_->UpdateScroll(false);
      UpdateListHeader();
      RefreshViews();
      secondList_->SelectByTextAndId(name, 4);
      break;
    }
    case 3:
    case 4:
      // The channel use is put aside before loading replaces the settings. ApplyLoadedSettings
      // drops these copies as its last step, so the two calls belong together.
      GetInstrument().SaveChannelUse();
      // A null name stands for the factory settings; otherwise the entry's text is the profile's
      // name.
      store.LoadProfile(id == 3 ? nullptr : text.GetString());
      ApplyLoadedSettings();
      CloseSubList(true);
      ShowOk(g_TextsProfiles.SettingsLoaded);
      break;
    default: break;
  }
}

// False means that another list, or none, is open. True means the key was dealt with, even where
// nothing was deleted: on entries 1 to 3, after a refused question or after a failed deletion.
bool Screen::DeleteListEntry() {
  if (secondList_ == nullptr || secondList_->GetDlgCtrlID() != kProfileList) return false;
  if (secondList_->GetCurItemId() != 4) return true;
  const CString name = secondList_->GetCurText();
  // Name and row are read now because FillProfileList removes the entries; the row brings the
  // selection back to the same place afterwards.
  const UINT index = secondList_->GetCurIndex();
  if (!AskConfirm(name)) return true;
  SettingsStore& store = GetSettingsStore();
  const CString path = store.GetProfilePath(name.GetString());
  // A profile whose file stays stays in the list and in use.
  if (!path.IsEmpty() && DeleteFileProgress(path.GetString()) != m7100::NoError && FileExists(path.GetString())) {
    utils::ShowFileFailure(g_TextsMessages.NotDeleted, path.str(), ::GetLastError());
    return true;
  }
  // Must come before the refill: FillProfileList offers "save to" for the current name and would
  // still offer the deleted profile.
  if (store.GetProfileName() == name) {
    store.SetProfileName(nullptr);
    Invalidate();
  }
  FillProfileList();
  ResetList();
  if (secondList_ != nullptr) secondList_->SelectCellClamped(index);
  return true;
}

// Boards, colours and texts are renewed first, so the change handlers that follow already find the
// new state. The copies of the channel use are cleared last and stay available to everything
// called before.
void Screen::ApplyLoadedSettings() {
  if (GetSettingsDialogs().sendChannelSetToBoards) GetSettingsDialogs().sendChannelSetToBoards();
  ApplyColorScheme();
  ReloadTexts();
  OnSettingsChanged();
  OnSpecSettingsChanged();
  OnSensorsChanged();
  GetInstrument().ClearChannelUseCopies();
}

// ---- Numbered names ----

CString MakeNumberedName(const CString& folder, const CString& prefix) {
  // Takes the first free number: with "Rec01" and "Rec02" present the result is "Rec03", and a gap
  // is filled before higher numbers are used. Two digits are the minimum width, so 100 follows 99.
  // Nothing is created, so a second call returns the same name until the caller has made the item.
  for (int n = 1;; ++n) {
    CString name;
    name.Format(L"%s%02d", prefix, n);
    if (!FileExists(JoinPath(folder.GetString(), name.GetString()))) return name;
  }
}

// ---- Basic-measurement list ----

void LoadListFile(MeasTemplateList& list, const CString& path, const CString& caption, bool tryBackup,
                  bool backupTexts) {
  const std::wstring file(path.GetString());
  const std::wstring backup = file + L".backup";
  // A list that was never saved is no error: without the file, and without a backup that may be
  // used, the list is left untouched and no message appears.
  if (!IsFile(file) && !(tryBackup && IsFile(backup))) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Loading %s...", path);
  bool fromBackup = false;
  if (list.LoadFile(file, &fromBackup)) {
    if (fromBackup) ShowMessage(g_TextsMessages.LoadingBackup, caption);
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s loaded", path);
    return;
  }
  utils::UtilsError error((backupTexts ? g_TextsMessages.ErrLoadingBackup : g_TextsMessages.ErrLoading) + L"\n" +
                              caption,
                          CString());
  error.AppendMessage(CString(L"Error loading ") + path);
  error.Show();
}

void SaveListFile(MeasTemplateList& list, const CString& path, const CString& caption, bool /*safe*/) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"Saving %s...", path);
  if (list.SaveFile(path.GetString())) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"%s saved", path);
    return;
  }
  utils::UtilsError error(g_TextsMessages.ErrSaving + L"\n" + caption, CString());
  error.AppendMessage(CString(L"Error saving ") + path);
  error.Show();
}

namespace {

// Kept apart from the list itself because an empty list does not tell whether loading has been
// tried.
bool& SharedListLoaded() {
  static bool loaded = false;
  return loaded;
}

}  // namespace

// Gives access only and does not load; callers that need the stored entries must have called
// LoadSharedList before.
MeasTemplateList& GetSharedList() {
  static MeasTemplateList list;
  return list;
}

void ForgetSharedList() {
  GetSharedList().Clear();
  // Without resetting the flag the next LoadSharedList would return at once and the list would
  // stay empty.
  SharedListLoaded() = false;
}

void LoadSharedList() {
  bool& loaded = SharedListLoaded();
  if (loaded) return;
  // Set before loading, so a file that fails is reported once and not at every call, and a call
  // arriving while the error box is open does not start a second load.
  loaded = true;
  MeasTemplateList& list = GetSharedList();
  LoadListFile(list, AppPaths::Get().GetMeasTemplatesPath().c_str(), g_TextsMessages.BasicMeasurements, true, false);
  // Covers a first start without a file as well as a failed load that left nothing in the list.
  if (list.GetCount() == 0) list.ResetToDefaults();
}

void SaveSharedList() {
  try {
    // The folder has to exist before the file is written. If it cannot be created the exception
    // skips the saving and the user sees the reason.
    CreateDirThrowing(AppPaths::Get().TemplatesDir.c_str());
    SaveListFile(GetSharedList(), AppPaths::Get().GetMeasTemplatesPath().c_str(), g_TextsMessages.BasicMeasurements,
                 true);
  } catch (const utils::UtilsError& error) {
    error.Show();
  }
}

bool FindInSharedList(const CString& name) {
  const MeasTemplateList& list = GetSharedList();
  const std::string utf8 = WideToUtf8(name.GetString());
  for (int i = 0; i < list.GetCount(); ++i) {
    const MeasTemplate& entry = list.GetAt(i);
    // An entry matches by the name shown to the user or by its stored UTF-8 name, hence the
    // conversion ahead of the loop.
    if (FormatSubtypeName(&entry) == name || entry.name == utf8) return true;
  }
  return false;
}

// ---- Notes and notices ----

bool Screen::EditNotes(const CString& itemFolder, const CString& notesFolder, const CString& file,
                       const CString& caption, bool& changed, const CString& subtitle, FILETIME date) {
  // The flag and the result answer different questions. False as the result means the notes could
  // not be opened or saved; true with the flag still false means the user cancelled or altered
  // nothing. The flag turns true only once the stored notes differ.
  changed = false;
  const std::wstring path(file.GetString());
  NotesList loaded;
  NotesFile reader;
  if (IsFile(path) || !FileExists(itemFolder.GetString())) {
    const bool present = IsFile(path) || IsFile(path + L".backup");
    const bool read = reader.Read(path, loaded);
    // A missing file is no notes; a damaged one is told before anything is saved over it.
    if ((!read && present) || reader.IsDamaged()) {
      CMsgDlg box(g_TextsMessages.NoticesNotOpened, CMsgDlg::kOk | CMsgDlg::kCancel, 0,
                  Utf8ToText(reader.ErrorText().c_str()));
      if (box.DoModal() != CMsgDlg::kOk) return false;
      if (!read) loaded.clear();
    }
  }
  // The notes stand under their own title; the item's name beneath it also names the item in
  // the editor of each note.
  MyDialogNotes dialog(g_TextsMenuProject.Notices, JoinWithSeparator(L"\n", caption, subtitle), loaded, date);
  if (dialog.DoModal() != 1) return true;
  const NotesList& edited = dialog.GetNotes();
  // Unaltered notes are not written again, so confirming the dialog leaves the file as it is.
  if (NotesListEquals(edited, loaded)) return true;
  // The notes that could not be read are still in the file: writing or deleting it would lose them.
  if (reader.IsDamaged()) {
    ShowMessage(g_TextsMessages.NoticesNotSaved, Utf8ToText(reader.ErrorText().c_str()));
    return false;
  }
  if (!edited.empty()) {
    const std::wstring folder(notesFolder.GetString());
    if (!folder.empty() && !EnsureDir(folder)) {
      // What is lost is the note: the folder is only why. A file under the folder's name
      // stands where the folder belongs.
      const DWORD last = ::GetLastError();
      const DWORD code = IsFile(folder) ? DWORD{ERROR_PATH_NOT_FOUND} : last;
      ShowMessage(g_TextsMessages.NoticesNotSaved, CString(folder) + L"\n" + PathFailureReason(folder, code));
      return false;
    }
    NotesFileWriter writer;
    if (!writer.Write(path, edited)) {
      ShowMessage(g_TextsMessages.NoticesNotSaved, Utf8ToText(writer.ErrorText().c_str()));
      return false;
    }
    changed = true;
    return true;
  }
  // All notes were removed. An empty list is stored as no file at all, so with none there the work
  // is done.
  if (!FileExists(path)) {
    changed = true;
    return true;
  }
  if (DeleteFileProgress(path) != m7100::NoError) {
    ShowMessage(g_TextsMessages.NoticesNotSaved, GetSystemErrorText(::GetLastError()));
    return false;
  }
  changed = true;
  return true;
}

bool Screen::EditFolderNotes(const CString& folder, int number, const CString& caption, bool& changed,
                             const CString& subtitle, FILETIME date) {
  // The item's folder holds a "notices" subfolder with one file per number; EditNotes creates the
  // subfolder only when there is a note to write.
  const std::wstring notesFolder = JoinPath(folder.GetString(), L"notices");
  const std::wstring file = MakeNoticesFilePath(notesFolder, static_cast<unsigned>(number));
  return EditNotes(folder, notesFolder.c_str(), file.c_str(), caption, changed, subtitle, date);
}

bool Screen::ShowNotices(const CString& file, const CString& caption) {
  if (file.IsEmpty()) {
    ShowOk(g_TextsMessages.NoticesNotOpened);
    return false;
  }
  // Saved safely: a kill leaves the old text under the name or in its ".backup".
  const std::wstring path = file.GetString();
  CString text;
  LoadSafeSavedText(path, text);
  MyDialogNotices dialog(text, g_TextsMenuProject.Notices, caption, true);
  if (dialog.DoModal() != 1) return true;
  const CString edited = dialog.GetText();
  if (edited.IsEmpty()) {
    // The backup first: a missing file with its backup beside it would bring the text back.
    DeleteFileProgress(path + kSafeSaveBackupSuffix);
    if (FileExists(path)) DeleteFileProgress(path);
    return true;
  }
  if (!SafeSaveUtf16Text(path, edited.str())) {
    // Fetched at once, before the calls that build the message can replace it.
    const DWORD code = ::GetLastError();
    ShowMessage(g_TextsMessages.NoticesNotSaved, CString(path) + L"\n" + PathFailureReason(path, code, true));
    return false;
  }
  return true;
}
