/*
 * Checks the Windows registry calls as they work on an INI-like text file. A test writes
 * registry.ini into a temporary folder, opens keys, and compares types, bytes and error codes, or
 * the file's own bytes after a write. Reads mostly go through Query, which compares against bytes
 * built by Utf16. The fixture names the registry file and catches log lines; both settings are
 * global, so teardown has to undo them before the fixture goes.
 */
#include "platform/base/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/WinFile.h"

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

constexpr wchar_t kSerialKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
    // The lambda holds this, so the sink must not outlive the fixture; the one it replaces is kept
    // for TearDown.
    previousSink_ = pm::PlatformLogSink::Set([this](const std::wstring& line) { logged_.push_back(line); });
  }
  void TearDown() override {
    pm::PlatformLogSink::Set(previousSink_);
    pm::SetRegistryFile(L"");
  }

  // Replaces the whole file behind the registry's back. Some tests do this several times under one
  // file name, so the next open has to see the new content.
  void WriteRegistry(const std::string& text) { WriteFileBytes(dir_.File("registry.ini"), text); }

  // The value as the program reads it: size first, then the data.
  LSTATUS Query(HKEY root, const wchar_t* subKey, const wchar_t* name, DWORD& type, std::vector<BYTE>& data) {
    HKEY key = nullptr;
    LSTATUS code = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
    if (code != ERROR_SUCCESS) return code;
    DWORD size = 0;
    // A null buffer asks for the size alone, in bytes and with a text's terminator counted: "abc"
    // gives 8.
    code = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (code == ERROR_SUCCESS) {
      // An empty value has size 0, and data() may then be null; the second call must still
      // succeed.
      data.assign(size, 0);
      code = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }
    RegCloseKey(key);
    return code;
  }

  TempDir dir_;
  std::vector<std::wstring> logged_;
  pm::PlatformLogSink::Sink previousSink_;
};

// Builds the expected bytes of a text, low byte first: u"A" becomes 41 00. No terminator is added,
// so callers append u'\0' where the value has one.
std::vector<BYTE> Utf16(const std::u16string& text) {
  std::vector<BYTE> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

// Keys and values are found whatever their case. dword:0000010a is the number 0x10A, handed out as
// 0A 01 00 00; the lone hex digit 7 is the byte 07; hex(7) carries the type number of
// REG_MULTI_SZ; and @ is the value with the empty name.
TEST_F(RegistryTest, ValuesOfEachFormReadAsWindowsHandsThemOut) {
  WriteRegistry(
      "; serial ports of this machine\r\n"
      "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\r\n"
      "COM3=sz:/dev/ttyUSB0\r\n"
      "Count=dword:0000010a\r\n"
      "Raw=hex:01,ff,7\r\n"
      "Lines=hex(7):41,00,00,00,42,00,00,00,00,00\r\n"
      "Empty=hex:\r\n"
      "@=sz:unnamed\r\n");
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {L"COM3", REG_SZ, Utf16(std::u16string(u"/dev/ttyUSB0") + u'\0')},
      {L"com3", REG_SZ, Utf16(std::u16string(u"/dev/ttyUSB0") + u'\0')},
      {L"Count", REG_DWORD, {0x0a, 0x01, 0x00, 0x00}},
      {L"Raw", REG_BINARY, {0x01, 0xff, 0x07}},
      {L"Lines", REG_MULTI_SZ, {0x41, 0, 0, 0, 0x42, 0, 0, 0, 0, 0}},
      {L"Empty", REG_BINARY, {}},
      {L"", REG_SZ, Utf16(std::u16string(u"unnamed") + u'\0')},
  };
  for (const Case& c : cases) {
    // 99 is none of the expected types, so a call that leaves type alone fails the comparison.
    DWORD type = 99;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, L"hardware\\devicemap\\serialcomm", c.name, type, data), ERROR_SUCCESS)
        << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveCodeTwo) {
  WriteRegistry("[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\nCOM3=sz:/dev/ttyS9\n");
  DWORD type = 0;
  std::vector<BYTE> data;
  // In turn: a missing value, a key under another root, and a key name that is only the beginning
  // of an existing one.
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kSerialKey, L"COM4", type, data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_CURRENT_USER, kSerialKey, L"COM3", type, data), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIAL", L"COM3", type, data), ERROR_FILE_NOT_FOUND);

  // A key with keys below it exists, and opens further down.
  HKEY hardware = nullptr;
  // HARDWARE has no section of its own; it exists because a section's path runs through it. The
  // second open takes its path relative to this handle.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE", 0, KEY_READ, &hardware), ERROR_SUCCESS);
  HKEY serial = nullptr;
  ASSERT_EQ(RegOpenKeyExW(hardware, L"DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &serial), ERROR_SUCCESS);
  std::wstring text;
  EXPECT_TRUE(pm::ReadRegistryText(HKEY_LOCAL_MACHINE, kSerialKey, L"COM3", text));
  EXPECT_EQ(text, L"/dev/ttyS9");
  EXPECT_EQ(RegCloseKey(serial), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(hardware), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(hardware), ERROR_INVALID_HANDLE);

  // No file named: nothing exists.
  pm::SetRegistryFile(L"");
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kSerialKey, L"COM3", type, data), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SmallBufferGetsMoreDataAndTheSizeNeeded) {
  WriteRegistry("[HKEY_LOCAL_MACHINE\\K]\nV=sz:abc\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_READ, &key), ERROR_SUCCESS);
  // "abc" with its terminator is 4 units of 2 bytes, so 4 bytes cannot hold it. The size goes in
  // as the room available and comes back as the room needed.
  BYTE buffer[4] = {};
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, L"V", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 8u);
  RegCloseKey(key);
}

