#pragma once
// The headers of recordings kept in one file before recordings became folders: version 2,
// 3 or 4 and a fixed-size header, then the board data. The record converter reads the
// old header and builds the current RecorderHeader with these functions.

#include <cstddef>
#include <cstdint>

#include "datamodel/sensors/Sensors.h"
#include "projects/RecorderHeader.h"

// Header bytes the converter reads for each version (counted from the file's first byte,
// the version word included); version 2's board data start at byte 183.
inline constexpr std::size_t kOldRecHeaderBytesA = 262;   // version 2
inline constexpr std::size_t kOldRecHeaderBytesB = 1024;  // version 3
inline constexpr std::size_t kOldRecHeaderBytesC = 2048;  // version 4
inline constexpr std::size_t kOldAcChannelBytes = 21;

// Each fills the header from the default one; false, with the header untouched, when
// fewer bytes than the version's header are given.
bool ConvertOldRecHeaderA(const unsigned char* bytes, std::size_t count, RecorderHeader& header);
bool ConvertOldRecHeaderB(const unsigned char* bytes, std::size_t count, RecorderHeader& header);
bool ConvertOldRecHeaderC(const unsigned char* bytes, std::size_t count, RecorderHeader& header);

// An old 21-byte channel block and the channel's angle word: leading word, ICP flag,
// sensitivity, unit id and prefix, and the angle as the mounting position.
AcSensor ConvertOldAcChannel(const unsigned char* block, std::uint32_t angleWord);
// The old tacho value as the trigger level of a default tacho sensor.
TachoSensor ConvertOldTacho(double level);
