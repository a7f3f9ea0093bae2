/*
 * Loads and saves a sensor list as a JSON file in a given folder. On reading, a callback parses
 * the candidate file into a shared root and records the first failure; a failed load is thrown as
 * a UtilsError, which ReadSensorsList catches and turns into a wrapped error and a false result.
 * On writing, the folder is created first, then the list is serialized and saved, and errors leave
 * as exceptions.
 */
#include "datamodel/sensors/SensorsList.h"

#include <string>
#include <utility>

#include <json/json.h>

#include "core/fs/FileHelpers.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/fs/UtilsError.h"
#include "core/io/JsonLayer.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "datamodel/sensors/SensorList.h"
#include "platform/base/LastError.h"

TranslatedTexts TranslatedSensorsListTexts(kSensorsListTextCount);

namespace {

CString UserText(SensorsListText id) { return TranslatedSensorsListTexts.Get(id, kSensorsListTexts[id].defaultText); }
CString TextErrReadingSensorsList() { return UserText(kTextErrReadingSensorsList); }
CString TextErrWritingSensorsList() { return UserText(kTextErrWritingSensorsList); }

std::wstring SensorsFilePath(const CString& sensorsFolder) { return JoinPath(sensorsFolder.str(), kSensorsListFileName); }

// The first failure of a load: the file's own failure rather than its backup's.
struct LoadFailure {
  m7100::Ret code = m7100::NoError;
  std::string parserMessage;
  DWORD lastError = 0;
};

[[noreturn]] void ThrowLoadFailure(const LoadFailure& failure) {
  if (failure.code == m7100::CompatibilityError) {
    CString message = Utf8ToText(failure.parserMessage.c_str());
    message.TrimRight();
    throw utils::UtilsError(message, message);
  }
  // The error of a read or open failure takes the system's text of the failed call.
  SetLastError(failure.lastError);
  // Throws for an error code. The line after it serves a code still at NoError, as when
  // SafeLoadFile fails without the loader recording a failure, and keeps the noreturn promise.
  utils::ThrowIfError(failure.code);
  throw utils::UtilsError(GetRetText(m7100::Unknown), GetRetLogText(m7100::Unknown));
}

void LoadSensorsFile(SensorList& list, const std::wstring& path) {
  Json::Value root;
  LoadFailure failure;
  const auto loader = [&](const std::wstring& file) {
    Json::Value value;
    std::string errors;
    const m7100::Ret code = JsonLoadFile(file.c_str(), value, errors, true);
    if (code == m7100::NoError) {
      root = std::move(value);
      return true;
    }
    // The loader may run again for the backup, so a later failure must not replace the first. The
    // system error is taken here because later calls can overwrite it.
    if (failure.code == m7100::NoError) failure = LoadFailure{code, errors, ::GetLastError()};
    return false;
  };
  // Without a loaded file root is still a null value, and LoadJson receives it as such.
  if (SafeLoadFile(path, loader) == SafeLoadResult::Failed) ThrowLoadFailure(failure);
  list.LoadJson(root);
}

}  // namespace

bool ReadSensorsList(SensorList& list, const CString& sensorsFolder, utils::UtilsError* error) {
  list.clear();
  try {
    LoadSensorsFile(list, SensorsFilePath(sensorsFolder));
    return true;
  } catch (const utils::UtilsError& e) {
    // A damaged list must not stop whoever reads it (a start, a setter): the defaults
    // stand, and the caller gets the whole reason to show.
    list.clear();
    const utils::UtilsError wrapped =
        utils::UtilsError::Wrap(TextErrReadingSensorsList(), L"Error while reading sensors list", e);
    if (error) *error = wrapped;
    return false;
  }
}

void WriteSensorsList(const SensorList& list, const CString& sensorsFolder) {
  try {
    CreateDirThrowing(sensorsFolder);
    Json::Value root(Json::objectValue);
    list.SaveJson(root);
    utils::ThrowIfError(JsonSafeSaveFile(SensorsFilePath(sensorsFolder).c_str(), root));
  } catch (const utils::UtilsErrorUserAbort& e) {
    // Caught ahead of the general handler so that an abort leaves without the writing error's
    // text.
    throw e;
  } catch (const utils::UtilsError& e) {
    throw utils::UtilsError::Wrap(TextErrWritingSensorsList(), L"Error while writing sensors list", e);
  }
}
