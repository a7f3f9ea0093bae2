#pragma once
// The small lists of the settings menu: the date format with the local date and time, the
// touch screen, the keypad backlight, and the commands of the function buttons.

#include <cstdint>
#include <vector>

#include "controls/entry/TypedNumbers.h"
#include "controls/lists/ModalParamDlg.h"
#include "platform/base/WinTime.h"
#include "settings/InstrumentGlobals.h"

// Date format and local time. With date format 2 (the 12-hour clock) the edited hour is kept
// in 12-hour form with the afternoon flag, else in 24-hour form; a change of the format
// converts it at once.
class CDateTimeDialog : public ModalParamDlg {
 public:
  static constexpr UINT kDateFormatRow = 11;
  static constexpr UINT kFieldRow = 12;
  static constexpr UINT kAfternoonRow = 13;
  // A typed date or time field: what the field holds; the calendar's rule then brings a day
  // or an hour beyond its range within it.
  static constexpr NumberLimits kFieldLimits{0.0, 65535.0, true};

  // Copies the options and reads the local time.
  void SetGlobals(const InstrumentGlobals& globals);
  // Writes the date format into the options and sets the local time; a failure is logged
  // and shown. False when the clock could not be set.
  bool SetSystemTime(InstrumentGlobals& globals);

  const SYSTEMTIME& GetTime() const { return time_; }
  std::int32_t GetAfternoon() const { return afternoon_; }
  std::int32_t GetDateFormat() const { return globals_.dateFormat; }
  // The edited time in 24-hour form.
  SYSTEMTIME GetTime24() const;

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override;
  void CheckValue(const CString& text, UINT rowId) override;
  bool UsesTextEditor(UINT) override { return true; }

 private:
  bool TwelveHours() const { return globals_.dateFormat == 2; }
  InstrumentGlobals globals_;
  SYSTEMTIME time_{};
  std::int32_t afternoon_ = 0;
};

// A list of one option over a copy of the global options; the caller takes the copy back
// when the list ends with OK.
class GlobalOptionDlg : public ModalParamDlg {
 public:
  void SetGlobals(const InstrumentGlobals& globals) { globals_ = globals; }
  const InstrumentGlobals& GetGlobals() const { return globals_; }
  void OnChoice() override { TakeChoiceValue(); }

 protected:
  InstrumentGlobals globals_;
};

class TouchscreenDlg : public GlobalOptionDlg {
 public:
  static constexpr UINT kTouchRow = 30;
  void FillRows() override;
  void FillChoices(UINT rowId) override;
};

class KeyboardDlg : public GlobalOptionDlg {
 public:
  static constexpr UINT kBacklightRow = 31;
  void FillRows() override;
  void FillChoices(UINT rowId) override;
};

// A settings-menu command offered to the function buttons.
struct ShortcutEntry {
  std::uint32_t command = 0;
  bool offered = true;
};

class ShortcutsDlg : public ModalParamDlg {
 public:
  static constexpr UINT kButtonRow = 1;

  // The buttons' commands (0 = not assigned), the selected button (negative: all) and the
  // settings-menu entries that may be assigned.
  void SetShortcuts(const std::vector<std::uint32_t>& shortcuts, int selected, std::vector<ShortcutEntry> entries);
  const std::vector<std::uint32_t>& GetShortcuts() const { return shortcuts_; }

  void FillRows() override;
  void FillChoices(UINT rowId) override;
  void OnChoice() override { TakeChoiceValue(); }

  static CString CommandText(std::uint32_t command);

 private:
  std::vector<std::uint32_t> shortcuts_;
  int selected_ = -1;
  std::vector<ShortcutEntry> entries_;
};
