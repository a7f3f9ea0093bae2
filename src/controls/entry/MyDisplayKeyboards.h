#pragma once
// The two key strips a field types with: the function button panel (styles 0 and 1) and the
// soft-key bar (style 2).

#include "controls/entry/MyDisplay.h"

class MyDisplay::KeyboardInterfaceOld : public MyDisplay::KeyboardInterface {
 public:
  void NextPage() override;
  int GetLastPage() override;
  int GetPage() override;
  const KeyCaption* GetKeyTable(int page) override;
  int GetKeyIndex(UINT vk) override;
  UINT GetPageKey() override;
  bool IsKeyActive(UINT vk) override;
  bool IsControlPage(int page) override;
  UINT TranslateKey(int page, UINT vk) override;
};

class MyDisplay::KeyboardInterfaceNew : public MyDisplay::KeyboardInterface {
 public:
  void NextPage() override;
  int GetLastPage() override;
  int GetPage() override;
  const KeyCaption* GetKeyTable(int page) override;
  int GetKeyIndex(UINT vk) override;
  UINT GetPageKey() override;
  bool IsKeyActive(UINT vk) override;
  bool IsControlPage(int page) override;
  UINT TranslateKey(int page, UINT vk) override;
};
