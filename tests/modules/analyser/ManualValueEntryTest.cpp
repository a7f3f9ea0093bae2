/*
 * Checks the entry of a measurement value by hand, first the bare text parser and then the dialog
 * driven by scripted keys. The fixture makes a static data buffer for a manual-entry item. A
 * dialog test queues its characters, keys and callbacks first and then calls EnterManualValue,
 * which works through them while the entry is open. Callbacks queued between the keys note what is
 * on screen, and the assertions after the call compare those notes and the buffer's value, flags
 * and header.
 */
#include "modules/analyser/ManualValueEntry.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyser/AnalyserFixture.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/DialogScene.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/MeasHeader.h"

namespace {

// Blanks around the number are accepted, so "  -3e2 " reads as -300, but one other character
// refuses the whole text, as in "  -3e2x". The text 1e999 is well formed but beyond the range of a
// double, so it is refused like "inf".
TEST(ManualValue, ReadsTheWholeTextAsOneFiniteNumber) {
  struct Case {
    const wchar_t* text;
    bool read;
    double value;
  } cases[] = {
      {L"12.5", true, 12.5},     {L"12.5 \u00B0C", false, 0.0}, {L"  -3e2x", false, 0.0},
      {L"  -3e2 ", true, -300.0}, {L"1-5", false, 0.0},
      {L"abc", false, 0.0},      {L"", false, 0.0},             {L"nan", false, 0.0},
      {L"inf", false, 0.0},      {L"-infinity", false, 0.0},    {L"1e999", false, 0.0},
      {L"\u00B0C 12", false, 0.0},
  };
  for (const Case& c : cases) {
    double value = -1.0;
    EXPECT_EQ(ReadManualValue(c.text, value), c.read) << std::filesystem::path(c.text).string();
    // For refused text only the return value is checked; what is left in the output is not pinned
    // down here.
    if (c.read) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

// A hand-entered temperature of item 4.
class ManualValueDialog : public pm::test::DialogScene {
 protected:
  void SetUp() override {
    pm::test::DialogScene::SetUp();
    ProjectItem item = pm::test::Measurement(4, 1, "Temp", kMeasDc);
    item.node.measurement.definition.source = kManualEntrySource;
    *item.node.measurement.definition.GetUnit() = m7100::Unit{10, m7100::kNoPrefix};
    ASSERT_TRUE(item.node.measurement.definition.IsManualEntry());
    buffer_ = m7100::CreateDataBufferForItem(&item, nullptr);
    // Value() uses an unchecked static_cast to this type, so a buffer of another kind has to stop
    // the test here.
    ASSERT_NE(dynamic_cast<m7100::DataBufferStatic*>(buffer_.get()), nullptr);
  }

  // Queues the keys and returns at once; nothing is typed until EnterManualValue runs, so call
  // this before it.
  void Type(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
    ui.ScriptKey(VK_RETURN);
  }
  // What is open: the entry with its title, or a box with its caption.
  void ReadOpen() {
    ui.ScriptCall([this] {
      // The box is looked for first, so it is the one recorded if the entry is open at the same
      // time.
      if (auto* box = FindOpen<CMsgDlg>()) {
        seen_.push_back(L"box " + box->CaptionLabel().GetStoredText().str());
      } else if (FindOpen<CTextEditDlg>() != nullptr) {
        seen_.push_back(L"entry");
      }
    });
  }
  double Value() const { return static_cast<m7100::DataBufferStatic*>(buffer_.get())->GetValue(); }

  std::unique_ptr<m7100::DataBuffer> buffer_;
  std::vector<std::wstring> seen_;
};

TEST_F(ManualValueDialog, StoresTheTypedValueAsANewRecord) {
  ui.ScriptCall([this] { Screenshot("manual-entry"); });
  Type(L"12.5");
  ASSERT_TRUE(EnterManualValue(L"Temp", *buffer_));
  EXPECT_DOUBLE_EQ(Value(), 12.5);
  EXPECT_TRUE(buffer_->HasData());
  EXPECT_TRUE(buffer_->IsNewData());
  EXPECT_EQ(buffer_->GetLiveHeader().itemId, 4u);
  // The high half of a FILETIME grows by one about every seven minutes since 1601, so zero here
  // means the time was left empty.
  EXPECT_NE(buffer_->GetLiveHeader().time.dwHighDateTime, 0u);  // stamped
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// The zone of the process for the scope (a zone away from UTC shows a UTC stamp).
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (previous_) setenv("TZ", previous_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at all, in which case the destructor removes the variable instead of
  // setting it to an empty text.
  std::optional<std::string> previous_;
};

TEST_F(ManualValueDialog, TheRecordIsStampedWithTheLocalTimeAsMeasuredOnesAre) {
  const ZoneScope zone("UTC-3");  // three hours ahead of UTC, no daylight time
  Type(L"7");
  // Read under the changed zone, as the stamp is. A UTC stamp would lie three hours, or
  // 108,000,000,000 units of 100 ns, below this bound and fail.
  const std::uint64_t before = FileTimeToU64(GetLocalFileTime());
  ASSERT_TRUE(EnterManualValue(L"Temp", *buffer_));
  const std::uint64_t after = FileTimeToU64(GetLocalFileTime());
  const std::uint64_t stamped = FileTimeToU64(buffer_->GetLiveHeader().time);
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
}

TEST_F(ManualValueDialog, TheNumberPadTakesADecimalCommaAsThePoint) {
  int mode = -1;
  // Queued ahead of the typing so that the mode is read while the entry is open; -1 remains if no
  // entry was found.
  ui.ScriptCall([&] {
    if (auto* entry = FindOpen<CTextEditDlg>()) mode = entry->GetMode();
  });
  Type(L"21,5");
  ASSERT_TRUE(EnterManualValue(L"Temp", *buffer_));
  EXPECT_EQ(mode, CTextEditDlg::kNumberMode);
  EXPECT_DOUBLE_EQ(Value(), 21.5);  // not 21, read up to the comma
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ManualValueDialog, RefusesWhatIsNoFiniteNumberAndAsksAgain) {
  // One bad text leaves two notes: the box after Return, then the entry once the box is confirmed.
  // Four texts therefore give eight notes, and the Escape after the loop ends the asking.
  for (const wchar_t* bad : {L"abc", L"nan", L"inf", L"1e999"}) {
    Type(bad);
    ReadOpen();
    ui.ScriptKey(VK_RETURN);  // OK on the box
    ReadOpen();
  }
  ui.ScriptKey(VK_ESCAPE);  // gives up
  EXPECT_FALSE(EnterManualValue(L"Temp", *buffer_));
  EXPECT_FALSE(buffer_->HasData());
  const std::vector<std::wstring> once{L"box invalid value", L"entry"};
  std::vector<std::wstring> expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), once.begin(), once.end());
  EXPECT_EQ(seen_, expected);
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(ManualValueDialog, TheTitleNamesTheUnit) {
  std::vector<std::wstring> labels;  // the texts the entry shows
  // The labels exist only while the entry is open, so their texts are copied out before the Escape
  // closes it.
  ui.ScriptCall([&] {
    if (auto* entry = FindOpen<CTextEditDlg>()) {
      for (CWnd* w : ListChildWindows(entry, nullptr, nullptr, true))
        if (auto* label = dynamic_cast<MyStaticDisplay*>(w)) labels.push_back(label->GetStoredText().str());
    }
  });
  ui.ScriptKey(VK_ESCAPE);
  EXPECT_FALSE(EnterManualValue(L"Temp", *buffer_));
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Enter value [\u00B0C]"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), L"Temp"), labels.end());
}

}  // namespace
