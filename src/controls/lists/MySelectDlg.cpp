/*
 * Fills a select list with rows that have texts, an id and perhaps a tag, but no bound value.
 */
#include "controls/lists/MySelectDlg.h"

#include "core/text/TextHelpers.h"

MySelectDlg::MySelectDlg() { SetNoticeMessage(kAltNoticeMessage); }

MySelectDlg::~MySelectDlg() { DestroyWindow(); }

void MySelectDlg::AddOption(const CString& label, UINT id, const CString& prefix, const CString& secondText,
                            const CString& rightText, const CString& labelSuffix) {
  AddItem(label, CString(), id, nullptr, nullptr, 0, prefix, secondText, 0, true, rightText, labelSuffix);
}

void MySelectDlg::AddOptionWithTag(const CString& label, const std::uint64_t* tag, UINT id, const CString& prefix,
                                   const CString& secondText, const CString& rightText, const CString& labelSuffix) {
  // Stays set from here on, even if tag is null and the row's tag reads 0.
  tagged_ = true;
  AddItem(label, CString(), id, nullptr, nullptr, 0, prefix, secondText, 0, true, rightText, labelSuffix, tag);
}

void MySelectDlg::AddOptions(std::vector<CString>& texts, bool sort) {
  if (sort) SortTexts(texts);
  // Each of these rows gets id 0, so only text or index tells them apart.
  for (const CString& text : texts) AddOption(text, 0);
}
