#pragma once
// Result codes of the file and project operations. Each code has a key and an English
// default text; the text catalogue binds them under its section "InterfaceError".

#include <cstddef>

#include "core/text/TranslatedTexts.h"
#include "platform/base/CString.h"

namespace m7100 {

enum Ret : int {
  NoError = 0,
  SystError = 1,
  Eof = 2,
  BadVersion = 3,
  BadVersionConvertable = 4,
  BadArg = 5,
  UnknownLevel = 6,
  UnknownDatacell = 7,
  UnknownSpecWindow = 8,
  ItemExists = 9,
  InvalidItem = 10,
  InvalidPath = 11,
  InvalidName = 12,
  Unknown = 13,
  DirNotCreated = 14,
  DirNotDeleted = 15,
  ParrentNotFound = 16,
  ParrentBadLevel = 17,
  FileNotSpecified = 18,
  ValidityError = 19,
  StructSizeError = 20,
  EmptyProject = 21,
  Conversion = 22,
  NoSpace = 23,
  Write = 24,
  Read = 25,
  FileDescriptor = 26,
  CompatibilityError = 27,
  InvalidArgument = 28,
  NoData = 29,
  CorruptedData = 30,
  ItemNotFound = 31,
  ItemBadLevel = 32,
  ProjectLocked = 33,
};

struct RetTextEntry {
  const wchar_t* key;
  const wchar_t* defaultText;
};

// One entry per code, in code order.
inline constexpr RetTextEntry kRetTexts[] = {
    {L"NoError", L"No Error"},
    {L"SystError", L"System Error"},
    {L"Eof", L"End of File"},
    {L"BadVersion", L"Bad Version"},
    {L"BadVersionConvertable", L"Old Version"},
    {L"BadArg", L"Bad Argument"},
    {L"UnknownLevel", L"Unknown Level"},
    {L"UnknownDatacell", L"Unknown Meas"},
    {L"UnknownSpecWindow", L"Unknown Spectrum Window"},
    {L"ItemExists", L"Item exists"},
    {L"InvalidItem", L"Invalid Item"},
    {L"InvalidPath", L"Invalid Path"},
    {L"InvalidName", L"Invalid Name"},
    {L"Unknown", L"Unknown Error"},
    {L"DirNotCreated", L"Directory not created"},
    {L"DirNotDeleted", L"Directory not deleted"},
    {L"ParrentNotFound", L"Parrent not found"},
    {L"ParrentBadLevel", L"Parrent has bad level"},
    {L"FileNotSpecified", L"File not specified"},
    {L"ValidityError", L"Validity error"},
    {L"StructSizeError", L"Damaged file (struct size error)"},
    {L"EmptyProject", L"Empty project"},
    {L"Conversion", L"Cannot convert"},
    {L"NoSpace", L"Not enough space"},
    {L"Write", L"Writing error"},
    {L"Read", L"Reading error"},
    {L"FileDescriptor", L"File could not be opened"},
    {L"CompatibilityError", L"Compatibility Error"},
    {L"InvalidArgument", L"Invalid Argument"},
    {L"NoData", L"No Data"},
    {L"CorruptedData", L"Corrupted Data"},
    {L"ItemNotFound", L"Item not found"},
    {L"ItemBadLevel", L"Item has bad level"},
    {L"ProjectLocked", L"The project is locked"},
};

inline constexpr std::size_t kRetCount = sizeof(kRetTexts) / sizeof(kRetTexts[0]);
static_assert(kRetCount == 34, "one text entry per result code");

// The texts of kRetTexts in the loaded language (linked by the text catalogue).
extern TranslatedTexts TranslatedRetTexts;

}  // namespace m7100

// English text of a code for log lines; "Unknown error" for a code outside the table.
const wchar_t* GetRetLogText(int code);
// The user's text of a code in the loaded language; the text of Unknown (13) for a code
// outside the table (negative codes included).
CString GetRetText(int code);
// The same text printed into a given one.
void GetRetTextTo(CString& out, int code);
