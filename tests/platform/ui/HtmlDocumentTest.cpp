// Pages laid out and drawn by the HTML view's document: addresses, boxes, borders and
// pictures in place, style sheets of the page's folder, title, links and anchors, and what
// broken, huge, deep, remote or mis-encoded pages do.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/ui/GdiCanvas.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

namespace pm {
namespace {

using namespace std::string_literals;

using test::GdiCanvas;
using test::TempDir;
using test::WriteFileBytes;

// Feeds HTML to an HtmlDocument, lays it out with Render at a chosen size, paints it with Draw
// onto a canvas, and checks pixel counts, link boxes, anchor positions and log lines. The order is
// Load, Render, then Draw or any question about geometry; the title can be read straight after
// Load. The fixture supplies one folder and one document per test, and a test may load several
// pages into that document in turn. The log capture replaces the platform's log sink for as long
// as it is in scope.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds a pointer to this object, so the object must stay in place until the
    // destructor puts the previous sink back. Nested captures must end in reverse order.
    previous_ = PlatformLogSink::Set([this](const std::wstring& line) { lines.push_back(line); });
  }
  ~LogCapture() { PlatformLogSink::Set(previous_); }
  bool Has(const std::wstring& part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::wstring::npos) return true;
    }
    return false;
  }
  std::vector<std::wstring> lines;

 private:
  PlatformLogSink::Sink previous_;
};

// The path is widened byte by byte, which is right for ASCII names alone. A failed assertion here
// leaves this helper but not the test that called it.
void WriteSolidPng(const std::string& path, int w, int h, COLORREF c) {
  Surface s(w, h, OpaqueArgb(c));
  ASSERT_EQ(SaveImageFile(s, std::wstring(path.begin(), path.end()), ImageFormat::Png), ImageError::None);
}

