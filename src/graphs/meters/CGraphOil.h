#pragma once
// The level graph of the greasing page: a staircase of 20 level bars, lit from the left up
// to the level (green through yellow to red, or all green), beside a state picture from one
// of three picture sets (green, yellow, red).

#include "controls/draw/EmfPictureList.h"
#include "graphs/meters/CGraphPlain.h"

class CGraphOil : public CGraphPlain {
 public:
  static constexpr int kBarCount = 20;

  CGraphOil();
  ~CGraphOil() override;

  // Adds the files of the three picture sets from the folder layout; a file that does not
  // load is left out of its set.
  void LoadPictures();
  // The level in percent; drawn by the next DrawLevelBars or redraw.
  void SetLevel(double level) { level_ = level; }
  void SetSingleColour(bool on) { singleColour_ = on; }
  void ShowPictureSetA() { shown_ = &setA_; }
  void ShowPictureSetB() { shown_ = &setB_; }
  void ShowPictureSetC() { shown_ = &setC_; }
  void HidePictures() { shown_ = nullptr; }
  void DrawLevelBars();
  // Picture index of the shown set (the first one when out of range), over the background.
  void DrawPicture(unsigned index);
  void Refresh() { Redraw(); }

  void OnResize(int width, int height) override;
  void Draw(CDC* dc) override;

  // Bars lit for a level: none for 0 or less or no number, else level / 5 rounded, 1 to 20.
  static int LitBars(double level);
  double GetLevel() const { return level_; }
  const RECT& GetBarsRect() const { return barsRect_; }
  const RECT& GetPictureRect() const { return pictureRect_; }
  const EmfPictureList* GetShownSet() const { return shown_; }

 private:
  void FillBars(CDC* dc);
  void FillPicture(CDC* dc, unsigned index);

  double level_ = 0.0;
  EmfPictureList setA_;
  EmfPictureList setB_;
  EmfPictureList setC_;
  EmfPictureList* shown_ = nullptr;
  RECT barsRect_{};
  RECT pictureRect_{};
  bool singleColour_ = false;
};
