#pragma once
// The registry of the Windows platform, kept in one INI file ("registry.ini" of the work
// folder, named by SetRegistryFile): a key is a section named by its full path
// ("HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM"), a value a line of the section:
//   name=sz:text            REG_SZ
//   name=dword:0000000a     REG_DWORD (eight hexadecimal digits)
//   name=hex:01,ff          REG_BINARY
//   name=hex(7):41,00,...   any other type (its number in hexadecimal) with its raw bytes,
//                           e.g. a multi-string as UTF-16 little-endian
// The unnamed value is "@". Key and value names compare without regard to case. A key
// exists when its section, or a section below it, exists.
//
// Texts of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ values are handed out as Windows hands
// them out: UTF-16 little-endian with their zero units.
//
// Every write saves the file at once: the new content into name + ".tmp", synced, renamed
// over the name, the folder synced, so a crash leaves the old or the new file. A file that
// does not read as such a registry (a line that is neither a section, a comment ";", nor a
// value of a known form) is renamed name + ".damaged", logged, and the registry starts
// empty; nothing of it is lost.
//
// Keys that live only in memory (the hardware keys of devices, which the system builds
// at every start) are made with OpenVolatileRegKey; they read and write like the others
// and are never saved.
//
// The calls return their Win32 code (ERROR_FILE_NOT_FOUND for a missing key or value) and
// leave the last error alone, as the registry calls of Windows do.

#include <map>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Codes the common table has no name for.
inline constexpr LSTATUS ERROR_MORE_DATA = 234;

// Opens a key below a root or an open key. ERROR_FILE_NOT_FOUND when it does not exist,
// ERROR_INVALID_HANDLE for a handle that is no key. Options and access are not checked.
LSTATUS RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, PHKEY result);
// A predefined root is left open, as on Windows.
LSTATUS RegCloseKey(HKEY key);
// Type, data and size as Windows gives them: without a data buffer only the size (and
// type); a buffer smaller than the data gives ERROR_MORE_DATA with the size needed.
LSTATUS RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
// ERROR_INVALID_PARAMETER for a name that cannot stand on a line (with "=", a line break
// or a zero, or blanks at its ends, which the line would lose); a failed save gives the
// code of the failing file call and changes nothing. The value goes into the first
// section of the key, however the file spells its path (doubled or trailing "\"), which
// is the one its values are read from.
LSTATUS RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);

namespace pm {

struct RegValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// A REG_SZ value of the text (UTF-16 little-endian and its zero unit).
RegValue MakeRegText(const std::wstring& text);
// The text of a REG_SZ or REG_EXPAND_SZ value up to its first zero unit; false for
// another type.
bool RegValueText(const RegValue& value, std::wstring& text);

// The file the registry lives in; empty (the start) means no file: every key of the
// roots is missing and nothing is saved.
void SetRegistryFile(const std::wstring& path);
std::wstring GetRegistryFile();

// A key of these values that lives in memory until its handle is closed.
HKEY OpenVolatileRegKey(std::map<std::wstring, RegValue> values);

// The text of a value of a key below a root; false when the key or the value is missing
// or the value holds no text.
bool ReadRegistryText(HKEY root, const wchar_t* subKey, const wchar_t* valueName, std::wstring& text);
// Every value of a key below a root, by name in lower case; false when the key is missing.
bool ReadRegistryValues(HKEY root, const wchar_t* subKey, std::map<std::wstring, RegValue>& values);

}  // namespace pm
