#pragma once
// The 3-D view of the ZEP page: the project's machine model with its measuring directions
// coloured by whether they have data, the selection stepped by the page's arrow keys, the
// suggested point blinking, and the operating deflection shape of the measured records
// animated on the model. The page creates it in its graph area and drives it.

#include <string>

#include "core/fs/UtilsError.h"
#include "zep/Record.h"
#include "zepview/ModelView.h"

namespace zep {

class ZepWindow : public ModelView {
 public:
  static constexpr UINT_PTR kAnimationTimer = 1;
  static constexpr UINT_PTR kBlinkTimer = 2;
  static constexpr UINT kAnimationPeriodMs = 50;
  static constexpr UINT kBlinkPeriodMs = 250;

  // A visible child of the parent at the rectangle; the blink timer runs from now on.
  ZepWindow(CWnd* parent, const RECT& rect);
  ~ZepWindow() override;

  // The model of the file, the selection on its first direction and its saved camera when
  // it has one; no fit. A missing file is the empty model of a project that has none yet; a
  // file that cannot be read gives the empty model too, and false with why in failure
  // (when given), for the page to tell.
  bool LoadModel(const std::wstring& path, utils::UtilsError* failure = nullptr);
  // Whether the model has a measuring direction of the number.
  bool HasDirection(int id) const;
  // The bounding sphere of the model fills (1 - the margin) of the smaller client side.
  void FitModel();
  // The largest drawn deflection as a fraction 0.2 · x (x limited to 0 .. 1) of the model
  // radius; a value that is not finite gives 0.
  void SetScaleFraction(double x);
  double GetScaleFraction() const { return scaleFraction_; }
  // Takes a copy of the index and starts the time again.
  void SetRecordIndex(const RecordMap& map);
  const RecordMap& GetRecordIndex() const { return records_; }

  void StartAnimation();
  void StopAnimation();
  void StopAnimationTimer();
  // One animation tick's time increment times 20; 1 without components.
  double GetTimeStep() const;
  double GetDeflectionFactor() override;

  const MeshModel& Model() const override { return model_; }

 protected:
  double GetDirectionValue(const MeshDirection& direction) override;
  CFont* TextFont() const override;
  POINT AxesOrigin(CDC* dc, const CRect& client) const override;
  void ApplyStoredSize(int width, int height) override;
  void OnTimer(UINT_PTR id) override;

 private:
  MeshModel model_;
  RecordMap records_;
  UINT_PTR blinkTimer_ = 0;
  double scaleFraction_ = 0.5;
};

}  // namespace zep