TEST(PageAddress, ResolvesLocalAddressesAndRefusesOtherSchemes) {
  using K = PageAddress::Kind;
  struct Case {
    const wchar_t* address;
    const wchar_t* page;
    K kind;
    const wchar_t* path;
    const wchar_t* fragment;
  };
  // The rows fix these rules: schemes match in any case, outer blanks are dropped, backslashes
  // become slashes, a query is cut off, and ".." stops at the root. "%20" turns into a blank,
  // while the incomplete escape in "p%2.htm" stays as written. A file address with a host other
  // than localhost is refused.
  const Case cases[] = {
      {L"about:blank", L"/h/help.htm", K::Blank, L"", L""},
      {L"  ABOUT:BLANK ", L"", K::Blank, L"", L""},
      {L"#top", L"/h/help.htm", K::Anchor, L"", L"top"},
      {L"page2.htm", L"/h/ENG/help.htm", K::File, L"/h/ENG/page2.htm", L""},
      {L"../img/p.htm#s2", L"/h/ENG/help.htm", K::File, L"/h/img/p.htm", L"s2"},
      {L"sub\\q.htm", L"/h/help.htm", K::File, L"/h/sub/q.htm", L""},
      {L"file:///srv/d.htm", L"/h/help.htm", K::File, L"/srv/d.htm", L""},
      {L"file://localhost/srv/d.htm", L"", K::File, L"/srv/d.htm", L""},
      {L"FILE:p%202.htm?x=1", L"/h/help.htm", K::File, L"/h/p 2.htm", L""},
      {L"p%2.htm", L"/h/help.htm", K::File, L"/h/p%2.htm", L""},
      {L"/../../etc/x", L"/h/help.htm", K::File, L"/etc/x", L""},
      {L"http://example.org/a.htm", L"/h/help.htm", K::Refused, L"http://example.org/a.htm", L""},
      {L"HTTPS://example.org", L"/h/help.htm", K::Refused, L"HTTPS://example.org", L""},
      {L"javascript:alert(1)", L"/h/help.htm", K::Refused, L"javascript:alert(1)", L""},
      {L"mailto:a@b.c", L"/h/help.htm", K::Refused, L"mailto:a@b.c", L""},
      {L"file://server/share/a.htm", L"/h/help.htm", K::Refused, L"file://server/share/a.htm", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
    const PageAddress a = ResolvePageAddress(c.address, c.page);
    EXPECT_EQ(a.kind, c.kind);
    // For blank pages and bare anchors the path is left unchecked. A refused address must come
    // back exactly as it was written, capitals included.
    if (c.kind == K::File || c.kind == K::Refused) {
      EXPECT_EQ(a.path, c.path);
    }
    EXPECT_EQ(a.fragment, c.fragment);
  }
  EXPECT_EQ(ResolvePageAddress(L"b.htm#x", L"/a/i.htm").Url(), L"file:///a/b.htm#x");
  EXPECT_EQ(ResolvePageAddress(L"about:blank", L"").Url(), L"about:blank");
}

class HtmlPage : public ::testing::Test {
 protected:
  void Page(const std::string& name, const std::string& html) { WriteFileBytes(dir.File(name), html); }
  std::wstring W(const std::string& name) const { return dir.WFile(std::wstring(name.begin(), name.end())); }
  // The file's own path is passed along with its bytes because relative pictures and style sheets
  // are resolved against it. Tests that call doc.Load directly may name a page that was not
  // written to disk.
  void LoadFile(const std::string& name, int width = 300, int height = 200) {
    std::string bytes;
    ASSERT_TRUE(ReadPageFile(W(name), bytes));
    doc.Load(bytes, W(name));
    doc.Render(width, height);
  }
  TempDir dir;
  HtmlDocument doc;
};

TEST_F(HtmlPage, BoxesBordersAndPicturesAreDrawnInPlace) {
  WriteSolidPng(dir.File("green.png"), 8, 8, RGB(0, 255, 0));
  Page("p.htm",
       "<html><body style='margin:0;padding:10px'>"
       "<div style='width:50px;height:20px;background:#ff0000;border:2px solid #0000ff'></div>"
       "<img src='green.png' style='display:block;position:absolute;left:100px;top:50px'>"
       "</body></html>");
  LoadFile("p.htm");
  GdiCanvas canvas(300, 200);
  doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, 300, 200});
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF blue = RGB(0, 0, 255);
  const COLORREF green = RGB(0, 255, 0);
  // The div: content 50 x 20 at (12, 12) inside a 2-pixel blue frame from (10, 10).
  EXPECT_EQ(canvas.At(37, 22), red);
  // Counting over the whole canvas as well as probing one point shows that the box has the right
  // size and that no red is drawn elsewhere.
  EXPECT_EQ(canvas.Count(red, 0, 0, 300, 200), 50 * 20);
  // Columns 8 to 65 make 58 characters: two outside, 2 + 50 + 2 = 54 of the frame's top edge, and
  // two outside again.
  EXPECT_EQ(canvas.Row(blue, 10, 8, 66), "..######################################################..");
  EXPECT_EQ(canvas.Row(blue, 22, 8, 66), "..##"s + std::string(50, '.') + "##..");
  // The outer box is 54 * 24 = 1296 pixels and the content 1000, which leaves 296 for the frame.
  EXPECT_EQ(canvas.Count(blue, 0, 0, 300, 200), 54 * 24 - 50 * 20);
  // The picture: 8 x 8 green at (100, 50), nothing of it elsewhere.
  EXPECT_EQ(canvas.Count(green, 100, 50, 108, 58), 64);
  EXPECT_EQ(canvas.Count(green, 0, 0, 300, 200), 64);

  // Drawn scrolled up by 10 rows into a clip that holds only the lower half.
  GdiCanvas shifted(300, 200);
  // Red fills rows 12 to 31 of the page, so it moves to rows 2 to 21, all above the clip that
  // starts at row 100.
  doc.Draw(shifted.dc, POINT{0, -10}, RECT{0, 100, 300, 200});
  EXPECT_EQ(shifted.Count(red, 0, 0, 300, 200), 0);
  GdiCanvas moved(300, 200);
  doc.Draw(moved.dc, POINT{5, -10}, RECT{0, 0, 300, 200});
  // The point (37, 22) checked earlier moves by (5, -10) to (42, 12), and the picture's corner
  // moves from (100, 50) to (105, 40).
  EXPECT_EQ(moved.At(42, 12), red);
  EXPECT_EQ(moved.Count(green, 105, 40, 113, 48), 64);
}

