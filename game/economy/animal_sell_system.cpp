/*
 * Turns an animal put down on a sale place into money. OnStart subscribes to the handler's
 * put-down event; each event is judged, and then either the animal is sent back to the farm or the
 * sale runs: payment, popup, handover to the visitor, rumble, analytics and finally OnSold. Set
 * the handler and the income multiplier before OnStart, which subscribes only to those it finds
 * then.
 */
#include "game/economy/animal_sell_system.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "game/analytics/analytic_level_event.h"
#include "game/core/animal_body.h"
#include "game/economy/animal_handler.h"
#include "game/economy/currency_system.h"
#include "game/economy/income_multiplier.h"
#include "game/economy/sell_farm_ray_plane.h"
#include "game/economy/visitor.h"
#include "game/farm/animal_manager.h"
#include "game/services/haptics.h"
#include "game/services/movement_system.h"
#include "game/services/popup_text.h"
#include "game/services/text_pool.h"

namespace game {

void AnimalSellSystem::SetAnimalHandler(AnimalHandler* handler) { _animalHandler = handler; }
void AnimalSellSystem::SetAnimalManager(AnimalManager* manager) { _animalManager = manager; }
void AnimalSellSystem::SetCurrencySystem(CurrencySystem* currency) { _currencySystem = currency; }

void AnimalSellSystem::SetIncomeMultiplier(IncomeMultiplier* multiplier) {
  _incomeMultiplier = multiplier;
  RefreshPriceText();
}

int AnimalSellSystem::Price() const {
  const IncomeMultiplier* income = _incomeMultiplier.get();
  if (!income) return _moneyForAnimal;
  // Summed quarter steps are exact, but a hand-edited save may hold anything: a price that is not a
  // finite, non-negative int keeps the flat one. The small slack keeps 0.1-style steps whole.
  const double price = std::floor(static_cast<double>(_moneyForAnimal) * static_cast<double>(income->Multiplier()) + 1e-6);
  // Tested before the cast, since converting NaN or an out-of-range double to int is undefined.
  // Infinity takes the flat price here and never reaches the cap below. With a flat price of 10, a
  // multiplier of 1.25 gives 12.500001, floored to 12.
  if (!std::isfinite(price) || price < 0.0) return _moneyForAnimal;
  if (price > static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(price);
}

void AnimalSellSystem::OnStart() {
  if (IncomeMultiplier* income = _incomeMultiplier.get()) {
    engine::Ref<AnimalSellSystem> self(this);
    // The callback captures a Ref instead of this and checks it on each call, as the subscription
    // may outlast the component.
    income->OnMultiplierChanged.Subscribe([self](StatMultiplier*) {
      if (AnimalSellSystem* s = self.get()) s->RefreshPriceText();
    });
  }
  RefreshPriceText();
  if (AnimalHandler* handler = _animalHandler.get()) {
    engine::Ref<AnimalSellSystem> self(this);
    handler->OnAnimalPutDown.Subscribe([self](AnimalBody* body, SellFarmRayPlane* place) {
      if (AnimalSellSystem* s = self.get()) s->AnimalPutDown(body, place);
    });
  } else {
    engine::LogWarning("sale", "no animal handler: nothing will be sold");
  }
}

// The herd is checked first, so a place without a visitor still reports TooFewAnimals when the
// herd is short. Exactly kMinimumAnimals is enough, and a missing manager counts as too few.
AnimalSellSystem::Verdict AnimalSellSystem::Judge(const SellFarmRayPlane* rayPlane) const {
  const AnimalManager* manager = _animalManager.get();
  if (!manager || manager->AnimalsCount() < kMinimumAnimals) return Verdict::TooFewAnimals;
  if (!rayPlane || !rayPlane->CurrentVisitor) return Verdict::NoBuyer;
  return Verdict::Sells;
}

void AnimalSellSystem::AnimalPutDown(AnimalBody* animalBody, SellFarmRayPlane* rayPlane) {
  if (!animalBody || animalBody->IsDestroyed()) return;
  if (Judge(rayPlane) != Verdict::Sells) {
    // Not for sale: back onto the farm.
    MovementSystem* movement = MovementSystem::instance;
    engine::Transform* back = _teleportPlace.get();
    if (movement && back) movement->MoveToWorld(animalBody->transform(), *back, MovementSystem::Lerp, kReturnSpeed, [] {}, 0.0f);
    return;
  }
  // Judge returned Sells, so the place and its visitor are known to be non-null from here on.
  CurrencySystem* currency = _currencySystem.get();
  if (currency) currency->AddMoney(static_cast<float>(Price()));
  if (TextPool* pool = TextPool::instance) {
    if (PopupText* text = pool->Pop()) text->Show(_priceText, rayPlane->transform().position());
  }
  Visitor* buyer = rayPlane->CurrentVisitor.get();
  // The visitor is fetched before the slot is cleared, and the slot is empty before TakeAnimal
  // runs, so another put-down here finds no buyer until a new visitor is set.
  rayPlane->CurrentVisitor = nullptr;
  buyer->TakeAnimal(animalBody);
  Haptics::Rumble(Haptics::kSaleStrength, Haptics::kSaleMs);
  AnalyticLevelEvent::AnimalSold(currency ? currency->Money() : 0);
  OnSold.Raise();
}

}  // namespace game
