/*
 * Turns the program's numeric codes into texts: a type code, a module number, a status word or a
 * menu item goes in, and a translated or fixed text comes out. Types and menu items are looked up
 * by code in row tables through TableTextTo, modules by their position in an array, and a status
 * word by testing bit masks in order of rank. File names start from the type name and strip
 * characters from it before the number is added. Translated words come from the global text
 * catalogues. The functions keep no state of their own beyond constant tables and one empty text.
 */
#include "texts/MeasNames.h"

#include <iterator>

#include "datamodel/records/MeasStatus.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsDialogs.h"
#include "settings/texts/TextsMeasurement.h"
#include "settings/texts/TextsMenus.h"
#include "texts/DateTexts.h"
#include "texts/TextTable.h"

namespace {

// Read as a set of single characters up to the closing null, not as a text to search for.
constexpr wchar_t kFileNameForbidden[] = L"/\\|?*<>:\"";

// Codes 0, 5, 8 and 26 have no row, so they count as unknown. Rows are matched by code, not by
// position, which lets the numbering have gaps.
void TypeNameTo(CString& out, std::uint32_t type) {
  const TextsMeasDlg& m = g_TextsMeasDlg;
  static constexpr TextRow kRows[] = {
      {1, m.DataTypeWideband},        {2, m.DataTypeTime},          {3, m.DataTypeOrbit},
      {4, m.DataTypeSpec},            {6, m.DataTypeSpeed},         {7, m.DataTypeKlox},
      {9, m.DataTypeOrda},            {10, m.DataTypeAps},          {11, m.DataTypeFresp},
      {12, m.DataTypeDemodWideband},  {13, m.DataTypeDemodSpec},    {14, m.DataTypeDemodTime},
      {15, m.DataTypeDc},             {16, m.DataTypeCenterLine},   {17, m.DataTypeSmax},
      {18, m.DataTypeBinaryInput},    {19, m.DataTypeOctaveSpectrum}, {20, m.DataTypeSoundLevel},
      {21, m.DataTypeEqSoundLevel},   {22, m.DataTypeCepstrum},     {23, m.DataTypeKovan},
      {24, m.DataTypePhaseShift},     {25, m.DataTypeRecord},       {27, m.DataTypeUltrasound},
      {28, m.DataTypeFilteredOrbit},  {29, m.DataTypeOrderSpectrum}, {30, m.DataTypeIRCamera},
      {31, m.DataTypeImage},          {32, m.DataTypeMcsa},         {33, m.DataTypeComplexSmax},
      {34, m.DataTypeDensity},        {35, m.DataTypeMinMax},       {36, L"severity1"},
      {37, L"long term avg"},         {38, L"iso mach"},            {39, L"unbalance"},
      {40, L"looseness"},             {41, L"misalignment"},        {42, L"other"},
      {43, L"med spectrum"},          {44, L"bear"},                {45, L"severity2"},
      {46, L"severity3"}};
  TableTextTo(out, kRows, type);
}

// The type name without the characters in `removed`.
CString TypeNameWithout(std::uint32_t type, const wchar_t* removed) {
  CString name;
  TypeNameTo(name, type);
  for (const wchar_t* c = removed; *c; ++c) name.Remove(*c);
  return name;
}

// Points at texts that outlive the entry: a literal for the keyword and a catalogue text for the
// caption. A null caption means the module has none.
struct ModulEntry {
  const char* keyword;
  const CString* caption;
};

// The position in the array is the module number, so the order must match the ModulNumber
// enumeration; a new module goes to the same place in both. The keywords serve as keys, so their
// exact spelling and capitals matter.
ModulEntry ModulOf(int module) {
  const TextsModuls& m = g_TextsModuls;
  const ModulEntry kModuls[] = {
      {"mainscreen", &g_TextsMenu.MainScreen}, {"analyzer", &m.Analyzer},   {"route", &m.Route},
      {"runup", &m.Runup},                     {"balancer", &m.Balancer},   {"recorder", &m.Recorder},
      {"stethoscope", &m.Stethoscope},         {"gliss", &m.Gliss},         {"kovan", &m.KOVAN},
      {"octave", &m.Octave},                   {"calib", &m.Calibration},   {"bumptest", &m.BumpTest},
      {"zep", &m.Zep},                         {"tests", &m.Tests},         {"ultrasound", &m.Ultrasound},
      {"thermal camera", &m.IRCamera},         {"camera", &m.Camera},       {"galery", &m.Gallery},
      {"MCSA", &m.MCSA},                       {"advbalancer", &m.AdvBalancer}, {"waveform animation", nullptr}};
  // The keyword of an unknown number is an empty literal rather than null, because GetModulKeyword
  // builds a std::string from it, which must not be done from a null pointer.
  if (module < 0 || static_cast<std::size_t>(module) >= std::size(kModuls)) return {"", nullptr};
  return kModuls[module];
}

}  // namespace

// ---- Measurement types

