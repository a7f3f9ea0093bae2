#pragma once
// The on-line measurement script of an unattended on-line unit: the unit's own script
// "script.m52" and the on-line system's "script.ornat" from the data folder, the second
// merged into the first. A successful load prepares one measurement-place setup per
// board the instrument has (the script's channel set-up with the instrument's bearings)
// and disables every measurement and condition whose inputs the script marks not ready.
//
// The map of measurement ids names the measurements that came from the on-line system's
// script; it is shared, so an engine opened with it keeps it after the reader is cleared.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "files/MeasPlaceSetup.h"
#include "platform/base/CString.h"
#include "projects/OrnatScript.h"

class Instrument;
class MeasDef;

class OnlineScriptReader {
 public:
  using IdMap = std::map<std::uint32_t, CString>;

  static constexpr wchar_t kOrnatScriptName[] = L"script.ornat";

  // Reads the program's instrument and data folder.
  OnlineScriptReader();
  // Reads the given instrument and data folder.
  OnlineScriptReader(Instrument& instrument, std::wstring dataFolder);

  // With errors given, the failure's text is appended to it. With apply the board setups
  // go to the instrument and "scriptEx.cfg" of the data folder is merged into the settings.
  bool load(std::vector<CString>* errors, bool apply);
  // Hands every board setup to the instrument; their number.
  int applyToInstrument();
  void clear();
  // False when an input of the definition lies on a board of the script whose ready flag
  // of that input is not 1. Inputs on boards the script does not list count as ready.
  bool channelsReady(const MeasDef& definition) const;

  bool isLoaded() const { return loaded_; }
  const OrnatScript& getScript() const { return script_; }
  const CString& getSourceName() const { return sourceName_; }
  std::shared_ptr<IdMap> getMeasurementIds() const { return measurementIds_; }
  const std::vector<MeasPlaceSetup>& getBoardSetups() const { return boardSetups_; }

 private:
  int readOwnScript();
  int readOrnatScript(int code);
  void buildBoardSetups();
  void disableNotReady();
  // The ready flag of an input: board records beyond the script count as ready.
  bool inputReady(unsigned board, int flag) const;

  Instrument* instrument_;
  std::wstring dataFolder_;
  bool loaded_ = false;
  OrnatScript script_;
  CString sourceName_;
  std::shared_ptr<IdMap> measurementIds_;
  std::vector<MeasPlaceSetup> boardSetups_;
};
