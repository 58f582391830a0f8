#pragma once
// The rarities of an animal's head, body and legs, fixed at construction.
#include "game/core/rare_type.h"

namespace game {

class PartRare {
 public:
  // Head, body, legs: the order every caller (and the farm save) relies on.
  constexpr PartRare(int headRare = 0, int bodyRare = 0, int legsRare = 0)
      : _headRare(static_cast<RareType>(headRare)),
        _bodyRare(static_cast<RareType>(bodyRare)),
        _legsRare(static_cast<RareType>(legsRare)) {}

  constexpr int HeadRare() const { return static_cast<int>(_headRare); }
  constexpr int BodyRare() const { return static_cast<int>(_bodyRare); }
  constexpr int LegsRare() const { return static_cast<int>(_legsRare); }

 private:
  RareType _headRare;
  RareType _bodyRare;
  RareType _legsRare;
};

}  // namespace game
