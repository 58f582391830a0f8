/*
 * Polls the animal handler after each frame and keeps a floating text in step with what a drop
 * would do. The sell system gives the verdict, Show rewrites the text when the state changes, and
 * the position follows the animal in between.
 */
#include "game/economy/sale_preview.h"

#include "engine/core/game_object.h"
#include "game/economy/animal_handler.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/farm/animal_mating.h"

namespace game {
namespace {

const engine::Color kPriceColour = engine::Color::FromHex(0xFFE066);
const engine::Color kRefusedColour = engine::Color::FromHex(0xFF8A80);
// Shown returns a reference, so the empty result needs a string that outlives the call.
const std::string kNothing;

}  // namespace

void SalePreview::SetAnimalHandler(AnimalHandler* handler) { _animalHandler = handler; }

const std::string& SalePreview::Shown() const {
  const engine::WorldText* text = _text.get();
  return _shown && text ? text->text : kNothing;
}

void SalePreview::OnStart() {
  // Matches the object to the initial _shown of false; otherwise Show would see no change and
  // leave the text visible.
  if (engine::WorldText* text = _text.get()) text->gameObject()->SetActive(false);
}

void SalePreview::OnAfterFrame() {
  const AnimalHandler* handler = _animalHandler.get();
  const AnimalSellSystem* sell = _sellSystem.get();
  engine::WorldText* text = _text.get();
  if (!handler || !sell || !text) return;
  const AnimalMating* animal = handler->CurrentAnimal();
  const SellFarmRayPlane* place = handler->LastSellPlane();
  if (!animal || !place) {
    // Passing the old verdict makes repeated hiding a no-op.
    Show(false, _verdict);
    return;
  }
  Show(true, sell->Judge(place));
  text->transform().SetPosition(animal->transform().position() + engine::Vector3(0.0f, kLift, 0.0f));
}

// Expects a text and a sell system to be set; OnAfterFrame checks both before calling.
void SalePreview::Show(bool on, AnimalSellSystem::Verdict verdict) {
  engine::WorldText* text = _text.get();
  if (on == _shown && verdict == _verdict) return;
  // Only a change touches the text, so a steady carry costs no allocation.
  _shown = on;
  _verdict = verdict;
  text->gameObject()->SetActive(on);
  if (!on) return;
  switch (verdict) {
    case AnimalSellSystem::Verdict::Sells:
      text->text = _sellSystem->PriceText();
      text->color = kPriceColour;
      break;
    case AnimalSellSystem::Verdict::TooFewAnimals:
      text->text = _tooFew;
      text->color = kRefusedColour;
      break;
    case AnimalSellSystem::Verdict::NoBuyer:
      text->text = _noBuyer;
      text->color = kRefusedColour;
      break;
  }
}

}  // namespace game
