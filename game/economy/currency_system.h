#pragma once
// The game's one currency. The balance is a float kept in the store under "Money" (fractions
// survive a restart), shown on the HUD and announced to subscribers when spent or earned. Not a
// singleton: systems that pay or earn hold a reference to it.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"

namespace engine {
class Scene;
}

namespace game {

class CurrencySystem : public engine::Component {
 public:
  static constexpr const char* MONEY = "Money";

  // The starting money of a new game until created; the balance from then on.
  float money = 0.0f;
  // After every successful payment.
  engine::Event<> OnMoneyDecreased;
  // After every earning, with the amount earned.
  engine::Event<float> OnMoneyCollected;

  // The balance truncated toward zero, saturating at the int range (NaN reads 0).
  int Money() const;
  // Adds any amount (negative too), stores and shows the balance at once, and asks the saving
  // routine to write it again.
  void AddMoney(float moneyAmount);
  // Pays `amount` if it is a finite, non-negative amount not above the balance; false otherwise
  // with nothing changed.
  bool DecreaseMoney(float amount);
  bool HasMoney(float amount) const { return amount <= money; }

  bool SaveRequested() const { return moneySaveRequest; }

  void OnCreated() override;
  void OnStart() override;

 private:
  engine::Routine MoneySaving(engine::WaitForSeconds wait);
  void ShowBalance() const;
  void Store() const;

  bool moneySaveRequest = false;
};

// The starting money of a new game: "economy.startingMoney" of the tuning, or 100 (logged) when it
// is missing or not a number from 0 to a billion.
float StartingMoney(const nlohmann::json& tuning);

}  // namespace game
