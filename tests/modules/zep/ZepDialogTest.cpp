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
  // Copies the measurement setup out of a default project and switches it to the wanted type. It
  // is returned by value, so it outlives the local project. A refused type is recorded as a
  // failure, but the caller still gets the setup and runs on.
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
  // Rows 194 (Reference Direction) and 195 (Frequency for Animation) show for kMeasFrf only, row
  // 196 (Vibration Scale) for all three types. The lists are compared as vectors, so the order of
  // the rows counts too.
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
    // The rows are read from the open dialog. Then the type row is selected, Return opens its
    // choices and they are read while open; one Escape closes the choices, the second the dialog.
    // The lambdas write to locals by reference, so ids and choices are complete only once Run has
    // returned.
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

TEST_F(ZepDialogTest, TypedValuesBecomeTheSettingsAndAScaleFromAnOlderFileIsLimitedWhenTheRowsRefill) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    std::uint32_t reference;
    double scale;
    double shownScale;  // after the rows are filled again
  };
  // Each case changes one setting and leaves the other at its default, reference 1 or scale 0.5:
  // 12 in row 194 gives 12 and 0.5, 0.25 in row 196 gives 1 and 0.25. Both ends of the scale, 0
  // and 1, are accepted.
  const Case cases[] = {
      {194, L"0", 0, 0.5, 0.5}, {194, L"12", 12, 0.5, 0.5}, {196, L"0.25", 1, 0.25, 0.25},
      {196, L"1", 1, 1.0, 1.0}, {196, L"0", 1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(kMeasFrf), zep::ZepSettings(), true);
    EXPECT_TRUE(dialog.UsesTextEditor(c.row));
    dialog.CheckValue(CString(c.typed), c.row);
    // Copied before the dialog opens, to tell what CheckValue stored from what filling the rows
    // makes of it.
    const zep::ZepSettings typed = dialog.GetSettings();
    Run(dialog, {Key(VK_ESCAPE)});  // the rows are filled when it opens
    EXPECT_EQ(typed.referenceDirection, c.reference);
    EXPECT_DOUBLE_EQ(typed.vibrationScale, c.scale);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().vibrationScale, c.shownScale);
  }
  // A scale beyond 0..1 can only come from a file now; the rows bring it back.
  for (const double stored : {1.7, -0.2}) {
    zep::ZepSettings settings;
    settings.vibrationScale = stored;
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(kMeasFrf), settings, true);
    // Nothing is typed, so opening alone must limit the scale: 1.7 becomes 1.0 and -0.2 becomes
    // 0.0, and Escape does not bring the stored value back.
    Run(dialog, {Key(VK_ESCAPE)});
    EXPECT_DOUBLE_EQ(dialog.GetSettings().vibrationScale, stored > 1.0 ? 1.0 : 0.0);
  }
}

// Typed in the dialog: a text a row cannot take (no number, a number with more after it, a
// number beyond the row's limits) is refused with the box naming the row and the broken
// limit, and the row keeps its value.
TEST_F(ZepDialogTest, ATextARowCannotTakeIsRefusedWithTheBoxThatNamesTheLimit) {
  struct Case {
    UINT row;
    const wchar_t* typed;
    const wchar_t* box;  // empty: taken
    double frequency;
    std::uint32_t reference;
    double scale;
  };
  // A refused text leaves all three settings at their defaults, 50, 1 and 0.5. Zero is outside the
  // frequency's limit but inside those of the other two rows. 1e30 is read as a number and so
  // breaks the upper limit, whereas 0.25x does not count as a number.
  const Case cases[] = {
      {195, L"25", L"", 25.0, 1, 0.5},
      {195, L"abc", L"Frequency for Animation [Hz]: invalid value", 50.0, 1, 0.5},
      {195, L"-5", L"Frequency for Animation [Hz]: must be greater than 0", 50.0, 1, 0.5},
      {195, L"0", L"Frequency for Animation [Hz]: must be greater than 0", 50.0, 1, 0.5},
      {195, L"25Hz", L"Frequency for Animation [Hz]: invalid value", 50.0, 1, 0.5},
      {194, L"abc", L"Reference Direction: invalid value", 50.0, 1, 0.5},
      {194, L"-3", L"Reference Direction: must be greater or equal to 0", 50.0, 1, 0.5},
      {194, L"2.5", L"Reference Direction: invalid value", 50.0, 1, 0.5},
      {196, L"x", L"Vibration Scale: invalid value", 50.0, 1, 0.5},
      {196, L"0.25x", L"Vibration Scale: invalid value", 50.0, 1, 0.5},
      {196, L"1.7", L"Vibration Scale: must be less or equal to 1", 50.0, 1, 0.5},
      {196, L"-0.2", L"Vibration Scale: must be greater or equal to 0", 50.0, 1, 0.5},
      {196, L"1e30", L"Vibration Scale: must be less or equal to 1", 50.0, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    zep::ZepDialog dialog;
    dialog.SetMeasurementSetup(SetupOfType(kMeasFrf), zep::ZepSettings(), true);
    std::vector<ShownBox> boxes;
    // Type's steps must also hand the text in: no Return is added after them, and the next step
    // already expects the box.
    std::vector<Step> steps = GoToRow(dialog, c.row);
    steps.push_back(Key(VK_RETURN));
    for (const Step& step : Type(c.typed)) steps.push_back(step);
    if (*c.box != L'\0') {
      if (std::wstring(c.typed) == L"1.7") steps.push_back([&] { Shot("zep-settings-refused-scale"); });
      for (const Step& step : CloseBox(boxes)) steps.push_back(step);
    }
    steps.push_back([&] {
      if (*c.box != L'\0' && c.row == 195) Shot("zep-settings-refused-frequency");
    });
    // For the accepted 25 this also shows that leaving with Escape keeps what was entered: the
    // frequency read below is 25.
    steps.push_back(Key(VK_ESCAPE));
    Run(dialog, steps);
    if (*c.box == L'\0') {
      EXPECT_TRUE(boxes.empty());
    } else {
      // Ends the test if no box was recorded, as boxes[0] is read next.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(WideToUtf8(boxes[0].caption.str()), "Error");
      EXPECT_EQ(WideToUtf8(boxes[0].text.str()), WideToUtf8(c.box));
    }
    EXPECT_DOUBLE_EQ(dialog.GetSettings().animationFrequency, c.frequency);
    EXPECT_EQ(dialog.GetSettings().referenceDirection, c.reference);
    EXPECT_DOUBLE_EQ(dialog.GetSettings().vibrationScale, c.scale);
  }
}

}  // namespace
}  // namespace pm::test
