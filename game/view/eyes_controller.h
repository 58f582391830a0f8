#pragma once
// Rolling eyes: each of the first two eyes rolls about its local x to a random angle, and when it
// gets there, to the next one, for as long as the animal lives. With reduced motion the eyes hold
// still. A roll that is over inside its first step (a very long frame) starts the next roll on the
// following frame, never inside the same one.
//
// A roll steps once a frame, as a frame routine waiting for the next frame would (the first step at
// once, inside RotateEye), but each eye's rolls are a small state kept in the component and stepped
// from its frame hook: a new roll starts nothing and allocates nothing, and a farm full of animals
// pays for its eyes only the turning itself.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace game {

class EyesController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> _eyes;

  // Starts the eye rolling (one of two eyes at most): to an angle drawn from the cosmetic stream,
  // then to the next, until the eye goes.
  void RotateEye(engine::Transform& eye);

  void OnStart() override;
  void OnFrame() override;

 private:
  struct Roll {
    enum class Phase : std::uint8_t { Off, Draw, Hold, Turn, Settle };
    engine::Ref<engine::Transform> eye;
    engine::Transform* now = nullptr;  // eye looked up, while no object has been removed since
    Phase phase = Phase::Off;
    bool waited = false;          // the roll has waited for a frame at least once
    std::int64_t steppedFrame = -1;
    engine::Vector3 rotation{0.0f};  // the angles rolled to
    engine::Vector3 progress{0.0f};  // decides when the roll is over; what shows is the blend
    engine::Quaternion goal{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // Runs the roll up to its next wait for a frame.
  static void Step(Roll& roll);

  std::array<Roll, 2> rolls_;
  std::uint64_t removalsSeen_ = ~std::uint64_t{0};  // engine::Object::Removals() at the last look-up
};

}  // namespace game