TEST_F(HtmlPage, StyleSheetsOfThePageFolderApply) {
  std::filesystem::create_directories(dir.File("css"));
  WriteFileBytes(dir.File("css/look.css"), "div.x { background: #00ff00; width: 40px; height: 10px; }\n"
                                           "@import url('more.css');\n");
  // This file exists in the css folder and not beside the page, so resolving the import against
  // the page would leave the second box undrawn.
  WriteFileBytes(dir.File("css/more.css"), "div.y { background: #0000ff; width: 10px; height: 10px; }\n");
  Page("p.htm",
       "<html><head><link rel='stylesheet' href='css/look.css'></head>"
       "<body style='margin:0'><div class='x'></div><div class='y'></div></body></html>");
  LoadFile("p.htm");
  GdiCanvas canvas(300, 200);
  doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, 300, 200});
  EXPECT_EQ(canvas.Count(RGB(0, 255, 0), 0, 0, 300, 200), 400);
  EXPECT_EQ(canvas.Count(RGB(0, 0, 255), 0, 0, 300, 200), 100) << "imported relative to the style sheet's folder";
}

TEST_F(HtmlPage, TitleLinksAndAnchors) {
  Page("p.htm",
       "<html><head><title>  Help\n page </title></head><body>"
       "<p><a href='page2.htm'>Second page</a> and <a href='#sec2'>down</a></p>"
       "<p style='height:600px'><a name='sec1'>One</a></p>"
       "<h2 id='sec2'>Two</h2><a>no link</a></body></html>");
  LoadFile("p.htm", 400, 300);
  // The leading and trailing blanks go, and the line break with the blanks around it becomes one
  // blank.
  EXPECT_EQ(doc.Title(), L"Help page");
  // The page has four a elements, but the one with just a name and the one without attributes are
  // not links.
  ASSERT_EQ(doc.Links().size(), 2u);
  EXPECT_EQ(doc.Links()[0].href, L"page2.htm");
  EXPECT_EQ(doc.Links()[1].href, L"#sec2");
  const RECT first = doc.Links()[0].box;
  const RECT second = doc.Links()[1].box;
  EXPECT_GT(first.right - first.left, 40);
  EXPECT_GT(first.bottom - first.top, 10);
  EXPECT_LE(first.right, second.left) << "the second link follows on the same line";
  EXPECT_EQ(doc.LinkAt(POINT{(first.left + first.right) / 2, (first.top + first.bottom) / 2}), L"page2.htm");
  EXPECT_EQ(doc.LinkAt(POINT{second.left + 1, second.top + 1}), L"#sec2");
  // This point lies in the tall paragraph below the link line, where no link stands, so the answer
  // is an empty string.
  EXPECT_EQ(doc.LinkAt(POINT{first.left, first.bottom + 40}), L"");
  const int one = doc.AnchorTop(L"sec1");
  const int two = doc.AnchorTop(L"sec2");
  // The first anchor is found by its name attribute and the second by its id; both kinds must
  // work.
  EXPECT_GT(one, first.bottom);
  // The 600-pixel paragraph starts at the first anchor and pushes the heading below it by at least
  // that much.
  EXPECT_GT(two, one + 600);
  EXPECT_EQ(doc.AnchorTop(L"none"), -1);
  EXPECT_GT(doc.Height(), two);
}

