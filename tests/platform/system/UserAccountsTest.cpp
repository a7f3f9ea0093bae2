// The normal user accounts from a passwd-format file: the filter, the order, the parts of
// a long list and the refused requests.

#include "platform/system/UserAccounts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"

namespace {

// Feeds NetUserEnum a small password file and checks which accounts come back, in which order and
// in how many parts. List is the caller's side of the enumeration: it asks again with the same
// resume value for as long as more data is announced, and gathers the names. Each test starts from
// the file that SetUp writes, and one of them then switches to a path that does not exist.
class UserAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows separate the rules: svc has a login shell but a uid below 1000, while backup and
    // nologinshell have uids in range and fall out by their shells, the latter's being empty. The
    // last name is UTF-8 and has to arrive as wide text.
    pm::test::WriteFileBytes(dir_.File("passwd"),
                             "root:x:0:0:root:/root:/bin/bash\n"
                             "anna:x:1000:1000:Anna:/home/anna:/bin/bash\n"
                             "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                             "backup:x:1001:1001::/home/backup:/bin/false\n"
                             "svc:x:999:999::/var/svc:/bin/sh\n"
                             "nologinshell:x:1003:1003::/home/n:\n"
                             "j\xc3\xbcrgen:x:1002:1002::/home/j:/usr/bin/zsh\n");
    pm::SetPasswordFile(dir_.File("passwd"));
  }
  void TearDown() override { pm::SetPasswordFile(""); }

  // Every name, asking for parts of the given preferred length.
  std::vector<std::wstring> List(DWORD prefMaxLength, int& calls) {
    std::vector<std::wstring> names;
    // Has to start at 0 and live across the rounds, since it carries the position from one part to
    // the next.
    DWORD resume = 0;
    NET_API_STATUS result = 0;
    calls = 0;
    do {
      BYTE* buffer = nullptr;
      DWORD read = 0, total = 0;
      result = NetUserEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, &buffer, prefMaxLength, &read, &total, &resume);
      ++calls;
      const auto* accounts = reinterpret_cast<const USER_INFO_0*>(buffer);
      // Copied into a wstring here, because the buffer is freed before the next round.
      for (DWORD i = 0; i < read; ++i) names.push_back(accounts[i].usri0_name);
      NetApiBufferFree(buffer);
    } while (result == static_cast<NET_API_STATUS>(ERROR_MORE_DATA) && calls < 10);
    EXPECT_EQ(result, NERR_Success);
    return names;
  }

  pm::test::TempDir dir_;
};

TEST_F(UserAccountsTest, OnlyPeopleWithALoginShellInTheDatabaseOrder) {
  const std::vector<std::wstring> expected{L"anna", L"j\u00fcrgen"};
  int calls = 0;
  EXPECT_EQ(List(MAX_PREFERRED_LENGTH, calls), expected);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(List(64, calls), expected);  // one account per part
  // The first part ends with ERROR_MORE_DATA after anna, the second brings the other name with
  // success, and no empty third part follows.
  EXPECT_EQ(calls, 2);
}

TEST_F(UserAccountsTest, RefusesWhatItCannotAnswer) {
  BYTE* buffer = nullptr;
  // Starting from 7 shows that the refusal itself sets the count to 0.
  DWORD read = 7, total = 7;
  EXPECT_EQ(NetUserEnum(nullptr, 1, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr),
            ERROR_INVALID_LEVEL);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(NetUserEnum(L"\\\\server", 0, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr),
            ERROR_NOT_SUPPORTED);
  // A missing file counts as a list without accounts, not as an error.
  pm::SetPasswordFile(dir_.File("missing"));
  EXPECT_EQ(NetUserEnum(nullptr, 0, FILTER_NORMAL_ACCOUNT, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr),
            NERR_Success);
  EXPECT_EQ(read, 0u);
  NetApiBufferFree(buffer);
}

}  // namespace
