// The ZEP settings dialog: the project rows by measurement type, the three offered types, and
// what typed reference directions and scales become.

#include <gtest/gtest.h>

#include "controls/ParamDialogScene.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "modules/zep/ZepDialog.h"
#include "texts/MeasNames.h"
#include "zep/Project.h"

namespace pm::test {
namespace {

class ZepDialogTest : public ParamDialogScene {
 protected:
  static MeasurementSetup SetupOfType(MeasType type) {
    zep::Project project;
    MeasurementSetup setup = project.GetMeasItem().node.measurement;
    EXPECT_TRUE(setup.definition.SetType(type));
    return setup;
  }
};

TEST_F(ZepDialogTest, TheProjectRowsFollowTheTypeAndOnlyTheThreeZepTypesAreOffered) {
  struct Case {
    MeasType type;
    std::vector<UINT> zepRows;
  };
  const Case cases[] = {{kMeasAps, {196}}, {kMeasOrda, {196}}, {kMeasFrf, {194, 195, 196}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    zep::ZepSettings settings;
    settings.referenceDirection = 7;
    settings.vibrationScale = 0.75;
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(c.type), settings, true);
    std::vector<UINT> ids;
    std::vector<CString> choices;
    Run(dialog, {[&] {
                   ids = RowIds(dialog);
                   if (c.type == kMeasFrf) Shot("zep-settings-type11");
                   if (c.type == kMeasAps) Shot("zep-settings-type10");
                 },
                 [&] { dialog.SelectById(kMeasParamType); }, Key(VK_RETURN), [&] { choices = ChoiceTexts(dialog); },
                 Key(VK_ESCAPE), Key(VK_ESCAPE)});
    std::vector<UINT> zepRows;
    for (UINT id : ids)
      if (id >= 194 && id <= 196) zepRows.push_back(id);
    EXPECT_EQ(zepRows, c.zepRows);
    std::vector<CString> expected;
    for (MeasType t : {kMeasAps, kMeasOrda, kMeasFrf}) expected.push_back(FormatMeasTypeNameOf(&t));
    EXPECT_EQ(choices, expected);
  }
}

TEST_F(ZepDialogTest, TypedValuesBecomeTheSettingsAndTheScaleIsLimitedWhenTheRowsRefill) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    std::uint32_t reference;
    double scale;
    double shownScale;  // after the rows are filled again
  };
  const Case cases[] = {
      {194, L"-3", 0, 0.5, 0.5},  {194, L"12", 12, 0.5, 0.5},     {196, L"0.25x", 1, 0.25, 0.25},
      {196, L"x", 1, 0.5, 0.5},   {196, L"1.7", 1, 1.7, 1.0},     {196, L"-0.2", 1, -0.2, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(kMeasFrf), zep::ZepSettings(), true);
    EXPECT_TRUE(dialog.UsesTextEditor(c.row));
    dialog.CheckValue(CString(c.typed), c.row);
    const zep::ZepSettings typed = dialog.GetSettings();
    Run(dialog, {Key(VK_ESCAPE)});  // the rows are filled when it opens
    EXPECT_EQ(typed.referenceDirection, c.reference);
    EXPECT_DOUBLE_EQ(typed.vibrationScale, c.scale);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().vibrationScale, c.shownScale);
  }
}

TEST_F(ZepDialogTest, AnAnimationFrequencyIsTakenOnlyAboveZero) {
  for (const auto& [typed, hertz] : std::vector<std::pair<const wchar_t*, double>>{
           {L"25", 25.0}, {L"0", 50.0}, {L"-4", 50.0}, {L"abc", 50.0}}) {
    SCOPED_TRACE(WideToUtf8(typed));
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(kMeasFrf), zep::ZepSettings(), true);
    dialog.CheckValue(CString(typed), zep::ZepDialog::kAnimationFrequencyRow);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().animationFrequency, hertz);
  }
}

}  // namespace
}  // namespace pm::test