TEST_F(HtmlPage, BadPagesLoadWithoutHarm) {
  struct Case {
    const char* what;
    std::string html;
  };
  std::string deep;
  // The tags are left open on purpose, so the parser has to close 2000 levels itself at the end of
  // the input.
  for (int i = 0; i < 2000; ++i) deep += "<div>";
  deep += "deep";
  std::string big = "<html><body>";
  while (big.size() < 5u * 1024u * 1024u) big += "<p>Bearing condition and vibration severity, line after line.</p>\n";
  big += "</body></html>";
  // The NUL case passes its length of 10, since the text would otherwise end at the zero byte.
  const Case cases[] = {
      {"broken markup", "<html><body><p><b>bold <i>both</p><div>open<table><tr><td>cell</body>"},
      {"2000 nested tags", deep},
      {"5 MB page", big},
      {"empty", ""},
      {"NUL bytes", std::string("<p>a\0b</p>", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same document takes each page in turn, so a bad page must also leave it fit for the next
    // Load.
    doc.Load(c.html, W("x.htm"));
    doc.Render(400, 300);
    GdiCanvas canvas(400, 300);
    doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, 400, 300});
    // An empty page has to get through all three steps, but its height is left open.
    if (!c.html.empty()) {
      EXPECT_GT(doc.Height(), 0);
    }
  }
  // The 5 MB page is laid out whole: a paragraph per line of about 20 pixels.
  doc.Load(big, W("x.htm"));
  // At a width of 2000 each paragraph fits on one line.
  doc.Render(2000, 300);
  // Each paragraph takes 66 bytes, so 5 MB hold about 79,400 of them. The bound of 70000 * 16 =
  // 1,120,000 pixels leaves room for other line heights, yet a layout that stopped early or used
  // 16-bit positions would miss it.
  EXPECT_GT(doc.Height(), 70000 * 16);
}

// Text that touches an element's edge without a blank is one word: "(" stays with the link it
// opens and "," "." ")" with the link they follow, at every width where the line breaks near
// them; the run moves to the next line whole and nothing runs past the right edge.
TEST_F(HtmlPage, TextTouchingAnElementsEdgeIsNotBrokenThere) {
  struct Case {
    const char* what;
    const char* html;
    bool inkBefore;  // the touching text stands left of the link
    bool inkAfter;   // and right of it
  };
  const Case cases[] = {
      {"opening bracket before", "own folder (<a href='x'>KT9analyser</a> and more", true, false},
      {"comma after", "own folder <a href='x'>KT9analyser</a>, and more", false, true},
      {"full stop after", "own folder <a href='x'>KT9analyser</a>. And more", false, true},
      {"brackets around, in italics", "own folder (<i><a href='x'>KT9analyser</a></i>) and more", true, true},
  };
  // Must equal the line-height in the markup below, or the one-line check on the link means
  // nothing.
  constexpr int kLine = 20;
  for (const Case& c : cases) {
    const std::string html =
        "<body style='margin:0;line-height:20px'><p style='margin:0'>Each module in a "s + c.html + "</p></body>";
    // Moving one pixel at a time makes the line end fall at each place in and around the link,
    // whatever the exact glyph widths are.
    for (int width = 120; width <= 420; ++width) {
      SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(width));
      doc.Load(html, W("x.htm"));
      doc.Render(width, 200);
      ASSERT_EQ(doc.Links().size(), 1u);
      const RECT link = doc.Links()[0].box;
      // A link split over two lines would have a box at least 40 pixels high.
      ASSERT_LT(link.bottom - link.top, 2 * kLine) << "the link itself is one word";
      EXPECT_LE(doc.Width(), width) << "nothing runs past the right edge";
      GdiCanvas canvas(width, 200);
      doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, width, 200});
      // Counts the pixels that are not white between two columns, over the link's own rows. A
      // strip 6 wide and 20 high has 120 pixels; if 110 are white, the ink is 10.
      const auto ink = [&](int x1, int x2) {
        return (x2 - x1) * (link.bottom - link.top) -
               canvas.Count(test::kWhite, x1, link.top, x2, link.bottom);
      };
      if (c.inkBefore) {
        // If the link starts at column 0, the strip is empty and the check fails, as it must: the
        // bracket was then left behind on the line above.
        EXPECT_GT(ink(std::max(0, static_cast<int>(link.left) - 6), link.left), 0)
            << "the text before is on the link's line";
      }
      if (c.inkAfter) {
        EXPECT_GT(ink(link.right, link.right + 6), 0) << "the text after is on the link's line";
      }
      // Expectations do not stop a test, so without this one broken rule could be reported again
      // for hundreds of widths.
      if (HasFailure()) return;
    }
  }
}

