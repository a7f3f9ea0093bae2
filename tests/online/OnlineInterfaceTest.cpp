/*
 * Checks that the global interface pointer starts null, returns the installed object and goes back
 * to null; the test clears it before its local object is destroyed.
 */
#include "online/OnlineInterface.h"

#include <gtest/gtest.h>

namespace {

class CountingInterface : public OnlineInterface {
 public:
  std::unique_ptr<OnlineCell> createCell(m7100::DataBuffer&) override {
    ++calls;
    return nullptr;
  }
  int calls = 0;
};

TEST(OnlineInterface, IsOffUntilTheProgramInstallsOne) {
  EXPECT_EQ(GetOnlineInterface(), nullptr);
  CountingInterface installed;
  SetOnlineInterface(&installed);
  EXPECT_EQ(GetOnlineInterface(), &installed);
  SetOnlineInterface(nullptr);
  EXPECT_EQ(GetOnlineInterface(), nullptr);
}

}  // namespace
