#pragma once
// The names by which the program calls things: the translated name of each measurement
// type and the file names made from it, the keyword and launcher caption of each module,
// the text of a measured record's status word and the labels of the global menu. "???"
// stands for an unknown code or a null pointer.

#include <cstdint>
#include <string>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

// The module numbers of the module opener.
enum ModulNumber : int {
  ModulMainScreen = 0,
  ModulAnalyzer = 1,
  ModulRoute = 2,
  ModulRunup = 3,
  ModulBalancer = 4,
  ModulRecorder = 5,
  ModulStethoscope = 6,
  ModulGliss = 7,
  ModulKovan = 8,
  ModulOctave = 9,
  ModulCalibration = 10,
  ModulBumpTest = 11,
  ModulZep = 12,
  ModulTests = 13,
  ModulUltrasound = 14,
  ModulThermalCamera = 15,
  ModulCamera = 16,
  ModulGallery = 17,
  ModulMcsa = 18,
  ModulAdvBalancer = 19,
  ModulWaveformAnimation = 20,
};

// ---- Measurement types

// The translated name of a type code; the evaluations 36 to 46 have fixed names.
void FormatMeasTypeName(CString& out, const std::uint32_t* type);
CString FormatMeasTypeNameOf(const std::uint32_t* type);
// "name_number_stamp": the type name without the characters file names cannot hold, the
// number and the file stamp of the time.
CString FormatExportFileName(std::uint32_t type, int number, const FILETIME& time);
// "name_007": the type name without those characters and without points.
CString FormatNumberedName(std::uint32_t type, int number);

// ---- Modules

// The fixed keyword of a module number (the key of the launcher's and the instrument's
// module lists); empty for an unknown number.
std::string GetModulKeyword(int module);
CString GetModulKeywordText(int module);
// The catalogue's caption of a module; an empty text for an unknown number and for the
// waveform animation, which has none.
const CString& GetModulCaption(int module);

// ---- Status of a measured record

// Empty for 0; else the first condition of the word in the order ICP error, overload,
// high speed, low speed, line frequency error, unstable line frequency, unstable
// amplitude, unstable phase, unstable speed; "???" when none of them is set.
void FormatMeasStatus(CString& out, DWORD status);
CString FormatMeasStatusOf(DWORD status);

// ---- Global menu

// The translated label of a global menu or shortcut entry; "???" for an unknown item.
CString GetMenuItemLabel(int item);
// The same with every line feed replaced by a blank.
CString GetMenuItemLabelOneLine(int item);
