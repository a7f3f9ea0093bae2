#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/usb/FtdiLibrary.h"
#include "platform/usb/ftd2xx.h"

namespace {

const char* const kEntries[] = {
    "FT_CreateDeviceInfoList", "FT_GetDeviceInfoList", "FT_ListDevices",     "FT_OpenEx",
    "FT_GetDeviceInfo",        "FT_SetTimeouts",       "FT_Close",           "FT_Read",
    "FT_Write",                "FT_ResetDevice",       "FT_Purge",           "FT_ResetPort",
    "FT_CyclePort",            "FT_GetQueueStatus",    "FT_SetEventNotification", "FT_GetStatus",
    "FT_SetUSBParameters",     "FT_SetLatencyTimer",   "FT_SetBaudRate",     "FT_SetDataCharacteristics",
    "FT_EE_Read",              "FT_EE_Program",
};

// Collects the platform's log lines for the lifetime of a test.
class PlatformLines {
 public:
  PlatformLines() {
    // The sink captures this object, so the destructor must put the previous sink back; its body
    // runs before lines is destroyed, and no late log line can reach a dead vector.
    previous_ = pm::PlatformLogSink::Set([this](const std::wstring& line) { lines.push_back(line); });
  }
  ~PlatformLines() { pm::PlatformLogSink::Set(previous_); }
  std::vector<std::wstring> lines;

