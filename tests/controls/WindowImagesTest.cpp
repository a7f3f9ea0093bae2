/*
 * Follows pictures of windows and thermal images from the request to the file on the data volume,
 * with the name entry and message boxes answered by a script. SaveWindowImage only requests a
 * capture; the main window's handler for clipboard updates then calls SaveClipboardImage, which
 * asks for a name and writes the file. SaveWindowImageTo and SaveThermoImageTo start from a
 * picture or record already in hand. Script steps must be queued before the call that opens the
 * dialog, because that call returns only when the dialog is done. The clock is set in SetUp
 * because the proposed names are built from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "common/WorkLayout.h"
#include "controls/DialogScene.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/images/SaveImageHelper.h"
#include "controls/images/SaveImageHelperImg.h"
#include "controls/images/SaveImageHelperThermo.h"
#include "controls/images/WindowCapture.h"
#include "core/fs/AppPaths.h"
#include "core/fs/UtilsError.h"
#include "files/ThermoImageRecord.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"
#include "settings/TextCatalogue.h"

namespace {

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;

using pm::test::WorkLayout;

// A window filled with one colour, so that a pixel of a saved picture tells which window it came
// from.
class SolidChild : public CWnd {
 public:
  explicit SolidChild(COLORREF colour) : colour_(colour) {}
  ~SolidChild() override { DestroyWindow(); }

 protected:
  // Reports the background as erased, since OnPaint fills the whole client area anyway.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, colour_);
  }

 private:
  COLORREF colour_;
};

// Drops the alpha byte, so pixels are compared by colour alone.
std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }

class WindowImages : public pm::test::DialogScene {
 protected:
  void SetUp() override {
    DialogScene::SetUp();
    volume_ = pm::WideToUtf8(WorkLayout().FlashDiscDir);
    // Files left by an earlier test would change the proposed names to numbered ones, and one test
    // checks that the volume is not created at all.
    fs::remove_all(volume_);
    // 2024-01-31 14:05:09 on the instrument's clock.
    SYSTEMTIME local{2024, 1, 3, 31, 14, 5, 9, 0}, utc{};
    // The time is given as local time and converted, so the names read 14_05_09 in whatever time
    // zone the test runs.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    FILETIME ft{};
    SystemTimeToFileTime(&utc, &ft);
    // A FILETIME holds one 64-bit count in two halves, which are joined here for the clock.
    ui.Clock().SetUtcFileTime((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // This handler is the second half of a capture: without it a requested picture would never
    // reach the name entry or a file.
    main.SetMessageHandler(WM_CLIPBOARDUPDATE, [](WPARAM, LPARAM) -> LRESULT {
      SaveClipboardImage();
      return 0;
    });
    // Collects the headings of reported errors, so a test can check that nothing was shown. The
    // previous sink is kept for TearDown, because this one captures the fixture.
    previousSink_ = utils::SetShowSink([this](const CString& heading, const CString&) { shown.push_back(heading.str()); });
  }
  void TearDown() override {
    utils::SetShowSink(previousSink_);
    pm::ResetFaults();
    DialogScene::TearDown();
  }

  void SaveScreen(const std::string& name) {
    const fs::path dir = fs::path(PM_SCREENS_DIR) / "html-progress-notes";
    fs::create_directories(dir);
    EXPECT_TRUE(ui.SaveWindowPng(main, (dir / (name + ".png")).wstring())) << name;
  }
  std::string Images() const { return volume_ + "/images"; }
  std::vector<std::string> ImageFiles() const {
    std::vector<std::string> names;
    // A missing folder counts as no files, which is the normal state when nothing was saved.
    if (fs::is_directory(Images()))
      for (const auto& entry : fs::directory_iterator(Images())) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Reads the entry's text and the open message box's caption into the log of what was seen.
  void ScriptLook() {
    // Only queues the look; it runs when the script reaches it, with the dialog open. Both kinds
    // of window are logged if visible, so a lone box line also shows that the entry is hidden
    // behind it.
    ui.ScriptCall([this] {
      for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
        if (auto* entry = dynamic_cast<CTextEditDlg*>(w)) seen.push_back(L"entry " + GetWindowTextOf(&entry->Edit()).str());
        if (auto* box = dynamic_cast<CMsgDlg*>(w)) seen.push_back(L"box " + box->CaptionLabel().GetStoredText().str());
      }
    });
  }
  void ScriptType(const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ui.ScriptChar(*c);
  }
  // Builds an opaque picture of one colour. A COLORREF keeps red in its low byte while the surface
  // wants it above green and blue, hence the separate shifts.
  pm::Surface Picture(int width, int height, COLORREF colour) {
    pm::Surface s(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        s.SetPixelAt(x, y, 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    return s;
  }

  std::string volume_;
  std::vector<std::wstring> seen;
  std::vector<std::wstring> shown;
  utils::ShowSink previousSink_;
};

TEST_F(WindowImages, ACaptureSavesTheClientAreaAsTheScreenShowsIt) {
  SolidChild red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
  ASSERT_TRUE(red.Create(nullptr, L"red", WS_CHILD | WS_VISIBLE, CRect(100, 80, 300, 200), &page, 11));
  ASSERT_TRUE(blue.Create(nullptr, L"blue", WS_CHILD | WS_VISIBLE, CRect(260, 170, 340, 230), &page, 12));
  // Blue must lie over red's corner, otherwise the picture could not show whether it was taken
  // from the screen or from red alone.
  blue.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ui.RunUntilIdle();

  // Two requests before the picture is taken: one picture, one name asked.
  SaveWindowImage(&red, L"");
  SaveWindowImage(&red, L"");
  ScriptLook();
  ui.ScriptCall([&] { SaveScreen("capture-name-entry"); });
  ui.ScriptKey(VK_RETURN);
  ui.RunUntilIdle();
  EXPECT_EQ(seen, std::vector<std::wstring>{L"entry IMG_20240131_14_05_09"});
  ASSERT_EQ(ImageFiles(), std::vector<std::string>{"IMG_20240131_14_05_09.png"});
  EXPECT_FALSE(IsWindowCapturePending());
  // The script had one answer, so a second name question would have found it exhausted.
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);

  pm::Surface saved;
  ASSERT_EQ(pm::LoadImageFile(pm::Utf8ToWide(Images() + "/IMG_20240131_14_05_09.png"), saved), pm::ImageError::None);
  // The size is red's client area: 300 - 100 wide and 200 - 80 high. Blue begins at (260, 170) on
  // the page, which is (160, 90) in the picture, and covers it from there to the corner.
  ASSERT_EQ(saved.Width(), 200);
  ASSERT_EQ(saved.Height(), 120);
  EXPECT_EQ(Rgb(saved.PixelAt(10, 10)), 0xFF0000u);
  EXPECT_EQ(Rgb(saved.PixelAt(199, 119)), 0x0000FFu);  // the window over its corner
  EXPECT_EQ(Rgb(saved.PixelAt(159, 89)), 0xFF0000u);   // just outside that window
  EXPECT_EQ(Rgb(saved.PixelAt(160, 90)), 0x0000FFu);

  // The same second again: the name is numbered.
  seen.clear();
  SaveWindowImage(&red, L"");
  ScriptLook();
  ui.ScriptKey(VK_RETURN);
  ui.RunUntilIdle();
  // The number is already in the proposed name, so one Return is enough and no box about an
  // existing item appears.
  EXPECT_EQ(seen, std::vector<std::wstring>{L"entry IMG_20240131_14_05_09_(01)"});
  EXPECT_EQ(ImageFiles().size(), 2u);
}

TEST_F(WindowImages, AWindowDestroyedBeforeItsCaptureGivesNothing) {
  auto child = std::make_unique<SolidChild>(RGB(0, 128, 0));
  ASSERT_TRUE(child->Create(nullptr, L"gone", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 50), &page, 13));
  SaveWindowImage(child.get(), L"");
  // Deleting the child destroys its window while the request is still waiting.
  child.reset();
  ui.RunUntilIdle();
  EXPECT_TRUE(ImageFiles().empty());
  EXPECT_FALSE(IsWindowCapturePending());
  // A window that has gone is not reported to the user as an error.
  EXPECT_TRUE(shown.empty());
  SaveWindowImage(nullptr, L"");  // nothing at all
  EXPECT_FALSE(IsWindowCapturePending());
}

// A fault of a kind nobody expects while the name is asked for ends the capture quietly: no
// file, nothing shown, nothing left pending, and nothing thrown into the message dispatch.
TEST_F(WindowImages, AnUnexpectedFaultWhileSavingACaptureEndsQuietly) {
  SolidChild red(RGB(255, 0, 0));
  ASSERT_TRUE(red.Create(nullptr, L"red", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &page, 14));
  ui.RunUntilIdle();
  // A type of its own, related to no error class, so handlers for known errors do not catch it.
  struct Unexpected {};
  SaveWindowImage(&red, L"");
  ui.ScriptCall([] { throw Unexpected{}; });
  // Called directly and not through the clipboard message, so that the check encloses the call in
  // which the fault is raised.
  EXPECT_NO_THROW(SaveClipboardImage());
  ui.RunUntilIdle();
  EXPECT_TRUE(ImageFiles().empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_FALSE(IsWindowCapturePending());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(WindowImages, RefusedAndTakenNamesBringTheEntryBackAndCancelWritesNothing) {
  const pm::Surface picture = Picture(8, 8, RGB(0, 255, 0));
  fs::create_directories(Images());
  // The content is compared at the end to prove that the refused name did not overwrite this file.
  pm::test::WriteFileBytes(Images() + "/pump.png", "taken");
  CString path;
  ScriptLook();
  ui.ScriptKey(VK_F13);  // no key of the instrument's keypad changes the entry
  for (const wchar_t* typed : {L"  ", L".x", L"pump", L"  fan 2  "}) {
    // Typing replaces the refused name: after ".x" the entry reads "pump", not ".xpump".
    ScriptType(typed);
    ui.ScriptKey(VK_RETURN);
    ScriptLook();
    if (std::wstring(typed) == L".x") ui.ScriptCall([&] { SaveScreen("image-invalid-name"); });
    if (std::wstring(typed) != L"  fan 2  ") {
      ui.ScriptKey(VK_RETURN);  // the box's OK
      ScriptLook();
    }
  }
  SaveWindowImageTo(picture, L".png", path);
  // Two blanks come back as an empty entry, the other refused names as they were typed. The
  // accepted "  fan 2  " loses its outer blanks and keeps the inner one.
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"entry IMG_20240131_14_05_09", L"box Invalid name.", L"entry ",
                                             L"box Invalid name.", L"entry .x", L"box Item exists", L"entry pump"}));
  EXPECT_EQ(pm::WideToUtf8(path.str()), Images() + "/fan 2.png");
  EXPECT_EQ(ImageFiles(), (std::vector<std::string>{"fan 2.png", "pump.png"}));
  EXPECT_EQ(ReadFileBytes(Images() + "/pump.png"), "taken");

  // A cancel: no file, nothing shown, the caller sees the user abort.
  seen.clear();
  ui.ScriptKey(VK_ESCAPE);
  CString none;
  // A cancel reaches the caller as an exception of its own kind, with the path still empty, so it
  // can be told from a failed write.
  EXPECT_THROW(SaveWindowImageTo(picture, L".png", none), utils::UtilsErrorUserAbort);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(ImageFiles().size(), 2u);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

TEST_F(WindowImages, ALongNameIsCutAtTheEntrysLimit) {
  const pm::Surface picture = Picture(4, 4, RGB(1, 2, 3));
  // Longer than the entry takes: of the 60 characters typed, the first kMaxNameLength remain and
  // the rest are dropped without a message.
  const std::wstring longName(60, L'a');
  CString path;
  ui.ScriptCall([] {});
  ScriptType(longName.c_str());
  ui.ScriptKey(VK_RETURN);
  SaveWindowImageTo(picture, L".png", path);
  EXPECT_EQ(ImageFiles(), std::vector<std::string>{std::string(utils::SaveImageHelper::kMaxNameLength, 'a') + ".png"});
}

TEST_F(WindowImages, AGivenPathSkipsTheDialogAndTheVolumeAndTheExtensionPicksTheFormat) {
  pm::test::TempDir out;
  const pm::Surface picture = Picture(16, 9, RGB(200, 10, 10));
  struct Case {
    const char* name;
    pm::ImageFormat format;
  };
  for (const Case& c : {Case{"a.png", pm::ImageFormat::Png}, Case{"b.jpg", pm::ImageFormat::Jpeg},
                        Case{"c.bmp", pm::ImageFormat::Bmp}}) {
    SCOPED_TRACE(c.name);
    CString path(pm::Utf8ToWide(out.File(c.name)).c_str());
    // A path that is already filled in means no question. The L".png" argument does not override
    // its extension, so b.jpg is written as JPEG.
    SaveWindowImageTo(picture, L".png", path);
    // The format is read from the bytes, since the file name alone would prove nothing.
    EXPECT_EQ(pm::DetectImageFormat(ReadFileBytes(out.File(c.name))), c.format);
    pm::Surface back;
    ASSERT_EQ(pm::LoadImageFile(path.str(), back), pm::ImageError::None);
    EXPECT_EQ(back.Width(), 16);
    EXPECT_EQ(back.Height(), 9);
  }
  EXPECT_FALSE(fs::exists(volume_));  // the volume was never looked up
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  // An iterator equal to the end iterator means an empty folder, so this makes sure the loop below
  // has entries to check for leftover temporary files.
  EXPECT_EQ(fs::directory_iterator(out.path()) == fs::directory_iterator(), false);
  for (const auto& entry : fs::directory_iterator(out.path())) EXPECT_NE(entry.path().extension(), ".tmp");
}

TEST_F(WindowImages, AThermalImageIsTheRecordsOwnFile) {
  pm::test::TempDir out;
  ThermoImageRecord record;
  record.count = 3;
  record.values = {20.5f, 21.0f, 22.25f};
  record.emissivity = 0.9f;
  // The record's own writer supplies the expected bytes, so the comparison needs no knowledge of
  // the format.
  ASSERT_EQ(record.SaveToFile(pm::Utf8ToWide(out.File("reference.thm")).c_str()), m7100::NoError);
  CString path;
  // Return accepts the proposed name, which starts with THM_ here and with IMG_ for pictures.
  ui.ScriptKey(VK_RETURN);
  SaveThermoImageTo(record, path);
  EXPECT_EQ(pm::WideToUtf8(path.str()), Images() + "/THM_20240131_14_05_09.thm");
  EXPECT_EQ(ReadFileBytes(pm::WideToUtf8(path.str())), ReadFileBytes(out.File("reference.thm")));
}

TEST_F(WindowImages, AFailingWriteLeavesNoFileAndReportsTheError) {
  pm::test::TempDir out;
  const pm::Surface picture = Picture(8, 8, RGB(0, 0, 0));
  ThermoImageRecord record;
  struct Case {
    const char* what;
    std::function<void(CString&)> save;
    const char* name;
  };
  const Case cases[] = {
      {"picture", [&](CString& p) { SaveWindowImageTo(picture, L".png", p); }, "full.png"},
      {"thermal image", [&](CString& p) { SaveThermoImageTo(record, p); }, "full.thm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the fault of the previous case, so that each case has its own first WriteFile fail.
    pm::ResetFaults();
    pm::FailCall("WriteFile", 1, ERROR_DISK_FULL);
    // With the path given no name is asked for, and the failing write is the first thing that can
    // go wrong.
    CString path(pm::Utf8ToWide(out.File(c.name)).c_str());
    try {
      c.save(path);
      ADD_FAILURE() << "no error";
    } catch (const utils::UtilsError& e) {
      EXPECT_NE(e.GetText().Find(L"Error while saving image"), -1) << pm::WideToUtf8(e.GetText().str());
    }
    // Neither the target nor a partly written or temporary file may stay behind.
    EXPECT_TRUE(fs::is_empty(out.path()));
  }
}

TEST_F(WindowImages, AnImagesFolderThatCannotBeMadeIsAnErrorNotAQuestion) {
  // A volume root that cannot be made: a file stands where the folder should be.
  pm::test::WriteFileBytes(volume_, "not a folder");
  const pm::Surface picture = Picture(2, 2, RGB(0, 0, 0));
  CString path;
  try {
    SaveWindowImageTo(picture, L".png", path);
    ADD_FAILURE() << "no error";
  } catch (const utils::UtilsErrorUserAbort&) {
    // Ending here would mean that the failure was passed on as a cancel, which a caller could take
    // for the user's choice.
    ADD_FAILURE() << "a user abort";
  } catch (const utils::UtilsError& e) {
    EXPECT_EQ(e.GetText(), L"Error while saving image");
  }
  EXPECT_TRUE(path.IsEmpty());
  // Nothing was scripted, so a name entry or message box would have been counted here.
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  fs::remove(volume_);
}

TEST(ImagesVolume, WithoutADataVolumeTheFolderIsEmptiedAndTheErrorNamesTheVolume) {
  // No layout in a fresh process of this test alone: no data volume is configured.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a process of its own, whose only result for this test is the exit code: 0
  // when both conditions hold, otherwise 1.
  EXPECT_EXIT(
      {
        g_TextCatalogue.RegisterAll();
        CString folder = utils::SaveImageHelper::ImagesFolder();
        bool ok = false;
        try {
          FindKt9DiscForImages(folder);
        } catch (const utils::UtilsError& e) {
          // The folder must be emptied as well, so that a caller cannot go on with a path that has
          // no volume.
          ok = folder.IsEmpty() && e.GetText() == L"PX6_DISC not found";
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
