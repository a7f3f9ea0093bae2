#pragma once
// The pens of the alarm levels, made from the levels' colours on first use and kept for
// as long as anything draws with them.

#include <cstdint>
#include <map>
#include <memory>

#include "controls/PenBrush.h"

namespace Json {
class Value;
}

// The colour of an alarm level's "color": a text "#" with one to six hexadecimal digits
// read as one number (so "#0099FF" is red FF, green 99, blue 00), or an unsigned number
// taken as it is; anything else is black (0).
COLORREF ParseAlarmColour(const Json::Value& color);

class AlarmPens {
 public:
  // The pen of the level with that id. On a miss, a pen is made for every level of the
  // array with an unsigned "id" that has none yet (pens once handed out stay as they are);
  // null when the id is still unknown.
  PenBrush* Get(std::uint32_t id, const Json::Value& alarms);
  // The pen already made for the id, or null; makes nothing.
  PenBrush* Find(std::uint32_t id) const;
  // The slot of the id, made empty when missing; a pen put into it belongs to the table.
  std::unique_ptr<PenBrush>& Set(std::uint32_t id) { return pens_[id]; }
  // The pen of the id; std::out_of_range for an id that has no slot (nothing is made).
  PenBrush& At(std::uint32_t id) const;
  // Deletes every pen and brush; pens handed out before are gone.
  void Clear();
  std::size_t Count() const { return pens_.size(); }

 private:
  std::map<std::uint32_t, std::unique_ptr<PenBrush>> pens_;
};

// The names the limit drawing uses for the table and its pens.
using ColourTable = AlarmPens;
using ColourPenBrush = PenBrush;
