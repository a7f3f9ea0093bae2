// The HTML view on the harness: the notifications of a navigation and their order, a cancel,
// text written before the page is ready, refused schemes, the key mapping of both key modes,
// history, scrolling in pixel rows, pictures and boxes in place, form data and resources.
// Screenshots go to screens/html-progress-notes/.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "controls/DialogScene.h"
#include "controls/html/SimpleBrowser.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace {

using pm::test::DialogScene;
using pm::test::TempDir;
using pm::test::WriteFileBytes;

// Pure colours that the test pages use in their styles. Pixels are compared for equality, so a
// count is the exact area of a shape.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

std::string ScreensDir() {
  const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / "html-progress-notes";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// The browser's parent: records every notification; may answer "before navigate".
class NotifyRecorder : public CWnd {
 public:
  // Holds its own strings, so a recorded event can be read long after the notification structure
  // it came from has gone.
  struct Event {
    UINT code;
    CString url;
    CString text;
    int progress;
    int progressMax;
  };
  // Destroys the window while the object is still a NotifyRecorder and its members exist. In the
  // base destructor, a late notification could no longer reach this OnNotify.
  ~NotifyRecorder() override { DestroyWindow(); }
  std::vector<Event> events;
  // The answer given to "before navigate": 0 lets the navigation go on, anything else cancels it.
  LRESULT cancelAnswer = 0;
  // Runs inside the notification, after the event has been recorded, so a test can look at the
  // view in exactly that state.
  std::function<void(UINT)> onNotify;

  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Event& e : events) codes.push_back(e.code);
    return codes;
  }

 protected:
  // Reports every notification as handled. The result is cancelAnswer for kBeforeNavigate2 and 0
  // for any other code.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* n = reinterpret_cast<const SimpleBrowser::Notification*>(lParam);
    events.push_back(Event{n->hdr.code, n->url, n->text, n->progress, n->progressMax});
    if (onNotify) onNotify(n->hdr.code);
    *result = n->hdr.code == SimpleBrowser::kBeforeNavigate2 ? cancelAnswer : 0;
    return TRUE;
  }
};

// A browser that fills a recording parent window on the scene's page, with two small linked pages
// in a temporary folder. The default style 2 gives the soft-key mapping.
class HtmlViewScene : public DialogScene {
 protected:
  static constexpr int kViewWidth = 600;
  static constexpr int kViewHeight = 300;

  explicit HtmlViewScene(int style = 2) : DialogScene(style) {}

  void SetUp() override {
    DialogScene::SetUp();
    // The links are, in ring order, 0 the second page, 1 a remote address and 2 an anchor. The 900
    // pixel block puts the anchor's target far below the 300 rows of the view.
    Page("help.htm",
         "<html><head><title>Help</title></head><body>"
         "<p><a href='page2.htm'>Second page</a> <a href='http://example.org/'>Remote</a> "
         "<a href='#end'>End</a></p><div style='height:900px'></div><h2 id='end'>End</h2></body></html>");
    Page("page2.htm", "<html><head><title>Second page</title></head><body><a href='help.htm'>Back</a></body></html>");
    ASSERT_TRUE(parent.Create(nullptr, L"parent", WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewWidth, kViewHeight), &page, 9));
    ASSERT_TRUE(browser.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewWidth, kViewHeight), &parent,
                               SimpleBrowser::kControlId));
    // The view needs the focus for the posted keys to reach it. The queue is then run empty and
    // the record cleared, so that a test sees just the notifications it causes itself.
    browser.SetFocus();
    ui.RunUntilIdle();
    parent.events.clear();
  }
  void TearDown() override {
    // Child before parent, and both before the scene that holds the page they lie on. The
    // registered resources belong to the class and not to this browser, so they are dropped here
    // to keep them out of the next test.
    browser.DestroyWindow();
    parent.DestroyWindow();
    SimpleBrowser::UnregisterResources();
    DialogScene::TearDown();
  }

  void Page(const std::string& name, const std::string& html) { WriteFileBytes(dir.File(name), html); }
  CString Path(const std::string& name) const { return CString(dir.WFile(pm::Utf8ToWide(name)).c_str()); }
  CString Url(const std::string& name) const { return CString(L"file://") + Path(name); }
  // Navigate just queues the navigation; running the message queue until it is idle carries it
  // out, so the page is in place on return.
  void Go(const std::string& name) {
    browser.Navigate(Path(name));
    ui.RunUntilIdle();
  }
  pm::Surface View() { return ui.Capture(browser); }
  int Count(const pm::Surface& s, COLORREF c) const {
    int n = 0;
    for (int y = 0; y < s.Height(); ++y) {
      for (int x = 0; x < s.Width(); ++x) n += s.ColorAt(x, y) == c ? 1 : 0;
    }
    return n;
  }
  void Shot(const std::string& name) {
    EXPECT_TRUE(ui.SaveWindowPng(main, pm::Utf8ToWide(ScreensDir() + "/" + name + ".png"))) << name;
  }
  // Whether the view takes the key (as the message loop asks it before dispatching).
  bool Takes(UINT key) {
    // Hands the view a key message directly instead of posting it. TRUE means that the view has
    // used the key up; FALSE leaves it to go on to the parent.
    MSG msg{};
    msg.hwnd = browser.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return browser.PreTranslateMessage(&msg) != FALSE;
  }

  // Members are destroyed in reverse order: the browser before the parent that receives its
  // notifications, and the folder with the pages last.
  TempDir dir;
  NotifyRecorder parent;
  SimpleBrowser browser;
};

