/*
 * Builds default names for project items, the numbered and time-stamped paths of their files, and
 * sorts directory listings. Item names go into a caller's narrow buffer: FormatName writes the id
 * prefix, FormatMeasurementName adds a prefix for density and min/max types, and
 * MeasurementPattern supplies the rest from the definition. Paths are built from wide strings by
 * formatting a number into a pattern, cutting the name to a limit and joining it to the folder.
 * Append relies on a terminated buffer, so FormatName empties it before the first call.
 */
#include "files/ItemNames.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/fs/Paths.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/units/Unit.h"
#include "files/ProjectItem.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

namespace {

// Both limits count the characters of one name without its terminator; the folder in front is not
// included.
constexpr std::size_t kMaxNumberedName = 254;
constexpr std::size_t kMaxShortName = 29;

std::wstring Cut(std::wstring text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Appends text to a zero-terminated buffer, cut to fit with the terminator.
void Append(char* buffer, int size, const std::string& text) {
  if (size <= 0) return;
  // The search stops at the buffer's size, so a buffer without a terminator is not read past its
  // end.
  const std::size_t used = strnlen(buffer, static_cast<std::size_t>(size));
  if (used + 1 >= static_cast<std::size_t>(size)) {
    // A full buffer takes no more text, but its last byte is forced to be the terminator.
    buffer[size - 1] = '\0';
    return;
  }
  // One byte is kept for the terminator: a buffer of 10 holding "003_" has room for 5 more
  // characters.
  const std::size_t room = static_cast<std::size_t>(size) - 1 - used;
  const std::size_t count = std::min(room, text.size());
  std::memcpy(buffer + used, text.data(), count);
  buffer[used + count] = '\0';
}

// Channels are stored from 0 and shown from 1, so a stored 0 reads as channel 1. A null pointer
// gives 1 as well.
int Channel(const std::uint8_t* channel) { return channel ? *channel + 1 : 1; }
// Turning null into 0 here and in the next two helpers lets MeasurementPattern fetch its values
// before the switch, whether or not the type at hand has them.
double F(const float* value) { return value ? static_cast<double>(*value) : 0.0; }
double D(const double* value) { return value ? *value : 0.0; }
int I(const std::int32_t* value) { return value ? *value : 0; }

// The measurement part of a default name for one type; empty for types without one.
std::string MeasurementPattern(const MeasDef& def, MeasType type) {
  const int ch = Channel(def.GetChannelPtrConst());
  const int ch2 = Channel(def.GetSecondChannelPtrConst());
  const double low = F(def.GetLowFrequencyPtrConst());
  const double high = F(def.GetHighFrequencyPtrConst());
  const int samples = I(def.GetSampleCountPtrConst());
  const int lines = I(def.GetLinesPtrConst());
  const m7100::Unit* unitPtr = def.GetUnitConst();
  // Without a unit the text is empty, and a pattern ending in the unit then ends in an underscore,
  // as in "dc_ch:1_".
  const std::string unit = unitPtr ? unitPtr->ToString().str() : std::string();
  const std::uint8_t* trigger = def.GetTriggerControlPtrConst();
  const bool triggered = trigger && *trigger != 0;
  const double envLow = F(def.GetEnvelopeLowFrequencyPtrConst());
  const double envHigh = F(def.GetEnvelopeHighFrequencyPtrConst());
  const double fixed = D(def.GetFixedFrequencyPtrConst());
  const std::vector<std::uint32_t> sources = def.GetSourceIds();
  // Only the first source enters the name; 0 stands for an empty list.
  const int source = sources.empty() ? 0 : static_cast<int>(sources.front());
  // Picks the pattern with "R:" for a triggered measurement and the one with "NS:" otherwise. Both
  // must take the same arguments in the same order, since one argument list serves either.
  auto rns = [triggered](const char* r, const char* ns) { return triggered ? r : ns; };
  using pm::FormatA;
  switch (type) {
    case kMeasStat:
      return FormatA(rns("stat_ch:%d_B:%g-%g_R:%d_%s", "stat_ch:%d_B:%g-%g_NS:%d_%s"), ch, low, high, samples, unit);
    case kMeasTime:
      // Stored channel 0, a band from 10 to 1000, 4096 samples, no trigger and the unit text "g"
      // give "time_ch:1_B:10-1000_NS:4096_g".
      return FormatA(rns("time_ch:%d_B:%g-%g_R:%d_%s", "time_ch:%d_B:%g-%g_NS:%d_%s"), ch, low, high, samples, unit);
    case kMeasOrbit:
      return FormatA(rns("orbit_ch:%d;%d_B:%g_R:%d_%s", "orbit_ch:%d;%d_B:%g_NS:%d_%s"), ch, ch2, high, samples,
                     unit);
    case kMeasSpectrum: return FormatA("spec_ch:%d_B:%g-%g_L:%d_%s", ch, low, high, lines, unit);
    case kMeasSpectrum2: return FormatA("spec2_ch:%d;%d_B:%g-%g_L:%d_%s", ch, ch2, low, high, lines, unit);
    case kMeasSpeed: return FormatA("speed_ch:%d_%s", ch, unit);
    case kMeasKlox:
      return FormatA("klox_ch:%d_FS:%g_NS:%d_%s", ch, F(def.GetKloxSampleRatePtrConst()), samples, unit);
    case kMeasKlox2:
      return FormatA("klox2_ch:%d;%d_FS:%g_NS:%d_%s", ch, ch2, F(def.GetKloxSampleRatePtrConst()), samples, unit);
    case kMeasOrda: return FormatA("orda_ch:%d_%s", ch, unit);
    // A fixed frequency above 0 takes the place of the unit in the name.
    case kMeasAps: return fixed > 0 ? FormatA("aps_ch:%d_f:%g", ch, fixed) : FormatA("aps_ch:%d_%s", ch, unit);
    case kMeasFrf: return FormatA("fresp_ch:%d;%d_B:%g_L:%d", ch, ch2, high, lines);
    case kMeasEnvStat: return FormatA("estat_ch:%d_B:%g-%g_NS:%d_%s", ch, envLow, envHigh, samples, unit);
    case kMeasEnvSpectrum: return FormatA("espec_ch:%d_B:%g-%g_L:%d_%s", ch, envLow, envHigh, lines, unit);
    case kMeasEnvTime: return FormatA("etime_ch:%d_B:%g-%g_NS:%d_%s", ch, envLow, envHigh, samples, unit);
    case kMeasDc: return FormatA("dc_ch:%d_%s", ch, unit);
    case kMeasCenterLine: return FormatA("centerline_ch:%d;%d_%s", ch, ch2, unit);
    case kMeasSmax:
      return FormatA(rns("smax_ch:%d;%d_B:%g_R:%d_%s", "smax_ch:%d;%d_B:%g_NS:%d_%s"), ch, ch2, high, samples, unit);
    case kMeasBinary: return FormatA("binary_ch:%d", ch);
    case kMeasOctave: return FormatA("octave_1/%d_ch:%d_%s", def.GetOctaveBandsPerOctave(), ch, unit);
    case kMeasSoundLevel: return FormatA("L_1/%d_ch:%d_%s", def.GetLevelBandsPerOctave(), ch, unit);
    case kMeasEqSoundLevel: return FormatA("L_1/%d_ch:%d_%s", def.GetEqLevelBandsPerOctave(), ch, unit);
    case kMeasCepstrum: return FormatA("ceps_ch:%d_B:%g-%g_L:%d_%s", ch, low, high, lines, unit);
    case kMeasKovan: return FormatA("kovan_ch:%d", ch);
    case kMeasPhaseShift:
      // Without a fixed frequency the name says "f:speed" instead of printing 0.
      return fixed > 0 ? FormatA("phaseshift_ch:%d;%d_f:%g", ch, ch2, fixed)
                       : FormatA("phaseshift_ch:%d;%d_f:speed", ch, ch2);
    case kMeasRecord: return "record";
    case kMeasUltrasound: return "ultrasound";
    case kMeasFilteredOrbit: return FormatA("forbit_ch:%d,%d_%s", ch, ch2, unit);
    case kMeasOrderSpectrum: return FormatA("ordspec_ch:%d_%s", ch, unit);
    case kMeasComplexSmax:
      return FormatA(rns("complex_smax_ch:%d;%d_B:%g_R:%d_%s", "complex_smax_ch:%d;%d_B:%g_NS:%d_%s"), ch, ch2, high,
                     samples, unit);
    case kMeasSeverity1: return FormatA("severity1_src:%d", source);
    case kMeasLongTermAvg: return FormatA("long_term_avg_src:%d", source);
    case kMeasIsoMach: return FormatA("iso_mach_src:%d", source);
    case kMeasUnbalance: return FormatA("unbalance_src:%d", source);
    case kMeasLooseness: return FormatA("looseness_src:%d", source);
    case kMeasMisalignment: return FormatA("misalignment_src:%d", source);
    case kMeasOther: return FormatA("other_src:%d", source);
    case kMeasMedSpectrum: return FormatA("med_spec_src:%d", source);
    case kMeasBear: return FormatA("bear_src:%d", source);
    case kMeasSeverity2: return FormatA("severity2_src:%d", source);
    case kMeasSeverity3: return FormatA("severity3_src:%d", source);
    // An empty result adds nothing, so a numbered name of such a type is just its prefix, for
    // example "003_".
    default: return std::string();
  }
}

}  // namespace

void ProjectItem::FormatMeasurementName(char* buffer, int size, bool inner) const {
  const MeasDef& def = node.measurement.definition;
  // The outer call looks at the item's own type, the inner one at the effective type. Density and
  // min/max add their prefix and call again with inner set, which skips both of these branches, so
  // the recursion ends after one step.
  const MeasType type = inner ? def.GetEffectiveMeasType() : def.type;
  if (!inner && type == kMeasDensity) {
    // The values start at 0 so that the name has defined numbers even if a getter leaves them
    // unchanged.
    std::uint32_t interval = 0;
    std::uint32_t bands = 0;
    def.GetDensityInterval(interval);
    def.GetDensityBandsPerInterval(bands);
    Append(buffer, size,
           pm::FormatA("density_d:%usec_i:%u_bpi:%u_", def.GetDensityDuration(), interval, bands));
    FormatMeasurementName(buffer, size, true);
    return;
  }
  if (!inner && type == kMeasMinMax) {
    // The format is %u followed by the text "sec". A duration of 60 over a DC measurement on
    // channel 1 in mm gives "minmax_d:60sec_dc_ch:1_mm".
    Append(buffer, size, pm::FormatA("minmax_d:%usec_", def.GetDensityDuration()));
    FormatMeasurementName(buffer, size, true);
    return;
  }
  Append(buffer, size, MeasurementPattern(def, type));
}

// Returns the length of the measurement part only, without the number prefix. Id 7 with
// "007_dc_ch:1_mm" returns 10. The other node types return 0 although the root, machine and
// measuring place do fill the buffer.
int ProjectItem::FormatName(char* buffer, int size, bool withNumber) const {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  switch (node.nodeType) {
    // Three digits are a minimum width: id 7 becomes "007", id 1234 keeps its four digits.
    case kNodeRoot: Append(buffer, size, pm::FormatA("%03u_root", id)); return 0;
    case kNodeMachine: Append(buffer, size, pm::FormatA("%03u_machine", id)); return 0;
    case kNodeMeasPlace: Append(buffer, size, pm::FormatA("%03u_measplace", id)); return 0;
    case kNodeMeasurement: break;
    default: return 0;
  }
  if (withNumber) Append(buffer, size, pm::FormatA("%03u_", id));
  // Remembers where the measurement part begins, so the number prefix is neither walked nor
  // counted below.
  const int start = static_cast<int>(strnlen(buffer, static_cast<std::size_t>(size)));
  // Leaving out the number also leaves out the density or min/max prefix, because the flag is
  // passed on inverted as inner.
  FormatMeasurementName(buffer, size, !withNumber);
  // Code page 1252's micro and degree signs would make names that not every file
  // system and log takes.
  int walked = 0;
  for (int i = start; i < size && buffer[i] != '\0'; ++i, ++walked) {
    // The cast is needed where char is signed: the byte would otherwise be negative and never
    // equal 0xB5. One byte replaces one byte, so the length stays the same.
    if (static_cast<unsigned char>(buffer[i]) == 0xB5) buffer[i] = 'u';
    if (static_cast<unsigned char>(buffer[i]) == 0xB0) buffer[i] = 'o';
  }
  return walked;
}

std::wstring FormatNumberName(const wchar_t* pattern, unsigned number) {
  // A null pattern gives an empty name. The width in patterns such as "Records_%05d" is a minimum:
  // 5 becomes "Records_00005", while 123456 keeps its six digits.
  return Cut(pm::FormatW(pattern ? pattern : L"", number), kMaxShortName);
}

std::wstring MakeNumberedPath(const std::wstring& folder, const wchar_t* pattern, unsigned number) {
  // The name is cut before it is joined, so a long folder never shortens the number or extension
  // at its end.
  return JoinPath(folder, Cut(pm::FormatW(pattern ? pattern : L"", number), kMaxNumberedName));
}

// This and the next three functions put the name directly into the given folder; the MakeItem
// functions further down add the subfolder for the kind of file first.
std::wstring MakeDataFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(folder, L"Data_%05d.bin", id);
}
std::wstring MakeRecordsFolderPath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(folder, L"Records_%05d", id);
}
std::wstring MakeRefFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(folder, L"Ref_%05d.bin", id);
}
std::wstring MakeNoticesFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(folder, L"Notices_%05d.txt", id);
}

