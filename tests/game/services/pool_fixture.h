#pragma once
// Templates for the pool tests: a particle effect and a floating text, each placed away from the
// origin so that tests can see whether copies keep their world placement.
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/core/world_text.h"
#include "game/services/pool_particle.h"
#include "game/services/popup_text.h"

namespace services_test {

inline const engine::Vector3 kTemplatePlace{1, 2, 3};

inline std::unique_ptr<engine::Prefab> ParticleTemplate() {
  return std::make_unique<engine::Prefab>("Burst", [](engine::Scene& s, engine::Transform* parent) {
    engine::GameObject* o = s.CreateObject("Burst", parent);
    o->transform().SetPosition(kTemplatePlace);
    o->AddComponent<game::PoolParticle>();
    return o;
  });
}

inline std::unique_ptr<engine::Prefab> TextTemplate() {
  return std::make_unique<engine::Prefab>("Popup", [](engine::Scene& s, engine::Transform* parent) {
    engine::GameObject* o = s.CreateObject("Popup", parent);
    o->transform().SetPosition(kTemplatePlace);
    auto* popup = o->AddComponent<game::PopupText>();
    popup->Text = o->AddComponent<engine::WorldText>();
    return o;
  });
}

}  // namespace services_test
