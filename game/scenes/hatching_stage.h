#pragma once
// The hatching stage and the view that drives it: a little round stage far from the farm, out of
// the farm camera's sight, with its own camera and light (inactive until an egg is cracked), the
// anchors for the egg's copy and the baby, the poof, and the anchors where the parents' models
// stand beside the HUD's egg panel. The farm's sun moves under the farm camera so that each
// camera brings its own light. The HUD's skip, crack, kick, close-baby and leave-egg controls are
// bound to the view here.
namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace game {

class CurrencySystem;
class EggManager;
class GlobalUI;

struct HatchingStageSetup {
  engine::Camera* farmCamera = nullptr;
  CurrencySystem* currency = nullptr;
  GlobalUI* hud = nullptr;
};

EggManager* BuildHatchingStage(engine::Scene& scene, const HatchingStageSetup& setup);

}  // namespace game