// All values are written through one handle before the first is read back, so each write has to
// keep those before it. Old starts as a text and ends as a REG_QWORD: a write replaces the type
// along with the data. Multi is built with an explicit length of 5, since its text would otherwise
// end at the first embedded zero.
TEST_F(RegistryTest, WrittenValuesReadBackAndOtherLinesStay) {
  WriteRegistry("; kept\r\n[HKEY_LOCAL_MACHINE\\K]\r\nOld=sz:x\r\n\r\n[HKEY_LOCAL_MACHINE\\Other]\r\nA=dword:00000001\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {L"Text", REG_SZ, Utf16(std::u16string(u"COM7") + u'\0')},
      // Texts that a line cannot hold as they are go as bytes.
      {L"Padded", REG_SZ, Utf16(std::u16string(u" two\nlines ") + u'\0')},
      {L"Number", REG_DWORD, {1, 2, 3, 4}},
      {L"Bytes", REG_BINARY, {0, 0x80, 0xff}},
      {L"Multi", REG_MULTI_SZ, Utf16(std::u16string(u"a\0b\0\0", 5))},
      {L"Old", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  RegCloseKey(key);
  for (const Case& c : cases) {
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, L"K", c.name, type, data), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, L"Other", L"A", type, data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(GetFileAttributesW(dir_.WFile(L"registry.ini.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  // Writing straight to a root, without opening a key first, is refused.
  EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
}

// However the file or the caller spells a key's path (doubled or trailing "\\"), a write
// goes where the read comes from: what a write reports as done reads back.
TEST_F(RegistryTest, OneKeyHoweverItsPathIsSpelled) {
  // The file holds one key in two sections, the first spelled with a doubled and a trailing
  // backslash. V stands in the first and W in the second, and both must be found as values of the
  // same key.
  WriteRegistry("[HKEY_LOCAL_MACHINE\\Soft\\\\App\\]\r\nV=sz:old\r\n[HKEY_LOCAL_MACHINE\\Soft\\App]\r\nW=sz:w\r\n");
  const wchar_t* spellings[] = {L"Soft\\App", L"Soft\\\\App", L"Soft\\App\\", L"\\soft\\APP"};
  int round = 0;
  for (const wchar_t* spelling : spellings) {
    // The rounds write new0 to new3, so a value left over from an earlier round cannot pass for
    // this one's.
    const std::u16string text = u"new" + std::u16string(1, static_cast<char16_t>(u'0' + round++));
    const std::vector<BYTE> data = Utf16(text + u'\0');
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, spelling, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"V", 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
    for (const wchar_t* other : spellings) {
      DWORD type = 0;
      std::vector<BYTE> read;
      ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, other, L"V", type, read), ERROR_SUCCESS);
      EXPECT_EQ(read, data) << "written through one spelling, read through another";
      ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, other, L"W", type, read), ERROR_SUCCESS);
    }
  }
  const std::string file = ReadFileBytes(dir_.File("registry.ini"));
  // The section that starts with W must also be the last header in the file. A write that appended
  // a new section for V, or put V right above W, would break this equality.
  EXPECT_EQ(file.find("[HKEY_LOCAL_MACHINE\\Soft\\App]\r\nW"), file.rfind("[HKEY_LOCAL_MACHINE")) << file;
}

// A value name with blanks at its ends, or one whose line would read back as a comment or a
// key, cannot stand on its line as it is: refused, and the file is left alone.
TEST_F(RegistryTest, ValueNamesTheFileCannotHoldAreRefused) {
  WriteRegistry("[HKEY_LOCAL_MACHINE\\K]\r\nName=sz:kept\r\n");
  const std::string before = ReadFileBytes(dir_.File("registry.ini"));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::vector<BYTE> data = Utf16(u"other\0");
  for (const wchar_t* name : {L" Name", L"Name ", L"\tName", L";Name", L"[Name]"}) {
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size())),
              ERROR_INVALID_PARAMETER);
  }
  RegCloseKey(key);
  EXPECT_EQ(ReadFileBytes(dir_.File("registry.ini")), before);
  DWORD type = 0;
  std::vector<BYTE> read;
  // " Name" and "Name " with their blanks trimmed would be Name itself, so the existing value is
  // checked too.
  ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, L"K", L"Name", type, read), ERROR_SUCCESS);
  EXPECT_EQ(read, Utf16(std::u16string(u"kept") + u'\0'));
}

