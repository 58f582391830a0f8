#pragma once
// Marks an extra head anchor on a body template: assembly puts another copy of the head here.
#include "engine/core/component.h"

namespace game {

class AdditionalHead : public engine::Component {};

}  // namespace game
