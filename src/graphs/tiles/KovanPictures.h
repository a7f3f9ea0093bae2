#pragma once
// The seven pictures of the KOVAN board, loaded from their files once, at the first use of
// any of them, and kept until the program ends. Everything in a picture but its black
// drawing takes one background colour, so that the drawing stands out on the board.
// User-interface thread only.

#include <array>
#include <memory>
#include <string>

#include "platform/base/WinTypes.h"

class BitmapBuffer;

class KovanPictures {
 public:
  // In the order of the folder layout's picture files.
  enum Picture { kUnbalance, kLooseness, kMisalignment, kOther, kBearing, kMotor, kIso, kCount };
  using Files = std::array<std::wstring, kCount>;

  explicit KovanPictures(Files files);
  ~KovanPictures();
  KovanPictures(const KovanPictures&) = delete;
  KovanPictures& operator=(const KovanPictures&) = delete;

  // The program's pictures, from the "kovan" folder of the bitmap folder.
  static KovanPictures& Program();

  // Null when its file gave no picture.
  BitmapBuffer* Get(Picture picture);
  BitmapBuffer* GetMotor() { return Get(kMotor); }
  BitmapBuffer* GetBearing() { return Get(kBearing); }
  BitmapBuffer* GetIso() { return Get(kIso); }
  BitmapBuffer* GetUnbalance() { return Get(kUnbalance); }
  BitmapBuffer* GetLooseness() { return Get(kLooseness); }
  BitmapBuffer* GetMisalignment() { return Get(kMisalignment); }
  BitmapBuffer* GetOther() { return Get(kOther); }

  // Recolours the loaded pictures when the colour differs from the one they have.
  void SetBackground(COLORREF colour);
  COLORREF GetBackground() const { return background_; }
  // How often the files were read (at most once).
  int GetLoadCount() const { return loads_; }

 private:
  void Load();
  void Recolour();

  Files files_;
  std::array<std::unique_ptr<BitmapBuffer>, kCount> pictures_;
  bool loaded_ = false;
  COLORREF background_ = 0;
  int loads_ = 0;
};
