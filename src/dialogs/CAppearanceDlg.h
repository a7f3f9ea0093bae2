#pragma once
// The appearance list (interface style, right-hand keys, background colour scheme with the
// named scheme files that can be deleted or written to the data volume, button text colour)
// and the language list, on copies of the global options record.

#include <string>
#include <vector>

#include "controls/lists/ModalParamDlg.h"
#include "settings/InstrumentGlobals.h"

class CAppearanceDlg : public ModalParamDlg {
 public:
  enum RowId : UINT { kSchemeRow = 21, kStyleRow = 22, kRightButtonsRow = 23, kButtonTextRow = 24 };
  static constexpr std::int32_t kCreateScheme = 3;

  // The scheme files are looked for in the folder (the colours folder unless another is given).
  CAppearanceDlg();
  explicit CAppearanceDlg(std::wstring schemeFolder);

  // Copies the record, takes the style and right-buttons flag the program runs with and
  // lists the scheme files.
  void SetGlobals(const InstrumentGlobals& globals);
  // The style and flag the dialog opens on, in place of the running ones (what the next
  // start takes); the rows offered still follow the running style.
  void SetStyle(std::int32_t style, bool rightButtons);
  // The edited record; the style is the dialog's, the flag the dialog's with style 2, else
  // the one the dialog opened on.
  const InstrumentGlobals& GetGlobals(std::int32_t& style, bool& rightButtons) const;
  const std::vector<CString>& GetSchemes() const { return schemes_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void SelectCurrentChoice(UINT rowId) override;
  void Hook114() override;  // the highlighted entry changed
  void Hook116() override;  // the delete key in the open choices

 private:
  // The highlighted scheme file's name, or empty when the entry is no scheme file.
  CString HighlightedScheme() const;
  void CreateSchemeCopy();

  std::wstring folder_;
  InstrumentGlobals globals_;
  std::int32_t style_ = 2;
  std::int32_t runningStyle_ = 2;
  BYTE rightButtons_ = 0;
  bool givenRightButtons_ = false;
  std::vector<CString> schemes_;
};

class LanguageDlg : public ModalParamDlg {
 public:
  static constexpr UINT kLanguageRow = 12;

  LanguageDlg();
  explicit LanguageDlg(std::wstring languageFolder);

  void SetGlobals(const InstrumentGlobals& globals);
  const InstrumentGlobals& GetGlobals() const { return globals_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;

 private:
  std::wstring folder_;
  InstrumentGlobals globals_;
  std::vector<CString> languages_;
  std::int32_t languageIndex_ = -1;
};
