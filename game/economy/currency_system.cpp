/*
 * Holds the balance as a float and mirrors it to the store and the HUD as it changes. Creation
 * replaces the preset amount with the stored one; start shows it and begins a routine that repeats
 * the write after earnings. Earning and paying both change the float first and raise their event
 * last, so subscribers read the new balance.
 */
#include "game/economy/currency_system.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/ui/global_ui.h"

namespace game {

namespace {
constexpr float kDefaultStartingMoney = 100.0f;
constexpr float kSaveInterval = 0.3f;
}  // namespace

int CurrencySystem::Money() const { return SaturatingTruncate(money); }

void CurrencySystem::OnCreated() {
  // The preset amount is the default, so it must be set before creation.
  const float stored = engine::Prefs().GetFloat(MONEY, money);
  if (std::isfinite(stored)) {
    money = stored;
  } else {
    engine::LogWarning("economy", "stored money is not a number; starting from the new-game amount");
  }
}

void CurrencySystem::OnStart() {
  ShowBalance();
  StartRoutine(MoneySaving(engine::WaitForSeconds{kSaveInterval}));
}

void CurrencySystem::AddMoney(float moneyAmount) {
  money += moneyAmount;
  Store();
  ShowBalance();
  moneySaveRequest = true;
  OnMoneyCollected.Raise(moneyAmount);
}

bool CurrencySystem::DecreaseMoney(float amount) {
  // NaN compares false with everything, so it would slip past both checks below.
  if (!std::isfinite(amount)) return false;
  // A negative payment would raise the balance.
  if (amount < 0.0f) return false;
  // Paying the exact balance is allowed: 50 out of 50 leaves 0.
  if (money < amount) return false;
  money -= amount;
  Store();
  ShowBalance();
  OnMoneyDecreased.Raise();
  return true;
}

engine::Routine CurrencySystem::MoneySaving(engine::WaitForSeconds wait) {
  for (;;) {
    if (moneySaveRequest) {
      ShowBalance();
      Store();
      moneySaveRequest = false;
    }
    // Waits on idle passes too; without this the loop would never yield.
    co_await wait;
  }
}

void CurrencySystem::ShowBalance() const {
  if (GlobalUI::instance) GlobalUI::instance->UpdateMoneyText(money);
}

void CurrencySystem::Store() const { engine::Prefs().SetFloat(MONEY, money); }

float StartingMoney(const nlohmann::json& tuning) {
  const auto economy = tuning.find("economy");
  if (economy != tuning.end() && economy->is_object()) {
    const auto value = economy->find("startingMoney");
    if (value != economy->end() && value->is_number()) {
      // Read wide: a value past the float range must not be narrowed blindly.
      const double amount = value->get<double>();
      // 250 is accepted; -5 or 2e9 falls through to the warning and yields 100.
      if (std::isfinite(amount) && amount >= 0.0 && amount <= 1e9) return static_cast<float>(amount);
    }
  }
  engine::LogWarning("economy", "tuning has no usable economy.startingMoney; a new game starts with 100");
  return kDefaultStartingMoney;
}

}  // namespace game
