/*
 * Checks the loading, unloading and status naming of the FTDI driver, whose functions are reached
 * through a process-wide table of pointers. The tests load the installed library, a stub or a
 * partial stub, then look at the loaded flag, the table and the captured log together. A failed
 * load must leave the same state as an unload: flag false and entries null.
 */
#include "boards/FtdiDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainLogCapture.h"

namespace {

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// Every entry of the table, in table order.
std::vector<const void*> Entries(const FtdiDriver& d) {
  // The functions have different signatures, so each pointer is cast to one common type. The list
  // is kept by hand: a new entry belongs here and in the expected count of 22.
  return {reinterpret_cast<const void*>(d.FT_CreateDeviceInfoList), reinterpret_cast<const void*>(d.FT_GetDeviceInfoList),
          reinterpret_cast<const void*>(d.FT_ListDevices), reinterpret_cast<const void*>(d.FT_OpenEx),
          reinterpret_cast<const void*>(d.FT_GetDeviceInfo), reinterpret_cast<const void*>(d.FT_SetTimeouts),
          reinterpret_cast<const void*>(d.FT_Close), reinterpret_cast<const void*>(d.FT_Read),
          reinterpret_cast<const void*>(d.FT_Write), reinterpret_cast<const void*>(d.FT_ResetDevice),
          reinterpret_cast<const void*>(d.FT_Purge), reinterpret_cast<const void*>(d.FT_ResetPort),
          reinterpret_cast<const void*>(d.FT_CyclePort), reinterpret_cast<const void*>(d.FT_GetQueueStatus),
          reinterpret_cast<const void*>(d.FT_SetEventNotification), reinterpret_cast<const void*>(d.FT_GetStatus),
          reinterpret_cast<const void*>(d.FT_SetUSBParameters), reinterpret_cast<const void*>(d.FT_SetLatencyTimer),
          reinterpret_cast<const void*>(d.FT_SetBaudRate), reinterpret_cast<const void*>(d.FT_SetDataCharacteristics),
          reinterpret_cast<const void*>(d.FT_EE_Read), reinterpret_cast<const void*>(d.FT_EE_Program)};
}

class FtdiDriverTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so a loaded library does not reach the next test through the
  // shared table.
  void TearDown() override { UnloadFtdiDriver(); }
  pm::test::MainLogCapture log_;
};

TEST_F(FtdiDriverTest, WithTheInstalledLibraryAll22EntriesAreSetAndNoBoardNamedKT9IsFound) {
  LoadFtdiDriver();
  ASSERT_TRUE(IsFtdiDriverLoaded());
  const std::vector<const void*> entries = Entries(GetFtdiDriver());
  ASSERT_EQ(entries.size(), 22u);
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_NE(entries[i], nullptr) << i;
  FT_HANDLE handle = nullptr;
  // The call goes into the real library, so it proves that the pointer works and is not merely
  // set. The const_cast is needed because the parameter is not const.
  EXPECT_EQ(GetFtdiDriver().FT_OpenEx(const_cast<char*>("KT9"), FT_OPEN_BY_DESCRIPTION, &handle),
            FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(log_.Lines(), std::vector<std::string>{"Loading FTDI driver"});

  UnloadFtdiDriver();
  EXPECT_FALSE(IsFtdiDriverLoaded());
  for (const void* entry : Entries(GetFtdiDriver())) EXPECT_EQ(entry, nullptr);
}

TEST_F(FtdiDriverTest, AMissingLibraryIsLoggedAndLeavesTheDriverUnloaded) {
  LoadFtdiDriver(PM_FTDI_STUB);
  ASSERT_TRUE(IsFtdiDriverLoaded());
  // A new load first drops the loaded driver.
  LoadFtdiDriver("/nonexistent/libftdi1.so.2");
  EXPECT_FALSE(IsFtdiDriverLoaded());
  EXPECT_EQ(GetFtdiDriver().FT_OpenEx, nullptr);
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Loading FTDI driver");
  // Only the start is compared, so text after the code may vary. 126 is the Windows code for a
  // module not found, 127 for a procedure not found.
  EXPECT_TRUE(StartsWith(lines.back(), "Error while loading FTDI. Err 126")) << lines.back();
}

TEST_F(FtdiDriverTest, ALibraryLackingOneFunctionStaysUnloadedAndNamesTheEntry) {
  LoadFtdiDriver(PM_FTDI_STUB_PARTIAL);
  EXPECT_FALSE(IsFtdiDriverLoaded());
  // One missing function clears the whole table, including entries that were found.
  for (const void* entry : Entries(GetFtdiDriver())) EXPECT_EQ(entry, nullptr);
  const std::vector<std::string> lines = log_.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "Loading FTDI driver");
  EXPECT_TRUE(StartsWith(lines.back(), "Error while loading FT_SetLatencyTimer. Err 127")) << lines.back();
}

TEST(FtdiStatusNameTest, CodesAreNamedAsTheDriverNamesThem) {
  // 19 and 20 mark the edge between the last named code and the unknown ones; 0xFFFFFFFF tries the
  // top of the 32-bit range.
  const std::pair<FT_STATUS, const char*> cases[] = {
      {0, "FT_OK"},
      {2, "FT_DEVICE_NOT_FOUND"},
      {17, "FT_NOT_SUPPORTED"},
      {19, "FT_DEVICE_LIST_NOT_READY"},
      {20, "Unknown ftdi status"},
      {0xFFFFFFFF, "Unknown ftdi status"},
  };
  for (const auto& [code, name] : cases) EXPECT_STREQ(FtdiStatusName(code), name) << code;
}

}  // namespace
