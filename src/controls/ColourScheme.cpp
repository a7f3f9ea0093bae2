/*
 * Converts a colour scheme to and from an INI file and supplies the two built-in schemes. The
 * table kKeys ties each section and key to a slot number, and SlotColour turns that number into a
 * reference into one of the scheme's two arrays, so reading and writing walk the same table.
 * Reading replaces only the colours it can parse, so the caller should fill the scheme first, for
 * example with BuiltInColourScheme; in a fresh ColourScheme the colours without a usable key stay
 * 0, which is black.
 */
#include "controls/ColourScheme.h"

#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "platform/base/IniFile.h"
#include "settings/IniValues.h"

namespace {

// Slot of a file key: theme colour word (6 to 41), or -1 - set for a colour set.
struct SchemeKey {
  const wchar_t* section;
  const wchar_t* key;
  int slot;
};

// Set 0 becomes -1 and set 5 becomes -6, so a set never collides with a theme colour, whose
// numbers begin at 6. The same formula turns the slot back into the set: -1 - (-6) = 5.
constexpr int SetSlot(int set) { return -1 - set; }

// In the order the file is written.
constexpr SchemeKey kKeys[] = {
    {L"Graph", L"signal1", SetSlot(2)},
    {L"Graph", L"signal2", SetSlot(3)},
    {L"Graph", L"signal3", SetSlot(4)},
    {L"Graph", L"signal4", SetSlot(5)},
    {L"Graph", L"signal general", SetSlot(0)},
    {L"Graph", L"background", 6},
    {L"Graph", L"text not selected", 7},
    {L"Graph", L"text selected", 8},
    {L"Graph", L"text error", 9},
    {L"Graph", L"text warning", 10},
    {L"Graph", L"graph selected", 11},
    {L"Graph", L"graph not selected", 12},
    {L"Graph", L"cursor", 13},
    {L"Graph", L"cursor mirrored", 14},
    {L"Graph", L"axes", 15},
    {L"Graph", L"grid", 16},
    {L"Graph", L"trigger", 17},
    {L"Graph", L"tacho", 18},
    {L"Graph", L"fault freqs", 19},
    {L"Graph", L"reference", 20},
    {L"Graph", L"orbit arrow", 21},
    {L"Graph", L"undefined value", 22},
    {L"Graph", L"cascade selected", 23},
    {L"Graph", L"cascade cursor", 24},
    {L"Graph", L"semaphore notice", 26},
    {L"Graph", L"cascade cursor pen", 25},
    {L"Graph", L"cascade1", 27},
    {L"Graph", L"cascade2", 28},
    {L"Graph", L"cascade3", 29},
    {L"Graph", L"cascade4", 30},
    {L"Graph", L"cascade5", 31},
    {L"Graph", L"cascade6", 32},
    {L"Graph", L"cascade7", 33},
    {L"ZEP", L"vertices", 34},
    {L"ZEP", L"selected vertices", 35},
    {L"ZEP", L"suggested vertices", 36},
    {L"ZEP", L"edges", 37},
    {L"ZEP", L"dirs", 38},
    {L"ZEP", L"measured dirs", 39},
    {L"ZEP", L"selected dirs", 40},
    {L"ZEP", L"axes", 41},
};

// Returns a reference, so the reader can assign through it and the writer can read from it. Slot
// -3 gives setColours[2], slot 6 gives graphColours[0] and slot 41 gives graphColours[35]. The
// index is not checked: a slot must lie in -6 to -1 or in 6 to 41.
COLORREF& SlotColour(ColourScheme& scheme, int slot) {
  if (slot < 0) return scheme.setColours[static_cast<std::size_t>(-1 - slot)];
  return scheme.graphColours[static_cast<std::size_t>(slot - ColourScheme::kFirstWord)];
}

// Theme colours 6 to 41 of the two built-in schemes.
constexpr COLORREF kGraphColours[2][ColourScheme::kGraphCount] = {
    {RGB(0, 0, 0), RGB(120, 120, 120), RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 0),
     RGB(120, 120, 120), RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 255, 255), RGB(80, 80, 80),
     RGB(255, 255, 0), RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 0, 0),
     RGB(255, 0, 0), RGB(0, 255, 0), RGB(192, 192, 192), RGB(0, 0, 0), RGB(255, 120, 50), RGB(255, 255, 0),
     RGB(0, 255, 0), RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255), RGB(255, 255, 190), RGB(255, 255, 255),
     RGB(255, 0, 0), RGB(210, 210, 0), RGB(255, 255, 255), RGB(0, 150, 255), RGB(0, 190, 0), RGB(255, 0, 0),
     RGB(148, 148, 148)},
    {RGB(255, 255, 255), RGB(190, 190, 190), RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 0),
     RGB(190, 190, 190), RGB(0, 0, 0), RGB(255, 0, 255), RGB(0, 0, 0), RGB(220, 220, 220), RGB(255, 255, 0),
     RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 128, 0), RGB(255, 0, 0), RGB(255, 0, 0),
     RGB(0, 255, 0), RGB(80, 80, 80), RGB(0, 0, 0), RGB(155, 0, 0), RGB(155, 155, 0), RGB(0, 155, 155),
     RGB(0, 155, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 0, 155), RGB(0, 0, 0), RGB(255, 0, 0),
     RGB(128, 128, 150), RGB(50, 50, 50), RGB(50, 50, 200), RGB(0, 170, 0), RGB(255, 0, 0), RGB(100, 100, 100)},
};