// A damaged section line that the INI rules read as the key's own ("[K]]" is "K" to them,
// "K]" to the registry) stands before the key: a new value must not land under it. A write
// that reports success reads back, under a name that came from bytes that were no UTF-8
// too; one refused leaves the file as it was.
TEST_F(RegistryTest, AWriteThatReportsSuccessReadsBackPastADamagedSectionLine) {
  // These headers have something wrong behind the first closing bracket. They do not make the
  // whole file count as damaged, since the open below still finds K.
  const char* damagedLines[] = {"[HKEY_LOCAL_MACHINE\\K]]", "[HKEY_LOCAL_MACHINE\\K] ]", "[HKEY_LOCAL_MACHINE\\K]x]",
                                "[HKEY_LOCAL_MACHINE\\k]]"};
  const BYTE dword[4] = {0x78, 0x56, 0x34, 0x12};
  for (const char* damaged : damagedLines) {
    SCOPED_TRACE(damaged);
    WriteRegistry(std::string(damaged) + "\r\nOther=dword:00000001\r\n[HKEY_LOCAL_MACHINE\\K]\r\nName=sz:kept\r\n");
    const std::string before = ReadFileBytes(dir_.File("registry.ini"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const wchar_t* name = L"\uFFFD\uFFFDv";  // what the bytes FF FE 'v' read as
    const LSTATUS written = RegSetValueExW(key, name, 0, REG_DWORD, dword, 4);
    RegCloseKey(key);
    DWORD type = 0;
    std::vector<BYTE> read;
    // Either answer is accepted, but it has to be true: success means the value can be read,
    // failure means that not a byte has changed.
    if (written == ERROR_SUCCESS) {
      ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, L"K", name, type, read), ERROR_SUCCESS);
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
      EXPECT_EQ(read, std::vector<BYTE>(dword, dword + 4));
    } else {
      EXPECT_EQ(ReadFileBytes(dir_.File("registry.ini")), before);
    }
    ASSERT_EQ(Query(HKEY_LOCAL_MACHINE, L"K", L"Name", type, read), ERROR_SUCCESS);
    EXPECT_EQ(read, Utf16(std::u16string(u"kept") + u'\0'));
  }
}

