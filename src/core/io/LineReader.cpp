/*
 * Gives each line a fresh string stream, so parse failures end with that line.
 */
#include "core/io/LineReader.h"

bool LineReader::Next() {
  std::getline(stream_, line_, stream_.widen('\n'));
  valid_ = !stream_.fail();
  if (!valid_) return false;
  line_ += ';';
  lineStream_ = std::istringstream(line_);
  ++count_;
  return true;
}
