#pragma once
// The main window's battery indicator: the charge as a picture (styles 1 and 2) or as a
// drawn battery with its percentage (style 0). At or below the critical level while not
// charging it enters the low state: it blinks every 500 ms and pages warn before they
// measure. A double click asks the main window for a screenshot when the settings allow.

#include <array>
#include <string>

#include "controls/BitmapBuffer.h"
#include "controls/CWndDoubleBuffer.h"
#include "platform/base/CString.h"

class BatteryChecker : public CWndDoubleBuffer {
 public:
  static constexpr UINT_PTR kBlinkTimerId = 1;
  static constexpr UINT kBlinkMs = 500;
  static constexpr UINT kScreenshotMessage = WM_APP + 0x25;
  static constexpr int kPictureCount = 7;
  // Picture indexes: the blink partner of "10.bmp", and the full battery.
  static constexpr int kBlinkPicture = 0;
  static constexpr int kLowPicture = 1;
  static constexpr int kMinLevelWidth = 5;
  static constexpr int kDefaultCritical = 6;
  static constexpr int kDefaultShutdown = 4;
  // The colour left out of the pictures.
  static constexpr COLORREF kTransparentColour = RGB(150, 123, 21);
  // The picture files in index order.
  static const wchar_t* const kPictureNames[kPictureCount];

  BatteryChecker() = default;
  ~BatteryChecker() override = default;

  // Reads the levels, loads the pictures of the style from the program's picture folder,
  // places and creates the indicator and shows the current charge.
  BOOL Init(CWnd* parent);
  // The same with the pictures of <pictureFolder>/battery (battery2 in style 2).
  BOOL Init(CWnd* parent, const std::wstring& pictureFolder);
  // Reads the power status (at most 100 %) and updates; the second form answers the low
  // state afterwards.
  void Refresh();
  bool RefreshLow();
  // Refreshes; false when the battery is not low. When low, the "Battery Low" box asks:
  // with ask, Continue (false) or Stop Meas (true); without it, OK (true).
  bool Check(bool ask);
  // Stores a new reading and redraws when it shows differently.
  void Update(int percentage, bool charging);

  // Picture index of a percentage (1 to 6).
  static int PictureIndexFor(int percentage);

  int GetPercentage() const { return percentage_; }
  const CString& GetPercentageText() const { return percentageText_; }
  bool IsCharging() const { return charging_; }
  bool IsLow() const { return low_; }
  bool IsPictureMode() const { return pictureMode_; }
  int GetPictureIndex() const { return pictureIndex_; }
  // The picture drawn last (the blink partner at index 1 while the blink phase is on);
  // -1 when none was drawn.
  int GetShownPicture() const { return shownPicture_; }
  bool GetBlinkPhase() const { return blink_; }
  // The critical and shutdown levels of the settings (section "BATTERY LEVELS").
  static void ReadBatteryLevels(int& critical, int& shutdown);
  int GetCriticalLevel() const { return critical_; }
  int GetShutdownLevel() const { return shutdown_; }
  const CRect& GetBodyRect() const { return body_; }
  const CRect& GetLevelRect() const { return level_; }
  const CRect& GetTipRect() const { return tip_; }
  BitmapBuffer& Picture(int index) { return pictures_[static_cast<std::size_t>(index)]; }

  void Draw(CDC* dc) override;

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;

 private:
  void ReadLevels();
  void LoadPictures(const std::wstring& pictureFolder, bool newLook);
  CRect PlaceIndicator(const CRect& client);
  void LayOutBattery(int width, int height);
  void DrawBattery(CDC* dc);
  void DrawNow();

  CFont font_;
  bool blink_ = false;
  bool pictureMode_ = false;
  int pictureIndex_ = -1;
  int shownPicture_ = -1;
  CRect body_;
  CRect level_;
  CRect tip_;
  int percentage_ = -1;
  CString percentageText_;
  bool charging_ = false;
  int greenLimit_ = 30;
  int yellowLimit_ = 10;
  int critical_ = kDefaultCritical;
  int shutdown_ = kDefaultShutdown;
  bool low_ = false;
  std::array<BitmapBuffer, kPictureCount> pictures_;
};

// The program's battery indicator.
BatteryChecker& GetBatteryChecker();