std::wstring MakeDataFolderPath(const std::wstring& folder) { return JoinPath(folder, L"data"); }
// MakeRecordFilePath spells this folder name out itself, as MakeImageFilePath does with "images",
// so a change here must be made there too.
std::wstring MakeRecordsFolderPathIn(const std::wstring& folder) { return JoinPath(folder, L"records"); }
std::wstring MakeImagesFolderPath(const std::wstring& folder) { return JoinPath(folder, L"images"); }
std::wstring MakeRefFolderPath(const std::wstring& folder) { return JoinPath(folder, L"ref"); }
std::wstring MakeNoticesFolderPath(const std::wstring& folder) { return JoinPath(folder, L"notices"); }
std::wstring MakeBordersFolderPath(const std::wstring& folder) { return JoinPath(folder, L"borders"); }

// Item 12 gives "Data_00012.bin" in the "data" subfolder of the folder passed in.
std::wstring MakeItemDataFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(MakeDataFolderPath(folder), L"Data_%05d.bin", id);
}
std::wstring MakeItemRecordsPath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(MakeRecordsFolderPathIn(folder), L"Records_%05d", id);
}
std::wstring MakeItemImagesPath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(MakeImagesFolderPath(folder), L"Images_%05d", id);
}
std::wstring MakeItemRefFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(MakeRefFolderPath(folder), L"Ref_%05d.bin", id);
}
std::wstring MakeItemNoticesFilePath(const std::wstring& folder, unsigned id) {
  return MakeNumberedPath(MakeNoticesFolderPath(folder), L"Notices_%05d.txt", id);
}

