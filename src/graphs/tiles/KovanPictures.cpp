/*
 * Loads the board pictures and repaints everything but their black in one shared background
 * colour. Get and SetBackground both trigger the single load, which takes its starting background
 * from the theme; after that SetBackground repaints only when the colour changes. A file that
 * gives no picture leaves a null slot, which Get hands out and Recolour skips.
 */
#include "graphs/tiles/KovanPictures.h"

#include <utility>

#include "controls/BitmapBuffer.h"
#include "controls/Theme.h"
#include "core/fs/AppPaths.h"
#include "core/log/Logger.h"

namespace {

constexpr COLORREF kDrawing = RGB(0, 0, 0);
constexpr int kBackgroundStyle = 0;

}  // namespace

KovanPictures::KovanPictures(Files files) : files_(std::move(files)) {}

KovanPictures::~KovanPictures() = default;

KovanPictures& KovanPictures::Program() {
  // Never destroyed: the pictures live as long as the program, past the theme's end.
  static KovanPictures* pictures = [] {
    const AppPaths& paths = AppPaths::Get();
    Files files;
    for (int i = 0; i < kCount; ++i) files[static_cast<std::size_t>(i)] = paths.KovanPictureFiles[i];
    return new KovanPictures(std::move(files));
  }();
  return *pictures;
}

BitmapBuffer* KovanPictures::Get(Picture picture) {
  if (!loaded_) Load();
  if (picture < 0 || picture >= kCount) return nullptr;
  return pictures_[static_cast<std::size_t>(picture)].get();
}

void KovanPictures::Load() {
  // Set before any file is read, so a picture that fails is not tried again by later calls.
  loaded_ = true;
  ++loads_;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    auto picture = std::make_unique<BitmapBuffer>();
    if (picture->LoadFromFile(files_[i])) {
      pictures_[i] = std::move(picture);
    } else {
      MainLog.WriteLog(Logger::kDefaultLevel, L"KovanPictures: \"%s\" gives no picture", files_[i]);
    }
  }
  background_ = GetTheme().colourSets[kBackgroundStyle].colour;
  Recolour();
}

void KovanPictures::SetBackground(COLORREF colour) {
  // Loading has to come first: Load takes the background from the theme and would later overwrite
  // the colour given here.
  if (!loaded_) Load();
  if (colour == background_) return;
  background_ = colour;
  Recolour();
}

void KovanPictures::Recolour() {
  for (auto& picture : pictures_) {
    if (picture != nullptr) picture->RecolourAllBut(kDrawing, background_);
  }
}
