#include <gtest/gtest.h>

#include "analysis/filters/ChannelStreamManager.h"
#include "boards/BoardBlockView.h"

namespace {

// A hand-filled view read by the stream manager: the trigger bytes decide whether the
// block is triggered, the speed at the first speed-update flag is the cycle's value and
// a DC input reads the view's DC value of its channel.
TEST(BoardBlockViewTest, AHandFilledViewIsReadByTheStreamManager) {
  BoardBlockView view;
  BoardBlockArrays arrays(view, 8192, 65536, 0x5);
  EXPECT_TRUE(view.IsAcOn(0));
  EXPECT_FALSE(view.IsAcOn(1));
  EXPECT_TRUE(view.IsAcOn(2));
  view.dc = {1.5, 2.5, 3.5, 4.5};
  arrays.Speeds()[100] = 12.5;
  arrays.SpeedUpdate()[100] = 1;
  arrays.Trigger()[4000] = 1;

  ChannelStreamManager manager;
  manager.Setup(&view, 0, 1, 0);
  manager.BeginCycle();
  EXPECT_TRUE(manager.blockHasTrigger);
  EXPECT_DOUBLE_EQ(manager.cycleValue, 12.5);

  const std::uint8_t channel = 2;
  const double* value = nullptr;
  DcReader* reader = nullptr;
  ASSERT_TRUE(manager.GetDcInput(&channel, value, reader));
  EXPECT_DOUBLE_EQ(*value, 3.5);
  view.dc[2] = -7.0;
  EXPECT_DOUBLE_EQ(*value, -7.0);

  arrays.Trigger()[4000] = 0;
  manager.BeginCycle();
  EXPECT_FALSE(manager.blockHasTrigger);
}

}  // namespace