 private:
  pm::PlatformLogSink::Sink previous_;
};

class Library {
 public:
  explicit Library(const char* name) : library(pm::LoadFtdiLibrary(name)) {}
  ~Library() { pm::FreeFtdiLibrary(library); }
  pm::FtdiLibrary* library;
};

TEST(FtdiLibraryTest, TheInstalledLibraryGivesAll22EntriesAndFindsNoBoardNamedKT9) {
  Library ftdi(pm::kFtdiLibraryName);
  ASSERT_NE(ftdi.library, nullptr);
  for (const char* entry : kEntries) EXPECT_NE(pm::GetFtdiProc(ftdi.library, entry), nullptr) << entry;
  // Starts as a non-null value, so the null check below proves that the failed open wrote to it.
  FT_HANDLE handle = reinterpret_cast<FT_HANDLE>(1);
  EXPECT_EQ(FT_OpenEx(const_cast<char*>("KT9"), FT_OPEN_BY_DESCRIPTION, &handle), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(handle, nullptr);
}

TEST(FtdiLibraryTest, AMissingLibraryOrEntryIsReportedWithTheWindowsCodes) {
  PlatformLines log;
  SetLastError(0);
  EXPECT_EQ(pm::LoadFtdiLibrary("/nonexistent/libftdi1.so.2"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(L"/nonexistent/libftdi1.so.2"), std::wstring::npos);

  Library ftdi(PM_FTDI_STUB);
  ASSERT_NE(ftdi.library, nullptr);
  SetLastError(0);
  EXPECT_EQ(pm::GetFtdiProc(ftdi.library, "FT_Unknown"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(FtdiLibraryTest, ALibraryWithoutOneFunctionLacksOnlyTheEntriesThatNeedIt) {
  PlatformLines log;
  Library ftdi(PM_FTDI_STUB_PARTIAL);
  ASSERT_NE(ftdi.library, nullptr);
  for (const char* entry : kEntries) {
    const bool needsLatency = std::strcmp(entry, "FT_SetLatencyTimer") == 0;
    // Compares two truth values: the look-up must give null for FT_SetLatencyTimer and an entry
    // for the other 21 names.
    EXPECT_EQ(pm::GetFtdiProc(ftdi.library, entry) == nullptr, needsLatency) << entry;
  }
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], L"FTDI: FT_SetLatencyTimer needs ftdi_set_latency_timer, missing in the library");
}

TEST(FtdiLibraryTest, WithoutALoadedLibraryTheCallsFindNothing) {
  FT_HANDLE handle = nullptr;
  // Preset to 5 so that the 0 expected below shows the call sets the count even when it fails.
  DWORD count = 5;
  EXPECT_EQ(FT_OpenEx(const_cast<char*>("KT9 Board"), FT_OPEN_BY_DESCRIPTION, &handle), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(FT_CreateDeviceInfoList(&count), FT_DEVICE_NOT_FOUND);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(FT_Close(reinterpret_cast<FT_HANDLE>(&count)), FT_INVALID_HANDLE);
}

// The software device of the stand-in library echoes what is written, 7 bytes a call.
class FtdiDeviceTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, which is why that one
  // checks the handle for null.
  void SetUp() override {
    ASSERT_NE(stub_.library, nullptr);
    ASSERT_EQ(FT_OpenEx(const_cast<char*>("KT9 Board"), FT_OPEN_BY_DESCRIPTION, &handle_), FT_OK);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    if (handle_) {
      EXPECT_EQ(FT_Close(handle_), FT_OK);
    }
  }
  // The stand-in's own test functions, from the copy the library loaded.
  template <class F>
  F StubFunction(const char* name) {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the function reads the
    // same globals the FT_ calls change. The dlclose gives back just this extra reference; the
    // returned pointer is good as long as stub_ keeps the library loaded.
    void* library = dlopen(PM_FTDI_STUB, RTLD_NOW | RTLD_NOLOAD);
    const auto function = reinterpret_cast<F>(dlsym(library, name));
    dlclose(library);
    return function;
  }
  void Write(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_EQ(FT_Write(handle_, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written), FT_OK);
    ASSERT_EQ(written, bytes.size());
  }
  // Reads with the given time-out; returns the bytes and the milliseconds it took.
  std::string Read(DWORD count, DWORD timeout, long long* ms = nullptr) {
    EXPECT_EQ(FT_SetTimeouts(handle_, timeout, timeout), FT_OK);
    std::string bytes(count, '\0');
    DWORD got = 0;
    const auto start = std::chrono::steady_clock::now();
    // A read that times out short still returns FT_OK, so the length of the returned string is
    // what tells a test how much arrived.
    EXPECT_EQ(FT_Read(handle_, bytes.data(), count, &got), FT_OK);
    if (ms)
      *ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    bytes.resize(got);
    return bytes;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the library outlives the
  // open handle.
  Library stub_{PM_FTDI_STUB};
  FT_HANDLE handle_ = nullptr;
};

TEST_F(FtdiDeviceTest, DevicesAreMatchedByTheirWholeDescriptionOrSerialNumber) {
  FT_HANDLE other = nullptr;
  struct Case {
    const char* text;
    DWORD flags;
    FT_STATUS expected;
  };
  const Case cases[] = {
      {"KT9", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},
      {"KT9 Board ", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},
      {"kt9 board", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},
      {"FT000001", FT_OPEN_BY_DESCRIPTION, FT_DEVICE_NOT_FOUND},
      {"KT9 Board", FT_OPEN_BY_SERIAL_NUMBER, FT_DEVICE_NOT_FOUND},
      {"FT000001", FT_OPEN_BY_SERIAL_NUMBER, FT_OK},
      {"FT000001", FT_OPEN_BY_LOCATION, FT_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    // handle_ already has the board open here, so the one case that expects FT_OK also shows that
    // a second open of the same device works.
    EXPECT_EQ(FT_OpenEx(const_cast<char*>(c.text), c.flags, &other), c.expected) << c.text;
    if (other) {
      EXPECT_EQ(FT_Close(other), FT_OK);
    }
    other = nullptr;
  }
  char serial[16] = {};
  char description[64] = {};
  ASSERT_EQ(FT_GetDeviceInfo(handle_, nullptr, nullptr, serial, description, nullptr), FT_OK);
  EXPECT_STREQ(serial, "FT000001");
  EXPECT_STREQ(description, "KT9 Board");

  DWORD count = 0;
  ASSERT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
  EXPECT_EQ(count, 1u);
  FT_DEVICE_LIST_INFO_NODE nodes[2] = {};
  count = 2;
  ASSERT_EQ(FT_GetDeviceInfoList(nodes, &count), FT_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(nodes[0].Description, "KT9 Board");
  EXPECT_EQ(nodes[0].ID >> 16, 0x0403u);
  char listed[64] = {};
  // With FT_LIST_BY_INDEX the first argument is an index dressed as a pointer: 0 is the only
  // board, 1 is past the end.
  ASSERT_EQ(FT_ListDevices(reinterpret_cast<void*>(0), listed, FT_LIST_BY_INDEX | FT_OPEN_BY_SERIAL_NUMBER), FT_OK);
  EXPECT_STREQ(listed, "FT000001");
  EXPECT_EQ(FT_ListDevices(reinterpret_cast<void*>(1), listed, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION),
            FT_DEVICE_NOT_FOUND);
}

TEST_F(FtdiDeviceTest, AReadGathersAcrossTransfersAndStopsAtItsTimeOutWithFewerBytes) {
  const std::string sent = "0123456789abcdefghij";
  Write(sent);
  // The 20 bytes arrive as 7 + 7 + 6, so the read has to keep asking until its count is met.
  EXPECT_EQ(Read(20, 1000), sent);  // three transfers

  Write("xyz");
  long long ms = 0;
  EXPECT_EQ(Read(10, 200, &ms), "xyz");
  // Three of ten bytes are there, so the read must wait out its 200 ms. The lower bound allows for
  // timer rounding, the upper one for a busy machine.
  EXPECT_GE(ms, 190);
  EXPECT_LT(ms, 2000);

  EXPECT_EQ(Read(4, 100, &ms), "");
  EXPECT_GE(ms, 90);
}

TEST_F(FtdiDeviceTest, QueuedBytesAreReadFirstAndPurgedWithTheReceiveQueue) {
  Write("abcde");
  DWORD queued = 0;
  ASSERT_EQ(FT_GetQueueStatus(handle_, &queued), FT_OK);
  EXPECT_EQ(queued, 5u);
  Write("fg");
  EXPECT_EQ(Read(7, 500), "abcdefg");

  Write("hij");
  ASSERT_EQ(FT_GetQueueStatus(handle_, &queued), FT_OK);
  ASSERT_EQ(FT_Purge(handle_, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
  EXPECT_EQ(Read(3, 50), "");
}

TEST_F(FtdiDeviceTest, SettingsReachTheLibraryAndBadValuesAreRefused) {
  ASSERT_EQ(FT_SetLatencyTimer(handle_, 2), FT_OK);
  EXPECT_EQ(StubFunction<int (*)()>("stub_latency")(), 2);
  EXPECT_EQ(FT_SetLatencyTimer(handle_, 0), FT_INVALID_PARAMETER);
  EXPECT_EQ(FT_SetBaudRate(handle_, 115200), FT_OK);
  EXPECT_EQ(FT_SetBaudRate(handle_, 4000000), FT_INVALID_BAUD_RATE);
  EXPECT_EQ(FT_SetDataCharacteristics(handle_, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
  EXPECT_EQ(FT_SetDataCharacteristics(handle_, 5, FT_STOP_BITS_1, FT_PARITY_NONE), FT_INVALID_PARAMETER);
  EXPECT_EQ(FT_SetUSBParameters(handle_, 65536, 65536), FT_OK);
  EXPECT_EQ(FT_CyclePort(handle_), FT_NOT_SUPPORTED);
  EXPECT_EQ(FT_EE_Program(handle_, nullptr), FT_NOT_SUPPORTED);
}

TEST_F(FtdiDeviceTest, ACloseReleasesTheDeviceOnceAndLeavesTheHandleInvalid) {
  const auto openCount = StubFunction<int (*)()>("stub_open_count");
  EXPECT_EQ(openCount(), 1);
  ASSERT_EQ(FT_Close(handle_), FT_OK);
  EXPECT_EQ(openCount(), 0);
  EXPECT_EQ(FT_Close(handle_), FT_INVALID_HANDLE);
  DWORD got = 0;
  char byte = 0;
  EXPECT_EQ(FT_Read(handle_, &byte, 1, &got), FT_INVALID_HANDLE);
  // Keeps TearDown from closing the handle again, which would fail with FT_INVALID_HANDLE.
  handle_ = nullptr;
}

}  // namespace