class HtmlView : public HtmlViewScene {};

TEST_F(HtmlView, NavigationNotifiesEachStepInOrder) {
  browser.Navigate(Path("help.htm"));
  EXPECT_TRUE(parent.events.empty()) << "the navigation runs from the message queue";
  EXPECT_TRUE(browser.GetBusy());
  EXPECT_FALSE(browser.IsReady());
  ui.RunUntilIdle();
  using B = SimpleBrowser;
  // The title comes after "navigate complete" and before "document complete". Progress is notified
  // once, with the whole file already counted.
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{B::kBeforeNavigate2, B::kDownloadBegin, B::kProgressChange,
                                               B::kDownloadComplete, B::kNavigateComplete2, B::kTitleChange,
                                               B::kDocumentComplete}));
  ASSERT_EQ(parent.events.size(), 7u);
  EXPECT_EQ(parent.events[0].url, Url("help.htm"));
  // Both progress values are the file's size in bytes, so the single progress step reads as 100
  // percent.
  const int size = static_cast<int>(std::filesystem::file_size(dir.File("help.htm")));
  EXPECT_EQ(parent.events[2].progress, size);
  EXPECT_EQ(parent.events[2].progressMax, size);
  EXPECT_EQ(parent.events[4].url, Url("help.htm"));
  EXPECT_EQ(parent.events[5].text, CString(L"Help"));
  EXPECT_EQ(parent.events[6].url, Url("help.htm"));
  EXPECT_TRUE(browser.IsReady());
  EXPECT_FALSE(browser.GetBusy());
  EXPECT_EQ(browser.GetReadyState(), SimpleBrowser::kReadyStateComplete);
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  EXPECT_EQ(browser.GetLocationName(), CString(L"Help"));
  EXPECT_EQ(browser.GetContentSize().cx, kViewWidth);
  // The 900 pixel block plus at least 50 for the line of links and the heading. The width is that
  // of the view, so nothing sticks out sideways.
  EXPECT_GT(browser.GetContentSize().cy, 900 + 50);
  Shot("html-view-help");
}

TEST_F(HtmlView, ANonZeroAnswerToBeforeNavigateLoadsNothing) {
  Go("help.htm");
  parent.events.clear();
  parent.cancelAnswer = 1;
  browser.Navigate(Path("page2.htm"));
  ui.RunUntilIdle();
  // The question itself is the one thing notified. No download begins, and the address and title
  // of the old page stay.
  EXPECT_EQ(parent.Codes(), std::vector<UINT>{SimpleBrowser::kBeforeNavigate2});
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  EXPECT_EQ(browser.GetLocationName(), CString(L"Help"));
  // Stop drops a navigation that has not run yet: nothing is notified.
  parent.events.clear();
  parent.cancelAnswer = 0;
  browser.Navigate(Path("page2.htm"));
  // The answer is back at 0, so it is Stop alone that keeps the queued navigation from running,
  // even before "before navigate" is sent.
  browser.Stop();
  ui.RunUntilIdle();
  EXPECT_TRUE(parent.events.empty());
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
}

