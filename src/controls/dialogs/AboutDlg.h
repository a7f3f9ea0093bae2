#pragma once
// The about box: version, when the program file was built and installed, the space on the
// work folder's disc and on the data volume, the battery charge (refreshed every 5 s) and
// the calibration dates, as label-value rows. F2 (F3 on the buttons) exports the log
// files into "Log" of the data volume; F7 (F10) shows the battery levels instead of the
// rows; F6 (Tab) opens the key test and, with the service marker "mirebald.flg" on the
// volume, F5 (F2) the window position dialog.

#include <array>

#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/MyDialog.h"

class AboutDlg : public MyDialog {
 public:
  static constexpr int kRowCount = 10;
  static constexpr int kDetailLines = 2;
  static constexpr UINT_PTR kBatteryTimer = 0;
  static constexpr UINT kBatteryMs = 5000;
  static constexpr int kMargin = 10;
  static constexpr int kRowGap = 2;
  // The row of the battery value and of the data volume's free space.
  static constexpr int kFlashRow = 6;
  static constexpr int kBatteryRow = 7;

  AboutDlg();
  ~AboutDlg() override;

  bool OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  void FormatBatteryPercent();
  void ShowDetails();
  // Copies the log files into "Log" of the data volume, replacing what was there.
  void ExportLogs();

  bool IsDetailsShown() const { return detailsShown_; }
  bool HasServiceFlag() const { return serviceFlag_; }
  const MyStaticDisplay& RowLabel(int row) const { return labels_[static_cast<std::size_t>(row)]; }
  const MyStaticDisplay& RowValue(int row) const { return values_[static_cast<std::size_t>(row)]; }
  const MyStaticDisplay& DetailLine(int line) const { return details_[static_cast<std::size_t>(line)]; }

 protected:
  void OnTimer(UINT_PTR id) override;

 private:
  void SetKeys();
  void CreateRows();
  // The rows placed; returns the dialog's height. width is set.
  int LayOutRows(int& width);
  void ToggleDetails();
  void OpenWindowPosDlg();
  void OpenKeyTest();

  bool detailsShown_ = false;
  bool serviceFlag_ = false;
  std::array<MyStaticDisplay, kRowCount> labels_;
  std::array<MyStaticDisplay, kRowCount> values_;
  std::array<MyStaticDisplay, kDetailLines> details_;
  MyStaticDisplay* batteryValue_ = nullptr;
  CString exportLogLabel_;
  CString windowPosLabel_;
};
