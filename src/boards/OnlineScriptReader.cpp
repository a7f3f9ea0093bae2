/*
 * Turns up to two script files into one script, then derives from it what the instrument's boards
 * need. In load, the two read steps pass a return code along, so that either file alone can be
 * enough; after that come the board setups, the optional hand-over to the instrument and the
 * settings, and last the disabling of measurements whose inputs are not ready. A failed load
 * leaves the reader as empty as clear does. The readiness check works on the script's own flags
 * per board, not on the instrument.
 */
#include "boards/OnlineScriptReader.h"

#include <algorithm>

#include "boards/Instrument.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "settings/SettingsStore.h"

namespace {

// Offsets into a board's ready flags: 0 to 3 for the AC inputs, 4 to 7 for the DC inputs, 8 for
// the tacho.
constexpr int kAcFlags = 0;
constexpr int kDcFlags = 4;
constexpr int kTachoFlag = 8;
constexpr int kInputsPerBoard = 4;

// What a board setup of the script takes from the run-up block before the instrument gets it.
constexpr std::uint32_t kRunUpMode = 3;
constexpr float kRunUpTime = 1.0f;

}  // namespace

OnlineScriptReader::OnlineScriptReader() : OnlineScriptReader(GetInstrument(), AppPaths::Get().DataDir) {}

OnlineScriptReader::OnlineScriptReader(Instrument& instrument, std::wstring dataFolder)
    : instrument_(&instrument), dataFolder_(std::move(dataFolder)) {}

bool OnlineScriptReader::load(std::vector<CString>* errors, bool apply) {
  loaded_ = false;
  script_.Clear();
  measurementIds_.reset();
  sourceName_ = CString();  // a reload without the on-line system's script names none
  int code = readOwnScript();
  // A missing own script is not yet a failure, as the second file may replace it. Any other error,
  // such as a file that exists but does not load, ends the load without looking at the second
  // file.
  if (code == m7100::NoError || code == m7100::FileDescriptor) code = readOrnatScript(code);
  if (code != m7100::NoError) {
    const CString text = GetRetText(code);
    if (errors) errors->push_back(text);
    MainLog.WriteLog(0, L"Cannot load script %s\\%s (%s).", dataFolder_, kOrnatScriptFileName, text);
    clear();
    return false;
  }
  buildBoardSetups();
  if (apply) {
    applyToInstrument();
    GetSettingsStore().MergeFile(CString(JoinPath(dataFolder_, L"scriptEx.cfg").c_str()), false);
  }
  disableNotReady();
  MainLog.WriteLog(0, L"Script loaded succesfully (%d meases).", script_.itemCount);
  loaded_ = true;
  return true;
}

int OnlineScriptReader::readOwnScript() {
  const std::wstring path = JoinPath(dataFolder_, kOrnatScriptFileName);
  if (!FileExists(path)) return m7100::FileDescriptor;
  return script_.Load(path);
}

// Returns the code it was given when the file is missing or unreadable, so a good own script still
// counts as loaded and a missing one still fails. Only a successful read turns the result into
// NoError.
int OnlineScriptReader::readOrnatScript(int code) {
  const std::wstring path = JoinPath(dataFolder_, kOrnatScriptName);
  if (!FileExists(path)) {
    MainLog.WriteLog(0, L"Ornat: %s not found.", path);
    return code;
  }
  MainLog.WriteLog(0, L"Ornat: reading %s.", path);
  OrnatScript ornat;
  const int read = ornat.Load(path);
  if (read != m7100::NoError) {
    MainLog.WriteLog(0, L"Ornat: err while reading script - %s", GetRetText(read));
    return code;
  }
  sourceName_ = CString(ornat.name.c_str());
  // A new map for each load, so that a holder of the previous one does not see its contents
  // change.
  measurementIds_ = std::make_shared<IdMap>();
  for (const OrnatItemEntry& entry : ornat.items) measurementIds_->emplace(entry.item.id, sourceName_);
  MainLog.WriteLog(0, L"Ornat: succesfully read (%d meases)", ornat.itemCount);
  script_.MergeFrom(ornat);
  return m7100::NoError;
}

void OnlineScriptReader::buildBoardSetups() {
  boardSetups_.clear();
  // Only boards known to both sides get a setup: 4 script points on an instrument with 2 boards
  // give 2. The inner max stops a negative board count from becoming a huge unsigned number.
  const std::size_t boards =
      std::min(script_.points.size(), static_cast<std::size_t>(std::max(instrument_->GetBoardCount(), 0)));
  for (std::size_t i = 0; i < boards; ++i) {
    MeasPlaceSetup setup(script_.points[i].setup);
    setup.options.runUpMode = kRunUpMode;
    setup.options.runUpTime = kRunUpTime;
    // The bearings are the machine's, kept on the instrument; the script does not know them.
    if (const MeasPlaceSetup* current = instrument_->GetMeasSettings(static_cast<int>(i))) {
      std::copy(std::begin(current->bearings), std::end(current->bearings), std::begin(setup.bearings));
    }
    boardSetups_.push_back(std::move(setup));
  }
}

int OnlineScriptReader::applyToInstrument() {
  for (std::size_t i = 0; i < boardSetups_.size(); ++i) {
    instrument_->SetMeasSettings(static_cast<int>(i), boardSetups_[i]);
  }
  return static_cast<int>(boardSetups_.size());
}

// Only ever clears the valid flag, so a measurement the script itself holds as invalid stays so.
// The entries remain in the script and in its counts.
void OnlineScriptReader::disableNotReady() {
  for (ScriptPoint& point : script_.scriptPoints) {
    if (!channelsReady(point.item.node.measurement.definition)) point.item.node.measurement.valid = 0;
  }
  for (OrnatItemEntry& entry : script_.items) {
    if (!channelsReady(entry.item.node.measurement.definition)) entry.item.node.measurement.valid = 0;
  }
}

void OnlineScriptReader::clear() {
  loaded_ = false;
  script_.Clear();
  measurementIds_.reset();
  sourceName_ = CString();
  boardSetups_.clear();
}

bool OnlineScriptReader::inputReady(unsigned board, int flag) const {
  if (board >= script_.points.size()) return true;
  return script_.points[board].masks[flag] == 1;
}

// Both channels are judged by the definition's one signal kind, and a null channel is skipped. AC
// and DC channels are numbered across boards, four to each: DC channel 6 is board 1, input 2, flag
// 6. For speed the channel number is the board number itself. A definition of another kind counts
// as ready.
bool OnlineScriptReader::channelsReady(const MeasDef& definition) const {
  for (const std::uint8_t* channel : {definition.GetChannelPtrConst(), definition.GetSecondChannelPtrConst()}) {
    if (!channel) continue;
    const unsigned c = *channel;
    if (definition.IsAcSignal()) {
      if (!inputReady(c / kInputsPerBoard, kAcFlags + static_cast<int>(c % kInputsPerBoard))) return false;
    } else if (definition.IsDc()) {
      if (!inputReady(c / kInputsPerBoard, kDcFlags + static_cast<int>(c % kInputsPerBoard))) return false;
    } else if (definition.IsSpeed()) {
      if (!inputReady(c, kTachoFlag)) return false;
    }
  }
  return true;
}