void FormatMeasTypeName(CString& out, const std::uint32_t* type) {
  if (type) TypeNameTo(out, *type);
  else out = kMissingText;
}
CString FormatMeasTypeNameOf(const std::uint32_t* type) { return ReturnText(FormatMeasTypeName, type); }

// Only the type name is stripped of forbidden characters; the file stamp goes in as
// FormatFileStamp delivers it.
CString FormatExportFileName(std::uint32_t type, int number, const FILETIME& time) {
  CString out;
  out.Format(L"%s_%d_%s", TypeNameWithout(type, kFileNameForbidden), number, FormatFileStamp(time));
  return out;
}

CString FormatNumberedName(std::uint32_t type, int number) {
  CString removed = kFileNameForbidden;
  removed += L'.';
  CString out;
  // The number is padded to at least three digits but not cut: 7 gives "007" and 1234 gives
  // "1234".
  out.Format(L"%s_%03d", TypeNameWithout(type, removed), number);
  return out;
}

// ---- Modules

std::string GetModulKeyword(int module) { return ModulOf(module).keyword; }

CString GetModulKeywordText(int module) {
  const std::string keyword = GetModulKeyword(module);  // ASCII
  // Widening byte by byte is right only while the keywords are ASCII; any other character would
  // need a real conversion.
  return CString(std::wstring(keyword.begin(), keyword.end()));
}

const CString& GetModulCaption(int module) {
  // The function returns a reference, so the empty text has to be static to outlive the call.
  static const CString kNoCaption;
  const CString* caption = ModulOf(module).caption;
  return caption ? *caption : kNoCaption;
}

// ---- Status of a measured record

void FormatMeasStatus(CString& out, DWORD status) {
  if (status == 0) {
    out.Empty();
    return;
  }
  const TextsError& e = g_TextsError;
  // The row order is the ranking: with overload and low speed both set, only the overload text
  // appears. A new condition has to be placed by its importance. The rows hold references, so no
  // catalogue text is copied.
  const struct {
    DWORD bits;
    const CString& text;
  } kOrder[] = {{m7100::kStatusIcpErrorBits, e.Icp},
                {m7100::kStatusOverloadBits, e.Overload},
                {m7100::kStatusHighSpeed, e.HiSpeed},
                {m7100::kStatusLowSpeed, e.LoSpeed},
                {m7100::kStatusLineFrequencyError, e.LineFreqError},
                {m7100::kStatusUnstableLineFrequency, e.UnstableLineFreq},
                {m7100::kStatusUnstableAmplitude, e.UnstableAmplitude},
                {m7100::kStatusUnstablePhase, e.UnstablePhase},
                {m7100::kStatusUnstableSpeed, e.UnstableSpeed}};
  for (const auto& entry : kOrder) {
    // A mask may cover several bits; one of them being set is enough.
    if (status & entry.bits) {
      out = entry.text;
      return;
    }
  }
  out = kMissingText;
}
CString FormatMeasStatusOf(DWORD status) { return ReturnText(FormatMeasStatus, status); }

// ---- Global menu

CString GetMenuItemLabel(int item) {
  const TextsMenuGlobals& g = g_TextsMenuGlobals;
  const TextsModuls& m = g_TextsModuls;
  // Item 26 reads as power off on the instrument and as exit elsewhere, so its label depends on
  // the mode at the time of the call.
  const CString& exitText = GetInstrumentGlobals().IsInstrumentMode() ? g.PowerOff : g_TextsMenu.Exit;
  // Not static, unlike the type table, because the row of item 26 can change between calls.
  const TextRow rows[] = {
      {0, g_TextsShortcutsDlg.NotUsed}, {1, g.GlobalSettings},      {2, g.Touchscreen},
      {3, g.Keyboard},                  {4, g_TextsGlobalDlg.Language}, {5, g.Brightness},
      {6, g.Appearance},                {7, g.Profiles},            {8, g.UserNotices},
      {9, g.DateTime},                  {10, g.Shortcuts},          {11, g_TextsSignalSource.SignalSource},
      {12, g.TriggerSettings},          {13, m.Runup},              {14, g.SpecSettings},
      {15, L"Speed Check"},             {16, g_TextsMenu.Sensors},  {17, m.Camera},
      {18, m.IRCamera},                 {19, m.Gallery},            {20, L"Remote Control"},
      {21, g_TextsMenu.Update},         {22, g.Help},               {23, g.Screenshot},
      {24, g.About},                    {25, L"EXT USB IF SETUP"},  {26, exitText},
      {27, g.ExportAll},                {28, g.Calculator},         {29, g_TextsButtons.LogOff},
      {30, m.Stethoscope}};
  CString label;
  TableTextTo(label, rows, item);
  return label;
}

CString GetMenuItemLabelOneLine(int item) {
  CString label = GetMenuItemLabel(item);
  // Works on the returned copy, so the catalogue text keeps its line breaks.
  label.Replace(L'\n', L' ');
  return label;
}
