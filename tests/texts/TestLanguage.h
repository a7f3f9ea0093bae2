#pragma once
// Loads a small language file (a few sections of translated texts) into the text
// catalogue, as the program does when the user switches the language. What the loader
// logs goes to a temporary main log.

#include <string>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "settings/TextCatalogue.h"

namespace pm::test {

class TestLanguage {
 public:
  // sections: the file's lines after the byte-order mark, with CR LF line ends.
  void Load(const std::wstring& sections) {
    const std::string path = dir_.File("language.txt");
    WriteFileBytes(path, "\xFF\xFE" + pm::WideToUtf16LEBytes(sections));
    g_TextCatalogue.LoadLanguage(CString(pm::Utf8ToWide(path)), CString());
  }

 private:
  TempDir dir_;
  MainLogCapture log_;
};

}  // namespace pm::test
