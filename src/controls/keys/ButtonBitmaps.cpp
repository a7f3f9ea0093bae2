/*
 * Keeps one prepared bitmap per ButtonPicture in a static array, filled from a table of recipes.
 * Loading takes sizes from the soft-key rectangles and the background from the theme, so both must
 * be set up first. GetButtonPicture lends out pointers that end with the next load or free;
 * whoever stored one has to fetch it again.
 */
#include "controls/keys/ButtonBitmaps.h"

#include <array>
#include <memory>

#include "controls/MemBitmap.h"
#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/layout/AppearanceSetup.h"
#include "core/log/Logger.h"

namespace {

constexpr int kCount = static_cast<int>(ButtonPicture::kCount);

enum class Group { kLeft, kRight, kBottom };

struct PictureRecipe {
  const wchar_t* skinName;
  Group sizeOf;
  int mirror;
};

// Indexed by ButtonPicture, so the rows must keep the order of that enum: row 9, counted from 0,
// is kUpMirrored and reuses the skin's "up" with mirror 1. A row left out would still compile and
// leave a null name at the end.
constexpr std::array<PictureRecipe, kCount> kPictures = {{
    {L"empty-l", Group::kLeft, 0},      {L"empty-r", Group::kRight, 0}, {L"empty-b", Group::kBottom, 0},
    {L"up", Group::kRight, 0},          {L"down", Group::kRight, 0},    {L"left", Group::kRight, 0},
    {L"right", Group::kRight, 0},       {L"start", Group::kRight, 0},   {L"stop", Group::kLeft, 0},
    {L"up", Group::kRight, 1},          {L"down", Group::kRight, 1},    {L"stop", Group::kRight, 1},
    {L"empty-sel-l", Group::kRight, 1}, {L"poweroff", Group::kBottom, 0},
}};

std::array<std::unique_ptr<MemBitmap>, kCount>& Pictures() {
  static auto* pictures = new std::array<std::unique_ptr<MemBitmap>, kCount>();
  return *pictures;
}

const RECT& FirstButton(Group group) {
  switch (group) {
    case Group::kLeft: return SoftKeyButtons.left[0];
    case Group::kRight: return SoftKeyButtons.right[0];
    default: return SoftKeyButtons.bottom[0];
  }
}

}  // namespace

void LoadButtonBitmaps() {
  FreeButtonBitmaps();
  CBrush* background = &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush];
  for (int k = 0; k < kCount; ++k) {
    const PictureRecipe& recipe = kPictures[static_cast<std::size_t>(k)];
    const RECT& button = FirstButton(recipe.sizeOf);
    auto picture = std::make_unique<MemBitmap>();
    picture->Load(&GetSkin().GetKeyPicture(recipe.skinName), button.right - button.left, button.bottom - button.top,
                  background, recipe.mirror);
    if (picture->IsEmpty()) {
      MainLog.WriteLog(Logger::kDefaultLevel, L"button picture %s missing", recipe.skinName);
      // The slot was emptied at the start, so skipping leaves it null.
      continue;
    }
    Pictures()[static_cast<std::size_t>(k)] = std::move(picture);
  }
}

void FreeButtonBitmaps() {
  for (auto& picture : Pictures()) picture.reset();
}

MemBitmap* GetButtonPicture(ButtonPicture which) {
  const int k = static_cast<int>(which);
  if (k < 0 || k >= kCount) return nullptr;
  return Pictures()[static_cast<std::size_t>(k)].get();
}