TEST_F(HtmlView, TextWrittenBeforeTheViewIsReadyShowsWithNavigateComplete) {
  browser.Navigate(Path("page2.htm"));
  const CString red(L"<div style='width:30px;height:30px;background:#ff0000'></div>");
  browser.Write(red);
  EXPECT_EQ(browser.GetContent(), red) << "kept until the page is ready";
  // Both variables start with values the checks reject, so the test fails if the notification
  // never comes.
  bool pendingAtNavigateComplete = true;
  int redAtNavigateComplete = -1;
  parent.onNotify = [&](UINT code) {
    if (code != SimpleBrowser::kNavigateComplete2) return;
    // Looks from inside the notification: by then the waiting text must have left the buffer and
    // be visible on the page.
    pendingAtNavigateComplete = !browser.GetContent().IsEmpty();
    redAtNavigateComplete = Count(View(), kRed);
  };
  ui.RunUntilIdle();
  EXPECT_FALSE(pendingAtNavigateComplete);
  // The box is 30 x 30 pixels, which makes 900.
  EXPECT_EQ(redAtNavigateComplete, 900);
  EXPECT_EQ(Count(View(), kRed), 900);
  // Once ready, written text goes onto the page at once.
  parent.onNotify = nullptr;
  browser.Write(CString(L"<div style='width:10px;height:10px;background:#0000ff'></div>"));
  EXPECT_TRUE(browser.GetContent().IsEmpty());
  // 10 x 10 pixels of blue, with the 900 red ones still there: later text is added to the page and
  // does not replace what was written before.
  EXPECT_EQ(Count(View(), kBlue), 100);
  EXPECT_EQ(Count(View(), kRed), 900);
  // A new navigation drops what was written to the old page.
  browser.Navigate(Path("page2.htm"));
  ui.RunUntilIdle();
  EXPECT_EQ(Count(View(), kRed), 0);
}

TEST_F(HtmlView, OtherSchemesAreRefusedAndLogged) {
  pm::test::MainLogCapture log;
  Go("help.htm");
  parent.events.clear();
  browser.Navigate(CString(L"http://example.org/"));
  browser.Navigate(CString(L"ftp://example.org/x"));
  ui.RunUntilIdle();
  EXPECT_TRUE(parent.events.empty());
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  EXPECT_TRUE(browser.IsReady()) << "the page shown stays usable";
  // The same for a link on the page: Tab to the remote link, Enter.
  ui.PostKey(VK_TAB);
  ui.PostKey(VK_TAB);
  ui.RunUntilIdle();
  // The second Tab has moved the ring from link 0 to link 1, the remote one. The href is given as
  // the page has it.
  EXPECT_EQ(browser.GetFocusedLinkHref(), CString(L"http://example.org/"));
  ui.PostKey(VK_RETURN);
  ui.RunUntilIdle();
  EXPECT_TRUE(parent.events.empty());
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  int refused = 0;
  for (const std::string& line : log.Lines()) refused += line.find("refused") != std::string::npos ? 1 : 0;
  // Two refusals from the Navigate calls and one from the link; each must leave its own line in
  // the log.
  EXPECT_EQ(refused, 3);
}

TEST_F(HtmlView, SoftKeysRingTheLinksFollowThemAndWalkTheHistory) {
  Go("help.htm");
  EXPECT_EQ(browser.GetFocusedLink(), -1);
  ui.PostKey(VK_TAB);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetFocusedLinkHref(), CString(L"page2.htm"));
  Shot("html-view-link-focused");
  parent.events.clear();
  ui.PostKey(VK_RETURN);
  ui.RunUntilIdle();
  // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
  ASSERT_FALSE(parent.events.empty());
  EXPECT_EQ(parent.events.front().url, Url("page2.htm"));
  EXPECT_EQ(browser.GetLocationName(), CString(L"Second page"));
  // F4 goes back, F5 forward, and Backspace back again. After these three steps the view is at the
  // first page with page2.htm ahead of it.
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  ui.PostKey(VK_F5);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetLocationURL(), Url("page2.htm"));
  ui.PostKey(VK_BACK);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
  // Back at the first page: Back does nothing; F3 is Tab as well, and the ring wraps.
  parent.events.clear();
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  EXPECT_TRUE(parent.events.empty());
  // Loading the page took the ring away, so the four steps go from none to links 0, 1, 2 and then
  // 0 again.
  for (int i = 0; i < 4; ++i) ui.PostKey(VK_F3);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetFocusedLinkHref(), CString(L"page2.htm")) << "three links: the fourth step is the first";
  // The anchor link scrolls the page to its target without loading.
  ui.PostKey(VK_F3);
  ui.PostKey(VK_F3);
  ui.PostKey(VK_RETURN);
  ui.RunUntilIdle();
  // The content is more than 950 pixels high and the view shows 300, so the page can scroll by
  // more than 650. Even if the end of the page stops the jump short of the heading, it passes 600.
  EXPECT_GT(browser.GetScrollPosition().y, 600);
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm") + CString(L"#end"));
  // A navigation after going back drops the forward part.
  ui.PostKey(VK_F4);
  ui.RunUntilIdle();
  // Makes page2.htm the last entry of the history, whatever lay ahead before. F5 then has nowhere
  // to go and must not notify anything.
  browser.Navigate(Path("page2.htm"));
  ui.RunUntilIdle();
  parent.events.clear();
  ui.PostKey(VK_F5);
  ui.RunUntilIdle();
  EXPECT_TRUE(parent.events.empty());
}

