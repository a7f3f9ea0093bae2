// The Gliss settings list: one channel row that opens its choices at once (a single row),
// offering every AC channel of the instrument.

#include <gtest/gtest.h>

#include "dialogs/SettingsScene.h"
#include "modules/gliss/GlissDialog.h"

namespace pm::test {
namespace {

class GlissDialogTest : public SettingsScene {
 protected:
  GlissDialogTest() : SettingsScene("gliss") {}
};

TEST_F(GlissDialogTest, TheChannelRowOffersEveryAcChannelAndTakesThePick) {
  GetInstrument().InitCnt(2, 2);
  GetInstrument().InitChannelsCnt(4, 4);
  GlissDialog dialog;
  dialog.SetSettings(1);
  std::vector<std::wstring> channels;
  std::wstring before;
  const bool saved = Run(dialog, {[&] {
                                    before = ValueOf(dialog, GlissDialog::kChannelRow);
                                    channels = ChoiceTexts(dialog);
                                  },
                                  Shot("gliss-settings"), Pick(dialog, L"07"), Key(VK_LEFT)});
  EXPECT_TRUE(saved);
  EXPECT_EQ(before, L"02");
  EXPECT_EQ(channels, (std::vector<std::wstring>{L"01", L"02", L"03", L"04", L"05", L"06", L"07", L"08"}));
  EXPECT_EQ(dialog.GetChannel(), 6);
}

}  // namespace
}  // namespace pm::test
