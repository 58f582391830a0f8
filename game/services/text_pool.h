#pragma once
// The pool of floating texts. Unlike the particle pools, a newer text pool only takes over the
// registration and leaves the older one alone; texts return themselves after showing.
#include "engine/core/prefab.h"
#include "game/services/pool.h"
#include "game/services/popup_text.h"

namespace game {

class TextPool final : public Pool<PopupText> {
 public:
  int Count = 0;
  const engine::Prefab* Prefab = nullptr;

  inline static TextPool* instance = nullptr;

  void OnCreated() override { instance = this; }
  void OnStart() override { Create(Count, Prefab); }
  void OnRemoved() override {
    if (instance == this) instance = nullptr;
  }
};

}  // namespace game