TEST_F(HtmlView, SoftKeyMappingLeavesOtherKeysToTheParent) {
  Go("help.htm");
  struct Case {
    UINT key;
    bool taken;
  };
  // The view keeps the keys for links, history and scrolling. F2 and Escape must pass through, as
  // the dialog around the view needs them to reload and to close, and so must the keypad keys F13
  // to F24.
  for (const Case& c : {Case{VK_F2, false}, Case{VK_F3, true}, Case{VK_TAB, true}, Case{VK_F4, true},
                        Case{VK_BACK, true}, Case{VK_F5, true}, Case{VK_F6, true}, Case{VK_PRIOR, true},
                        Case{VK_F7, true}, Case{VK_NEXT, true}, Case{VK_UP, true}, Case{VK_DOWN, true},
                        Case{VK_LEFT, true}, Case{VK_RIGHT, true}, Case{VK_RETURN, true}, Case{VK_F8, false},
                        Case{VK_F10, false}, Case{VK_ESCAPE, false}, Case{VK_HOME, false}, Case{VK_F13, false},
                        Case{VK_F24, false}, Case{'A', false}}) {
    EXPECT_EQ(Takes(c.key), c.taken) << c.key;
  }
}

TEST_F(HtmlView, PageKeysShiftTheContentByTheClientHeightLessALine) {
  // One colour per pixel row, so that a shift can be read from the pixels.
  std::string rows = "<html><body style='margin:0'>";
  // Red counts i % 256 and green steps by 60 every 256 rows, so no two of the 1000 rows share a
  // colour. Row 300, for example, gives 44 and 60, which is #2c3c40.
  for (int i = 0; i < 1000; ++i) {
    char div[96];
    std::snprintf(div, sizeof div, "<div style='height:1px;background:#%02x%02x40'></div>", i % 256, i / 256 * 60);
    rows += div;
  }
  Page("rows.htm", rows + "</body></html>");
  Go("rows.htm");
  const pm::Surface before = View();
  // A page step is one line short of the view's height, so the last line of the old view stays
  // visible at the top of the new one.
  const int step = kViewHeight - SimpleBrowser::kLineHeight;
  ui.PostKey(VK_NEXT);
  ui.RunUntilIdle();
  const pm::Surface after = View();
  // Compares just the overlap of kLineHeight rows: row y now shows what was at y + step. Beyond
  // that, y + step would lie outside the first capture.
  for (int y = 0; y < kViewHeight - step; ++y) ASSERT_EQ(after.ColorAt(5, y), before.ColorAt(5, y + step)) << y;
  EXPECT_NE(after.ColorAt(5, 0), before.ColorAt(5, 0));
  EXPECT_EQ(browser.GetScrollPosition().y, step);
  // F7 is Page Down as well; the page ends at its last row.
  ui.PostKey(VK_F7);
  ui.PostKey(VK_F7);
  ui.PostKey(VK_F7);
  ui.RunUntilIdle();
  // Scrolling stops when the last row reaches the bottom of the view: 1000 - 300 = 700. Further
  // Page Down keys change nothing.
  EXPECT_EQ(browser.GetScrollPosition().y, 1000 - kViewHeight);
  // Arrows: a line; Page Up (F6) a page; never above the top.
  ui.PostKey(VK_UP);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetScrollPosition().y, 1000 - kViewHeight - SimpleBrowser::kLineHeight);
  for (int i = 0; i < 4; ++i) ui.PostKey(VK_F6);
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetScrollPosition().y, 0);
  EXPECT_EQ(View().ColorAt(5, 0), before.ColorAt(5, 0));
}