std::wstring MakeRecordFilePath(const std::wstring& folder, unsigned number, const FILETIME& time) {
  // The pieces are the "records" folder, the numbered folder and the time stamp as the file's
  // name, without an extension. The numbered folder must match the one from MakeItemRecordsPath.
  // It does despite the shorter limit, since "Records_" and the digits stay well below 29
  // characters.
  return JoinPath4(folder, L"records", FormatNumberName(L"Records_%05d", number), FormatTimeStampName(time));
}

std::wstring MakeImageFilePath(const std::wstring& folder, unsigned number, const FILETIME& time) {
  return JoinPath4(folder, L"images", FormatNumberName(L"Images_%05d", number), FormatTimeStampName(time));
}

// Here the folder is already the one that holds the numbered image folders, so no "images" level
// is added.
std::wstring MakeImageFilePathIn(const std::wstring& folder, unsigned number, const FILETIME& time) {
  return JoinPath3(folder, FormatNumberName(L"Images_%05d", number), FormatTimeStampName(time));
}

// The fields run from year to milliseconds with leading zeros, so for four-digit years sorting the
// names as text sorts them by time. The time is used as stored, without a shift to local time.
// Anything finer than a millisecond is dropped, so two times within the same millisecond share a
// name. The text has 23 characters and fits the limit of 29.
std::wstring FormatTimeStampName(const FILETIME& time) {
  SYSTEMTIME t{};
  FileTimeToSystemTime(&time, &t);
  return Cut(pm::FormatW(L"%04d_%02d_%02d_%02d_%02d_%02d_%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                         t.wSecond, t.wMilliseconds),
             kMaxShortName);
}

namespace {

// Comparing UTF-16 units gives the same order whether wchar_t has 16 or 32 bits; characters above
// U+FFFF would otherwise sort differently.
std::u16string Utf16Of(const wchar_t* name) { return pm::WideToUtf16(name); }

}  // namespace

// The order is by code unit, not by language or number: capitals come before small letters, and
// "Data_10" before "Data_9". Numbers padded to equal width therefore sort by value.
void SortFindDataByName(std::vector<WIN32_FIND_DATAW>& entries) {
  std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return Utf16Of(a.cFileName) < Utf16Of(b.cFileName);
  });
}

// The sort is stable, so entries with equal write times keep their earlier order; sorting by name
// first makes the name decide between them.
void SortFindDataByTime(std::vector<WIN32_FIND_DATAW>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
    return CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) < 0;
  });
}
