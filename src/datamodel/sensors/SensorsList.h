#pragma once
// The user's sensor list file, "sensors.json" in the sensors folder of the data folder.
// Writing throws utils::UtilsError (core/UtilsError.h) whose front text says that writing
// the sensors list failed; reading reports its failure without throwing.
//
// The file is saved safely (core/SafeSave.h): the new content is written beside it and
// the old file kept as ".backup" until the new one is in place. A file that does not
// load is kept as ".damaged" and its ".backup" loaded instead, so that a damaged file is
// never overwritten by the next save.

#include "core/text/TranslatedTexts.h"
#include "platform/base/CString.h"

class SensorList;
namespace utils {
class UtilsError;
}

inline constexpr wchar_t kSensorsListFileName[] = L"sensors.json";

// Empties the list and fills it from the folder's sensors file. A missing file (and no
// ".backup") leaves the list empty and is no error. A file that cannot be read (kept as
// ".damaged" when it does not parse, its ".backup" tried) throws nothing: the list stays
// empty, the failure is logged and false returned with the error's texts (the front one
// "Error while reading sensors list.", then the reason) in error when it is given.
bool ReadSensorsList(SensorList& list, const CString& sensorsFolder, utils::UtilsError* error = nullptr);
// Creates the folder when needed and saves the list into its sensors file.
void WriteSensorsList(const SensorList& list, const CString& sensorsFolder);

// The user texts of the two failures: keys and English defaults of their entries in the
// text catalogue's section "SensorDlg", and the texts in the loaded language.
enum SensorsListText : int { kTextErrReadingSensorsList, kTextErrWritingSensorsList, kSensorsListTextCount };
inline constexpr TranslatableText kSensorsListTexts[kSensorsListTextCount] = {
    {L"ErrReadingSensorsList", L"Error while reading sensors list."},
    {L"ErrWritingSensorsList", L"Error while writing sensors list."},
};
extern TranslatedTexts TranslatedSensorsListTexts;
