/*
 * Drives the registry key wrapper against a registry kept in an ini file, checking returned bytes,
 * thrown errors and the wording of the log. Every test opens its own keys on the file that the
 * fixture has just written. Failures are checked twice, as an exception and as a log line carrying
 * the system error code in hex.
 */
#include "core/io/RegKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/text/TextHelpers.h"

namespace {

using pm::test::TempDir;

class RegKeyTest : public ::testing::Test {
 protected:
  // The file is written anew for each test, so values stored by one never reach the next. The
  // prefix before each colon gives the value's type; "hex:" with nothing after it is a value of
  // zero bytes.
  void SetUp() override {
    pm::test::WriteFileBytes(dir_.File("registry.ini"),
                             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Ports]\r\n"
                             "PortName=sz:COM3\r\n"
                             "Count=dword:00000002\r\n"
                             "Empty=hex:\r\n");
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
  }
  // Runs before the members are destroyed, so the registry leaves this file while its folder still
  // exists.
  void TearDown() override { pm::SetRegistryFile(L""); }

  // Whether the main log, its lines joined by "\n", contains the text.
  bool Logged(const std::string& text) const {
    std::string all;
    for (const std::string& line : log_.Lines()) all += line + "\n";
    return all.find(text) != std::string::npos;
  }

  TempDir dir_;
  pm::test::MainLogCapture log_;
};

TEST_F(RegKeyTest, OpenLogsOrThrowsWithTheCallsCode) {
  RegKey key;
  key.Open(L"Devcon", HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", KEY_READ);
  EXPECT_TRUE(Logged("RegKey Devcon: opened"));

  RegKey missing;
  try {
    missing.Open(L"Devcon", HKEY_LOCAL_MACHINE, L"SYSTEM\\Nothing", KEY_READ);
    FAIL() << "no throw";
  } catch (const utils::UtilsErrorWinError& e) {
    EXPECT_EQ(e.GetText(), CString(L"RegKey Devcon: error while opening"));
  }
  EXPECT_TRUE(Logged("RegKey Devcon: error while opening / 0x2 / "));
}

TEST_F(RegKeyTest, ValueExistsIsFalseOnlyForAMissingValue) {
  RegKey key;
  key.Open(L"K", HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", KEY_READ);
  EXPECT_TRUE(key.ValueExists(L"PortName"));
  EXPECT_TRUE(Logged("RegKey K: PortName value exists"));
  EXPECT_FALSE(key.ValueExists(L"Other"));
  EXPECT_TRUE(Logged("RegKey K: Other value doesn't exist"));

  // Any other failure throws.
  RegKey stale(L"Stale", reinterpret_cast<HKEY>(std::uintptr_t{0x7ff0}));
  // The handle value comes from no Open call, so the lookup fails with 0x6, invalid handle, which
  // must not be taken for a missing value.
  EXPECT_THROW(stale.ValueExists(L"PortName"), utils::UtilsErrorWinError);
  EXPECT_TRUE(Logged("RegKey Stale: error while checking value PortName exists / 0x6 / "));
}

TEST_F(RegKeyTest, QueryValueGivesTheRawBytes) {
  RegKey key;
  key.Open(L"K", HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", KEY_READ);
  // Strings come back as little-endian UTF-16 with their terminator: four characters and a zero
  // make 10 bytes.
  EXPECT_EQ(key.QueryValue(L"PortName"), (std::vector<BYTE>{'C', 0, 'O', 0, 'M', 0, '3', 0, 0, 0}));
  EXPECT_EQ(key.QueryValue(L"Count"), (std::vector<BYTE>{2, 0, 0, 0}));
  // A value of zero bytes is refused too, although the system call succeeded, hence the code 0x0
  // in its message.
  struct Case {
    const wchar_t* name;
    const char* logged;
  } failing[] = {
      {L"Empty", "RegKey K: error while queyring value Empty / 0x0 / "},
      {L"Missing", "RegKey K: error while queyring value Missing / 0x2 / "},
  };
  for (const Case& c : failing) {
    EXPECT_THROW(key.QueryValue(c.name), utils::UtilsErrorWinError);
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
  }
}

TEST_F(RegKeyTest, WriteMultiStringStoresTheLinesLayout) {
  {
    RegKey key;
    key.Open(L"K", HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", KEY_ALL_ACCESS);
    key.WriteMultiString(L"Lines", L"COM3\n\nCOM10\n");
  }
  // The log writes each line break of a message as a line end of its own.
  EXPECT_TRUE(Logged("RegKey K: written multistring value COM3\n\nCOM10\n to Lines"));
  RegKey again;
  again.Open(L"K", HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", KEY_READ);
  // The blank line is dropped, since an empty string would end the list early. COM3 and COM10 with
  // their terminators take 10 and 12 bytes, and the closing zero brings the block to 24.
  const std::vector<BYTE> want = {'C', 0, 'O', 0, 'M', 0, '3', 0, 0, 0, 'C', 0, 'O', 0,
                                  'M', 0, '1', 0, '0', 0, 0, 0, 0, 0};
  EXPECT_EQ(again.QueryValue(L"Lines"), want);
  EXPECT_EQ(want, MakeMultiStringBlock(L"COM3\n\nCOM10\n"));
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\Ports", 0, KEY_READ, &raw), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(raw, L"Lines", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_MULTI_SZ);
  RegCloseKey(raw);

  // The file separates name and value by "=", so such a name is refused. The code is 0x57, invalid
  // parameter, even though this key was opened for reading only.
  EXPECT_THROW(again.WriteMultiString(L"a=b", L"x"), utils::UtilsErrorWinError);
  EXPECT_TRUE(Logged("RegKey K: error while writing multistring value x to a=b / 0x57 / "));
}

}  // namespace
