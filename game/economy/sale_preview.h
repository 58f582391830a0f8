#pragma once
// A sale is never a surprise: while a held animal is over a sale place, a text floats above it with
// the price it will fetch, or why the drop will be refused (too few animals, nobody to buy it).
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/world_text.h"
#include "game/economy/animal_sell_system.h"

namespace game {

class AnimalHandler;

class SalePreview : public engine::Component {
 public:
  static constexpr const char* kTooFewText = "3 animals needed to sell";
  static constexpr const char* kNoBuyerText = "No buyer here";
  // How far above the held animal's feet the text floats.
  static constexpr float kLift = 1.4f;

  void SetAnimalHandler(AnimalHandler* handler);
  void SetSellSystem(AnimalSellSystem* sellSystem) { _sellSystem = sellSystem; }
  // The text it shows, on an object of its own that is active only while shown.
  void SetText(engine::WorldText* text) { _text = text; }

  // What it shows now: empty while hidden.
  const std::string& Shown() const;

  void OnStart() override;
  void OnAfterFrame() override;

 private:
  void Show(bool on, AnimalSellSystem::Verdict verdict);

  engine::Ref<AnimalHandler> _animalHandler;
  engine::Ref<AnimalSellSystem> _sellSystem;
  engine::Ref<engine::WorldText> _text;
  bool _shown = false;
  AnimalSellSystem::Verdict _verdict = AnimalSellSystem::Verdict::Sells;
  const std::string _tooFew = kTooFewText;
  const std::string _noBuyer = kNoBuyerText;
};

}  // namespace game
