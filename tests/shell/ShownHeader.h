#pragma once
// What a page's header shows: the texts of the bar in sight, the second bar's where it lies
// over the classic one.

#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "shell/Screen.h"

namespace pm::test {

inline std::vector<std::string> ShownHeader(Screen& page) {
  std::vector<std::string> texts;
  CMyStatusBar& bar = page.StatusBarNew().IsWindowVisible() ? page.StatusBarNew() : page.StatusBar();
  if (!bar.IsWindowVisible()) return texts;
  if (!bar.GetTitle().IsEmpty()) texts.push_back(WideToUtf8(bar.GetTitle().str()));
  for (int i = 0; i < bar.GetPaneCount(); ++i) {
    const StatusPane& pane = bar.GetPane(i);
    for (const CString* text : {&pane.mainText, &pane.centredText, &pane.rightText}) {
      if (!text->IsEmpty()) texts.push_back(WideToUtf8(text->str()));
    }
  }
  return texts;
}

}  // namespace pm::test
