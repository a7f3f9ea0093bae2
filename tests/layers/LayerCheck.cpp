/*
 * Reads a table of folders and layer numbers, then walks the source and test trees and reports
 * quoted includes that point to another folder of the same or a higher layer. CheckLayers drives
 * it: the table is read first, CheckTree assigns each source file to a table folder, and CheckFile
 * compares that folder's layer with those of its includes. All steps append to one list of
 * findings, so a bad line or file does not stop the rest.
 */
#include "layers/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pm::test {

namespace fs = std::filesystem;

namespace {

std::string Generic(const fs::path& p) { return p.generic_string(); }

// The quoted target of an #include line, or empty.
std::string QuotedInclude(const std::string& line) {
  // Blanks are allowed before and after the '#', so an indented "#  include" is recognised too.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  const std::size_t open = line.find('"', i + 7);
  if (open == std::string::npos) return {};
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) return {};
  return line.substr(open + 1, close - open - 1);
}

std::string Describe(const std::string& folder, int layer) {
  return folder + " (layer " + std::to_string(layer) + ")";
}

void CheckFile(const LayerTable& table, const fs::path& root, const fs::path& file, const std::string& folder,
               std::vector<LayerFinding>& findings) {
  // at() throws for an unknown folder, so the caller passes only a folder that FolderOf found in
  // the table.
  const int own = table.at(folder);
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string target = QuotedInclude(line);
    // Lines that are no quoted include give an empty target and leave here as well.
    if (target.find('/') == std::string::npos) continue;  // a file beside it
    const std::string other = FolderOf(table, target);
    // A path that matches no table folder is passed over, not reported.
    if (other.empty() || other == folder) continue;
    const int layer = table.at(other);
    if (layer < own) continue;
    const char* how = layer == own ? " includes sideways " : " includes upward ";
    findings.push_back({Generic(fs::relative(file, root)), number,
                        Describe(folder, own) + how + "\"" + target + "\" of " + Describe(other, layer)});
  }
}

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

void CheckTree(const LayerTable& table, const fs::path& root, const std::string& tree,
               std::vector<LayerFinding>& findings) {
  const fs::path base = root / tree;
  if (!fs::is_directory(base)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(base))
    if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  // The directory iterator gives no fixed order; sorting makes the findings come out the same on
  // each run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string relative = Generic(fs::relative(file, base));
    if (tree == "tests") {
      const std::string top = relative.substr(0, relative.find('/'));
      if (top == "common" || top == "layers" || top == "data") continue;
    }
    const std::string folder = FolderOf(table, relative);
    if (folder.empty()) {
      findings.push_back({Generic(fs::relative(file, root)), 0, "its folder is not in the layer table"});
      continue;
    }
    CheckFile(table, root, file, folder, findings);
  }
}

}  // namespace

LayerTable ReadLayerTable(const fs::path& file, std::vector<LayerFinding>& findings) {
  LayerTable table;
  std::ifstream in(file);
  if (!in) {
    findings.push_back({Generic(file), 0, "the layer table cannot be read"});
    return table;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string folder;
    if (!(fields >> folder)) continue;
    int layer = 0;
    std::string rest;
    // A second word after the number, a number below 1 or a repeated folder is refused: "core 1 x"
    // and "core 0" are both findings. A repeated folder keeps its first layer.
    if (!(fields >> layer) || layer <= 0 || (fields >> rest) || table.count(folder) != 0) {
      findings.push_back({Generic(file), number, "not a line \"folder layer\" of a new folder"});
      continue;
    }
    table[folder] = layer;
  }
  return table;
}

std::string FolderOf(const LayerTable& table, const std::string& relativePath) {
  std::string best;
  for (const auto& [folder, layer] : table) {
    // The '/' after the prefix keeps "core" from claiming "corelib/A.h", and the size test comes
    // first so that the index is in range.
    const bool inside = relativePath.size() > folder.size() && relativePath.compare(0, folder.size(), folder) == 0 &&
                        relativePath[folder.size()] == '/';
    if (inside && folder.size() > best.size()) best = folder;
  }
  return best;
}

std::vector<LayerFinding> CheckLayers(const fs::path& root) {
  std::vector<LayerFinding> findings;
  const LayerTable table = ReadLayerTable(root / "src" / "layers.txt", findings);
  // With no layers at all, each file would be reported as lying in an unknown folder, so the read
  // error stands alone.
  if (table.empty()) return findings;
  CheckTree(table, root, "src", findings);
  CheckTree(table, root, "tests", findings);
  return findings;
}

}  // namespace pm::test
