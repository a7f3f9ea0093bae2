#pragma once
// The layouts of older route projects and how they map onto the current records: the
// 1024-byte item records of the old "script" (a measuring place or a measurement record
// in their node part) and the 131-byte record headers of the old data files. Every
// conversion starts from the current defaults and overwrites only the fields the old
// layout holds. All old layouts are little-endian and packed.

#include <cstdint>

#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/WindowSetting.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/units/Unit.h"
#include "files/MeasPlaceSetup.h"
#include "files/ProjectItem.h"

inline constexpr std::uint32_t kOldItemSize = 1024;
// Where an old item's node part (the old measuring place or measurement record) begins.
inline constexpr std::uint32_t kOldNodePartOffset = 74;
inline constexpr std::uint32_t kOldNodePartSize = 350;
inline constexpr std::uint32_t kOldMeasRecordSize = 179;
inline constexpr std::uint32_t kOldRecordHeaderSize = 131;

// The old node type of an old item record (kOldItemSize bytes).
std::uint32_t OldItemNodeType(const unsigned char* oldItem);
std::uint32_t OldItemId(const unsigned char* oldItem);

// kOldItemSize bytes into a default item: identity, name, words, node type, then the
// node data by type. False for a measurement whose definition cannot be converted and
// for an unknown node type.
bool ConvertOldItem(const unsigned char* oldItem, ProjectItem& item);
// kOldNodePartSize bytes of an old measuring place: sensors, tacho trigger level and the
// trigger and run-up options; the rest keeps its defaults.
bool ConvertOldMeasPlace(const unsigned char* nodePart, MeasPlaceSetup& setup);
// kOldMeasRecordSize bytes of an old measurement record. False, leaving the default
// definition with the source set, for types 5, 8 and codes outside 1 to 16.
bool ConvertOldMeasDef(const unsigned char* record, MeasDef& def);
// 2 True 0-P, 3 True P-P, 5 Crest, 6 Kurtosis; any other code RMS.
std::uint32_t MapOldDetection(std::uint32_t oldCode);
// 1 rectangular; 2 transient and 3 exponential with shift and length 0; anything else
// the default Hanning window.
m7100::WindowSetting MapOldWindow(std::uint32_t oldCode);
// The unit of that id and prefix with the user name (at most 19 bytes) and code page 0.
m7100::Unit ConvertOldUnit(std::uint32_t id, std::uint32_t prefix, const unsigned char* userName20);
// kOldRecordHeaderSize bytes into a zeroed header: bytes 0-24, 41-52 and 61-64 as they
// are, and the old byte 24 as the 32-bit average count at 87. The caller sets the value
// count and the payload size.
MeasHeader CopyOldRecordHeader(const unsigned char* oldHeader);