TEST_F(HtmlView, BoxesBordersAndPicturesInPlace) {
  pm::Surface green(8, 8, pm::OpaqueArgb(kGreen));
  ASSERT_EQ(pm::SaveImageFile(green, dir.WFile(L"green.png"), pm::ImageFormat::Png), pm::ImageError::None);
  Page("pixels.htm",
       "<html><head><title>Pixels</title></head><body style='margin:0;padding:20px'>"
       "<div style='width:50px;height:20px;background:#ff0000;border:2px solid #0000ff'></div>"
       "<p style='margin:0;padding-top:10px'><img src='green.png'> <a href='page2.htm'>a link</a></p></body></html>");
  Go("pixels.htm");
  const pm::Surface view = View();
  // 20 of body padding, 2 of border and half of the inner size give the point (47, 32).
  EXPECT_EQ(view.ColorAt(20 + 2 + 25, 20 + 2 + 10), kRed) << "the centre of the 50 x 20 box";
  EXPECT_EQ(Count(view, kRed), 1000);
  // The border lies outside the given size: the outer box is 54 x 24 = 1296 pixels, less 1000
  // inside, which leaves 296 blue ones.
  EXPECT_EQ(Count(view, kBlue), 54 * 24 - 50 * 20);
  // Columns 20 and 21 are the left border. The inner 50 columns end at 71, so the right border is
  // at 72 and 73. Column 19 must still be white.
  for (int x : {20, 21, 72, 73}) EXPECT_EQ(view.ColorAt(x, 30), kBlue) << x;
  EXPECT_EQ(view.ColorAt(19, 30), RGB(255, 255, 255));
  EXPECT_EQ(Count(view, kGreen), 64);
  // The picture sits below the box, at the paragraph's left edge.
  int top = -1;
  // Walks down the picture's left column and stops at the first green pixel; top stays -1 if there
  // is none, which the next check rejects.
  for (int y = 0; y < view.Height() && top < 0; ++y) top = view.ColorAt(20, y) == kGreen ? y : -1;
  // 20 of padding, 24 of box and 10 of paragraph padding make 54. The picture may start lower,
  // since it shares a line with text.
  EXPECT_GE(top, 20 + 24 + 10);
  Shot("html-view-pixels");
}

TEST_F(HtmlView, AMissingPageShowsAPageNamingIt) {
  pm::test::MainLogCapture log;
  Go("gone.htm");
  EXPECT_EQ(parent.Codes().back(), SimpleBrowser::kDocumentComplete);
  EXPECT_EQ(browser.GetLocationName(), CString(L"Page not found"));
  // The address stays the one asked for, although the page shown is made up by the view. The
  // navigation also ends with "document complete" like a successful one.
  EXPECT_EQ(browser.GetLocationURL(), Url("gone.htm"));
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line.find("gone.htm cannot be read") != std::string::npos;
  EXPECT_TRUE(logged);
  Shot("html-view-missing-page");
}

TEST_F(HtmlView, PointerOverALinkNotifiesItAndAClickFollowsIt) {
  Go("page2.htm");
  parent.events.clear();
  CRect r;
  browser.GetWindowRect(&r);
  ui.MoveTo(CPoint(r.left + 10, r.top + 15));  // over "Back" at the top left
  ui.RunUntilIdle();
  ASSERT_EQ(parent.Codes(), std::vector<UINT>{SimpleBrowser::kStatusTextChange});
  // The notified text is the full address, resolved against the page's folder, and not the bare
  // "help.htm" of the link.
  EXPECT_EQ(parent.events[0].text, Url("help.htm"));
  ui.MoveTo(CPoint(r.left + 300, r.top + 200));
  ui.RunUntilIdle();
  ASSERT_EQ(parent.events.size(), 2u);
  // Leaving the link notifies once more with an empty text, so that a status line can be cleared.
  EXPECT_EQ(parent.events[1].text, CString());
  ui.Tap(CPoint(r.left + 10, r.top + 15));
  ui.RunUntilIdle();
  EXPECT_EQ(browser.GetLocationURL(), Url("help.htm"));
}