// Fails each step of a save in turn: writing the new content, flushing it, and moving it over the
// old file. The old bytes must survive, no temporary file may stay, and the caller gets the error
// code of the step that failed.
TEST_F(RegistryTest, FailedSaveKeepsTheOldFile) {
  const std::string before = "[HKEY_LOCAL_MACHINE\\K]\r\nV=sz:old\r\n";
  WriteRegistry(before);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const std::vector<BYTE> text = Utf16(std::u16string(u"new") + u'\0');
  for (const char* call : {"WriteFile", "FlushFileBuffers", "MoveFileExW"}) {
    // Lives for one round, so a fault set for one call does not reach into the next.
    pm::FaultScope faults;
    pm::FailCall(call, 1, ERROR_DISK_FULL);
    EXPECT_EQ(RegSetValueExW(key, L"V", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), ERROR_DISK_FULL)
        << call;
    EXPECT_EQ(ReadFileBytes(dir_.File("registry.ini")), before) << call;
    EXPECT_EQ(GetFileAttributesW(dir_.WFile(L"registry.ini.tmp").c_str()), INVALID_FILE_ATTRIBUTES) << call;
  }
  RegCloseKey(key);
}

// Each text breaks the format somewhere, and one bad line is enough to set the whole file aside,
// good lines included. dword:123456789 has nine hex digits where a dword has room for eight. The
// last two texts hold zero bytes, so their lengths, 32 and 9, are given: a plain literal would end
// at the first zero.
TEST_F(RegistryTest, DamagedFileIsSetAsideAndTheRegistryStartsEmpty) {
  const std::string cases[] = {
      "[HKEY_LOCAL_MACHINE\\K]\nV=sz:x\ngarbage line\n",
      "[HKEY_LOCAL_MACHINE\\K]\nV=text without a type\n",
      "[HKEY_LOCAL_MACHINE\\K]\nV=hex:zz\n",
      "[HKEY_LOCAL_MACHINE\\K]\nV=dword:123456789\n",
      "[HKEY_LOCAL_MACHINE\\K]\nV=hex(7:00\n",
      "V=sz:before any key\n[HKEY_LOCAL_MACHINE\\K]\n",
      "[HKEY_LOCAL_MACHINE\\K\nV=sz:x\n",
      std::string("[HKEY_LOCAL_MACHINE\\K]\nV=sz:x\0y\n", 32),
      std::string("\xFF\xFE[\0K\0]\0\n", 9),  // UTF-16 of an odd length
  };
  for (const std::string& bytes : cases) {
    WriteRegistry(bytes);
    logged_.clear();
    HKEY key = nullptr;
    // The open finds an empty registry and does not report the damage itself; that goes to the
    // log. The bytes are kept under registry.ini.damaged, which each round overwrites.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"K", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << bytes;
    EXPECT_EQ(ReadFileBytes(dir_.File("registry.ini.damaged")), bytes);
    EXPECT_EQ(GetFileAttributesW(dir_.WFile(L"registry.ini").c_str()), INVALID_FILE_ATTRIBUTES) << bytes;
    ASSERT_EQ(logged_.size(), 1u) << bytes;
    EXPECT_NE(logged_[0].find(L"damaged"), std::wstring::npos);
  }
}

TEST_F(RegistryTest, VolatileKeysLiveInMemoryOnly) {
  HKEY key = pm::OpenVolatileRegKey({{L"PortName", pm::MakeRegText(L"COM4")}});
  HKEY again = nullptr;
  // An empty path opens the same key again, so what is written through key must show through
  // again.
  ASSERT_EQ(RegOpenKeyExW(key, L"", 0, KEY_READ, &again), ERROR_SUCCESS);
  HKEY below = nullptr;
  EXPECT_EQ(RegOpenKeyExW(key, L"Sub", 0, KEY_READ, &below), ERROR_FILE_NOT_FOUND);
  const DWORD number = 5;
  ASSERT_EQ(RegSetValueExW(key, L"Extra", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  BYTE data[16] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(again, L"portname", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(std::vector<BYTE>(data, data + size), Utf16(std::u16string(u"COM4") + u'\0'));
  // The call before has set size to the 10 bytes of COM4 and its terminator, so the full room has
  // to be given anew.
  size = sizeof data;
  EXPECT_EQ(RegQueryValueExW(again, L"Extra", nullptr, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  RegCloseKey(again);
  RegCloseKey(key);
  // SetUp named this file but nothing wrote it; a volatile key must not create it.
  EXPECT_EQ(GetFileAttributesW(dir_.WFile(L"registry.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
