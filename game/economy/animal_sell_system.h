#pragma once
// Turns a drop on a sale place into a sale: the flat price is paid, a "+price" text floats up from
// the place, the place's buyer takes the animal and the sale is reported. A farm of fewer than 3
// animals, or a place without a buyer, does not sell: the animal slides back to the return spot.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace game {

class AnimalBody;
class AnimalHandler;
class AnimalManager;
class CurrencySystem;
class IncomeMultiplier;
class SellFarmRayPlane;

class AnimalSellSystem : public engine::Component {
 public:
  static constexpr int kMinimumAnimals = 3;
  static constexpr float kReturnSpeed = 12.0f;

  // What a drop on a place would come to.
  enum class Verdict { Sells, TooFewAnimals, NoBuyer };

  // ---- scene set-up ----
  void SetMoneyForAnimal(int money) {
    _moneyForAnimal = money;
    RefreshPriceText();
  }
  // The "Animal prices" upgrade's multiplier: the price is the flat price times its value, rounded
  // down (its start value of 1 leaves the flat price). Without one the flat price is paid.
  void SetIncomeMultiplier(IncomeMultiplier* multiplier);
  void SetTeleportPlace(engine::Transform* place) { _teleportPlace = place; }
  void SetAnimalHandler(AnimalHandler* handler);
  void SetAnimalManager(AnimalManager* manager);
  void SetCurrencySystem(CurrencySystem* currency);

  int MoneyForAnimal() const { return _moneyForAnimal; }
  // What a sale pays now.
  int Price() const;
  // "+price", as the floating text shows it.
  const std::string& PriceText() const { return _priceText; }
  Verdict Judge(const SellFarmRayPlane* rayPlane) const;

  // The sale; subscribed to the handler's OnAnimalPutDown before the first frame.
  void AnimalPutDown(AnimalBody* animalBody, SellFarmRayPlane* rayPlane);
  // Raised after each sale, once the buyer has the animal and the money is paid.
  engine::Event<> OnSold;

  void OnStart() override;

 private:
  void RefreshPriceText() { _priceText = "+" + std::to_string(Price()); }

  int _moneyForAnimal = 50;
  std::string _priceText = "+50";
  engine::Ref<engine::Transform> _teleportPlace;
  engine::Ref<AnimalHandler> _animalHandler;
  engine::Ref<AnimalManager> _animalManager;
  engine::Ref<CurrencySystem> _currencySystem;
  engine::Ref<IncomeMultiplier> _incomeMultiplier;
};

}  // namespace game
