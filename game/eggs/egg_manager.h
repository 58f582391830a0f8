#pragma once
// The hatching view. A press on an egg on the farm opens the HUD's egg panel with the egg's
// rarity, its parents as small models beside the panel (question marks while they are unknown),
// the time left and a paid skip. A ripe egg is cracked: the screen fades, the view switches to the
// hatching stage where a copy of the egg stands, and the player kicks it until the shell breaks.
// The breaking kick hatches the farm egg (the farm places the baby and the book fills the baby
// panel); a model of the baby grows in on the stage; closing the baby panel fades back.
//
// Guards the flow keeps:
//   - cameras switch only while the fader covers the screen, and no command starts a fade while
//     one runs, so two fades never fight over the screen;
//   - from the crack to the close, presses select no egg and the farm is paused;
//   - an egg cracked a moment early (the crack is offered with under a second left, the egg hatches
//     with 0.1 s left) does not hatch: its copy stays on the stage, poofs, and waits for the next
//     kick; the baby panel shows only for a real baby;
//   - leaving the egg panel while a crack runs is ignored: the fade's callback still needs the egg;
//   - skip, crack and kick do nothing without an egg or its copy.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "game/core/animal_data.h"

namespace engine {
class Camera;
class GameObject;
class ParticleEffect;
class Transform;
}  // namespace engine

namespace game {

class AnimalStorage;
class CurrencySystem;
class EggCrusher;
class EggObject;
class Fader;
class GlobalUI;

class EggManager : public engine::Component {
 public:
  // Set by the scene.
  engine::Ref<engine::Transform> _animalPlace1, _animalPlace2;  // the parents' models
  engine::Ref<engine::Transform> _animalBabyPlace;               // the baby's model, on the stage
  engine::Ref<engine::Transform> _eggPlace;                      // the copy of the egg, on the stage
  engine::Ref<engine::Camera> _mainCamera;                       // the farm's
  engine::Ref<engine::Camera> _spawnCamera;                      // the stage's
  engine::Ref<engine::ParticleEffect> _poofFX;
  engine::Ref<CurrencySystem> _currencySystem;

  // Open the egg panel for this egg.
  void EggSelected(EggObject* egg);
  // Pay the current egg's skip cost and ripen it.
  void Skip();
  // Go to the hatching stage.
  void CrackEgg();
  // Kick the copy; at the break, hatch.
  void Kick();
  // Leave the hatching stage.
  void CloseAnimalBabyPanel();
  // Forget the current egg; ignored while a crack runs.
  void ResetEgg();
  // A still model of the record (no farm life, no physics), or null for no record.
  engine::GameObject* CreateAnimal(const AnimalData* animalData);

  // The odds lines of the egg panel for a merge of these parents at this mutation threshold: for
  // each part which parent's part the baby inherits and how likely, named after the catalogue
  // animal the part comes from ("Head: Moo Moo Cow 49% · Pudding Pig 51%"), then the chances of
  // one, two and three mutations.
  static std::vector<std::string> OddsLines(const AnimalStorage& storage, const AnimalData& parent1,
                                            const AnimalData& parent2, int mutationPercent, bool firstMutationDone);

  // Where a parent's model stands to show in an egg panel slot at `slot` (screen pixels from the
  // top-left) to `camera` on a screen `screenHeight` pixels tall: behind the slot's middle, as far
  // away as makes it fill the slot as it does in the portrait layout, its feet a little below.
  static engine::Vector3 ParentPlaceFor(const engine::Camera& camera, const engine::UiRect& slot, float screenHeight);

  EggObject* CurrentEgg() const;
  EggCrusher* CurrentEggCrusher() const;
  bool Crushing() const { return _crushing; }

  void OnFrame() override;

 private:
  static GlobalUI* Ui();
  static Fader* ScreenFader();
  static bool Fading();
  // Puts a model on an anchor as its only child, at the anchor with this yaw.
  static void Place(engine::GameObject* model, engine::Transform* place, float yaw);
  static void PlaceParent(engine::GameObject* model, engine::Transform* place);
  void PlaceParentsAtSlots(GlobalUI& ui);
  void SwitchCameras(bool toStage);
  void ShowStage();

  engine::Ref<EggObject> _currentEgg;
  engine::Ref<EggCrusher> _currentEggCrusher;
  bool _crushing = false;
};

}  // namespace game
