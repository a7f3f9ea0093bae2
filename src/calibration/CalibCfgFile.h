#pragma once
// The file "calib.cfg": the link's port and the calibration configuration in four
// sections ("[connection]", "[device]", "[output]" with the expected value and its
// limits, "[kt9]" with the presentation), each read and written with an empty key prefix.

#include <string>

#include "calibration/KpConfig.h"

// Fills the parts whose sections the file holds; a missing file or section leaves what
// the records hold. A file that cannot be read, or an empty one, is set aside as damaged
// and the backup of the last save is read instead. False when nothing could be read (the
// records are untouched then).
bool ReadCalibCfg(const std::wstring& path, KpConfig& config, KpPort& port);
// Saves the file safely: the old file stays when the save fails.
bool WriteCalibCfg(const std::wstring& path, const KpConfig& config, const KpPort& port);
