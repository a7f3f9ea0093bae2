/*
 * Each factory call builds a new resetter from the name alone.
 */
#include "boards/ResetatorBoardResetter.h"

void InstallResetatorForBoards() {
  SetBoardResetterFactory([](int, const CString& name) { return std::make_unique<ResetatorBoardResetter>(name); });
}