TEST_F(HtmlView, PrintingIsNotAvailableButNotifies) {
  pm::test::MainLogCapture log;
  browser.Print(CString(L"head"), CString(L"foot"));
  browser.PrintPreview();
  using B = SimpleBrowser;
  // Print and the preview each notify an instantiation followed by its teardown, so a parent that
  // prepares something for printing also gets the call to release it.
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{B::kPrintTemplateInstantiation, B::kPrintTemplateTeardown,
                                               B::kPrintTemplateInstantiation, B::kPrintTemplateTeardown}));
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("printing is not available") != std::string::npos;
  EXPECT_EQ(lines, 2);
}

TEST(SimpleBrowserForm, ParsePostDataSplitsPairsAndDecodes) {
  struct Case {
    const wchar_t* data;
    std::vector<CString> names;
    std::vector<CString> values;
  };
  // A plus sign becomes a space, and %E9 is one character by itself, not part of a UTF-8 sequence.
  // An incomplete or non-hex escape stays as written. Names are decoded like values, "&&" adds no
  // empty pair, and a name without "=" gets an empty value.
  const Case cases[] = {
      {L"a=1&b=x+y", {L"a", L"b"}, {L"1", L"x y"}},
      {L"n=%41%42c", {L"n"}, {L"ABc"}},
      {L"n=%E9t%e9", {L"n"}, {L"\u00e9t\u00e9"}},
      {L"n=50%4", {L"n"}, {L"50%4"}},
      {L"n=%zz&m=%", {L"n", L"m"}, {L"%zz", L"%"}},
      {L"%41=v&&flag", {L"A", L"flag"}, {L"v", L""}},
      {L"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.data)));
    // Starts with an old entry to show that the lists are replaced and not added to, even for
    // empty data.
    std::vector<CString> names{CString(L"old")};
    std::vector<CString> values;
    SimpleBrowser::ParsePostData(CString(c.data), names, values);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(values, c.values);
  }
}

TEST_F(HtmlView, ResourcesAreDecodedByTheirLeadingBytes) {
  Go("page2.htm");
  const std::string title = "<html><head><title>Gr\u00f6\u00dfe</title></head><body>x</body></html>";
  const std::wstring wide = pm::Utf8ToWide(title);
  struct Case {
    const char* what;
    std::string bytes;
    const wchar_t* shown;
  };
  // Each title can be read correctly only if the right decoding was chosen; byte 0x80, for one, is
  // the euro sign in code page 1252. The last case passes its length, because its zero bytes would
  // otherwise end the string early.
  const Case cases[] = {
      {"UTF-16 with a byte-order mark", "\xff\xfe" + pm::WideToUtf16LEBytes(wide), L"Gr\u00f6\u00dfe"},
      {"UTF-16 starting <HTML", pm::WideToUtf16LEBytes(wide), L"Gr\u00f6\u00dfe"},
      {"UTF-16 starting <html>, lower case", pm::WideToUtf16LEBytes(L"<html><title>\u03a9</title>"), L"\u03a9"},
      {"code page 1252", "<html><title>Caf\xe9 \x80</title></html>", L"Caf\u00e9 \u20ac"},
      {"short UTF-16 text is not taken for UTF-16", std::string("<\0H\0", 4), L""},
  };
  UINT id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimpleBrowser::RegisterResource(id, c.bytes);
    // The id moves on after the load, so every case has a resource of its own.
    browser.LoadFromResource(id++);
    ui.RunUntilIdle();
    if (*c.shown) {
      EXPECT_EQ(browser.GetLocationName(), CString(c.shown));
    } else {
      // Nothing is said about how the short text is shown, just that the title of the page before
      // it is gone.
      EXPECT_NE(browser.GetLocationName(), CString(L"Second page"));
    }
  }
  // A missing resource leaves the page cleared and empty.
  browser.LoadFromResource(999);
  ui.RunUntilIdle();
  // Without a title the name falls back to the address, so equal values mean that no title was
  // found.
  EXPECT_EQ(browser.GetLocationName(), browser.GetLocationURL()) << "no title";
  // Every one of the 600 x 300 pixels is white: neither the old page nor an error text is left in
  // the view.
  EXPECT_EQ(Count(View(), RGB(255, 255, 255)), kViewWidth * kViewHeight);
}

}  // namespace