// The rows follow the order of kGraphColours, and the columns are the set numbers. Column 1 is the
// light general colour, which has no key in kKeys.
constexpr COLORREF kSetColours[2][ColourScheme::kSetCount] = {
    {RGB(0, 255, 0), RGB(144, 238, 144), RGB(0, 170, 255), RGB(255, 0, 0), RGB(170, 255, 255), RGB(255, 0, 255)},
    {RGB(90, 190, 90), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 128, 128), RGB(255, 0, 255)},
};

}  // namespace

ColourScheme BuiltInColourScheme(int number) {
  // Only 1 picks the second row; every other number, negative ones too, picks row 0, which keeps
  // the index inside the tables.
  const int n = number == 1 ? 1 : 0;
  ColourScheme scheme;
  for (int i = 0; i < ColourScheme::kGraphCount; ++i) scheme.graphColours[static_cast<std::size_t>(i)] = kGraphColours[n][i];
  for (int i = 0; i < ColourScheme::kSetCount; ++i) scheme.setColours[static_cast<std::size_t>(i)] = kSetColours[n][i];
  return scheme;
}

bool ReadColourSchemeFile(const std::wstring& path, ColourScheme& scheme) {
  pm::IniFile file;
  // Both checks come before the first assignment, so a false result leaves the scheme as it was.
  // Past this point a bad key no longer fails the call.
  if (!IsFile(path) || !file.Load(path)) return false;
  for (const SchemeKey& k : kKeys) {
    COLORREF& colour = SlotColour(scheme, k.slot);
    // The colour is parsed straight into the scheme through the reference. When the text is
    // refused, the step below is skipped too, so the light general colour also keeps its value.
    if (!ParseRgbText(file.Read(k.section, k.key, L"").c_str(), colour)) continue;
    // Set 1 has no key of its own and follows the general colour, so a file with "signal general"
    // gives both sets one colour, although they differ in the built-in schemes.
    if (k.slot == SetSlot(0)) scheme.setColours[1] = colour;
  }
  return true;
}

bool WriteColourSchemeFile(const std::wstring& path, const ColourScheme& scheme) {
  // All keys go into the file in one save; other keys of an existing file stay.
  pm::IniFile file;
  // The existing content is loaded first so that its other keys survive. A file that exists but
  // cannot be loaded ends the call, because saving would then replace it with the colours alone.
  if (FileExists(path) && !file.Load(path)) return false;
  // SlotColour takes a scheme it may change, so the loop reads from a copy and the parameter can
  // stay const.
  ColourScheme copy = scheme;
  for (const SchemeKey& k : kKeys) {
    // A refused value returns before the save below, so the file on disk keeps its old content.
    if (!file.Write(k.section, k.key, FormatRgbText(SlotColour(copy, k.slot)).str())) return false;
  }
  return SafeSaveFile(path, file.ToBytes());
}
