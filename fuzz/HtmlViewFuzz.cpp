// A page of the HTML help view: parsed (markup repaired), styled, laid out at two widths,
// its links and anchors looked up. Bytes that are not UTF-8, broken markup and style sheets
// may give an odd page, never a crash, a hang or a read outside the page's folder.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/HtmlDocument.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::wstring path = fuzz::WriteScratchFolder(L"help", "", {}) + L"/page.htm";
  pm::HtmlDocument page;
  page.Load(fuzz::AsText(data, size), path);
  for (const int width : {640, 97}) {
    page.Render(width, 480);
    for (const pm::HtmlDocument::Link& link : page.Links()) {
      (void)page.LinkAt(POINT{link.box.left, link.box.top});
      const pm::PageAddress address = pm::ResolvePageAddress(link.href, path);
      if (address.kind == pm::PageAddress::Kind::Anchor) (void)page.AnchorTop(address.fragment);
    }
  }
  (void)page.Title();
  return 0;
}