TEST_F(HtmlPage, MissingAndRemoteResourcesAreLoggedAndNotFetched) {
  // Must be in place before the page is loaded. The log is read after loading, layout and drawing,
  // so it does not matter which of these steps asks for a resource.
  LogCapture log;
  Page("p.htm",
       "<html><head><link rel='stylesheet' href='gone.css'>"
       "<link rel='stylesheet' href='http://example.org/look.css'></head><body>"
       "<img src='gone.png' width='20' height='20'><img src='https://example.org/pic.png'>"
       "<div style=\"background-image:url('ftp://example.org/bg.png');width:10px;height:10px\"></div>"
       "</body></html>");
  LoadFile("p.htm");
  GdiCanvas canvas(300, 200);
  doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, 300, 200});
  EXPECT_TRUE(log.Has(L"gone.css not found"));
  EXPECT_TRUE(log.Has(L"gone.png not found"));
  EXPECT_TRUE(log.Has(L"http://example.org/look.css refused"));
  EXPECT_TRUE(log.Has(L"https://example.org/pic.png refused"));
  EXPECT_TRUE(log.Has(L"ftp://example.org/bg.png refused"));
  // Each picture is asked for once, however often it is measured and drawn.
  int refusedPic = 0;
  for (const auto& l : log.lines) refusedPic += l.find(L"pic.png refused") != std::wstring::npos ? 1 : 0;
  EXPECT_EQ(refusedPic, 1);
}

TEST_F(HtmlPage, ScriptsAndStyleTextShowNothing) {
  doc.Load("<html><head><style>p { color: #ff0000 }</style></head><body style='margin:0'>"
           "<p style='margin:0;height:10px;background:#00ff00'></p>"
           "<script>document.write('<div style=\"height:500px;background:#ff0000\">');</script>"
           "<noscript>scripts are off</noscript></body></html>",
           W("x.htm"));
  doc.Render(300, 200);
  // The height is that of the green paragraph alone. A script that ran would add 500 pixels, and
  // visible script, style or noscript text would add lines.
  EXPECT_EQ(doc.Height(), 10);
  GdiCanvas canvas(300, 200);
  doc.Draw(canvas.dc, POINT{0, 0}, RECT{0, 0, 300, 200});
  EXPECT_EQ(canvas.Count(RGB(0, 255, 0), 0, 0, 300, 200), 3000);
  EXPECT_EQ(canvas.Count(RGB(255, 255, 255), 0, 0, 300, 200), 300 * 190) << "no text, nothing red";
}

TEST_F(HtmlPage, BytesThatAreNotUtf8ShowAsReplacementCharacters) {
  // The literal is split after \xff because B is a hex digit and would be read as part of the
  // escape; the same holds for the e further down.
  doc.Load("<html><head><title>A\xff" "B\xc3</title></head><body>\xe9t\xe9</body></html>", W("x.htm"));
  doc.Render(300, 200);
  // Each bad byte gives one replacement character. The second is the first half of a two-byte
  // sequence cut short by the closing tag, and it must not swallow the "<".
  EXPECT_EQ(doc.Title(), L"A\uFFFDB\uFFFD");
  doc.Load("<title>Gr\xc3\xbc\xc3\x9f" "e</title>", W("x.htm"));
  EXPECT_EQ(doc.Title(), L"Gr\u00fc\u00dfe");
}

}  // namespace
}  // namespace pm
