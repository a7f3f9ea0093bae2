#pragma once
// The windows of the program's code that run in a modal loop over a page, read from the class
// definitions of the sources: every class derived, directly or through others, from the dialog
// base (MyDialog, run by DoModal) or the settings list (ModalParamDlg, which runs its own loop),
// so that a new dialog is asked about by the ways-out sweep's table.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pm::test {

// The classes defined in the .h and .cpp files under the folders (the platform stand-ins
// excluded) that derive from one of the bases (the bases included), each with the file that
// defines it.
std::map<std::string, std::string> DerivedClasses(const std::vector<std::filesystem::path>& folders,
                                                  const std::vector<std::string>& bases);
// The modal window classes: those derived from MyDialog or ModalParamDlg.
std::map<std::string, std::string> ModalWindowClasses(const std::vector<std::filesystem::path>& folders);
// The pages (derived from Screen): a page the code runs modally has a row too, which a swept
// path must bear out (no source pattern tells which pages are run so).
std::map<std::string, std::string> PageClasses(const std::vector<std::filesystem::path>& folders);

// One modal window of the code and where the ways-out sweep meets it.
struct ModalWindowRow {
  const char* window;      // its class
  std::vector<int> pages;  // the module pages whose swept key paths open it
  const char* reason;      // with no page: why no swept path opens it (and what covers it instead)
};

// What is wrong between the classes found in the code and the rows: a modal window with no row,
// a row whose class is neither a modal window nor a page run modally by a swept path, a row with
// neither a page nor a reason.
std::vector<std::string> ModalTableProblems(const std::map<std::string, std::string>& classes,
                                            const std::map<std::string, std::string>& pages,
                                            const std::vector<ModalWindowRow>& rows);

}  // namespace pm::test
