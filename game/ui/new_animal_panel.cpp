/*
 * Activates the announcement panel's object, then fills whichever of its two widgets are set,
 * looking the picture up in the icon registry.
 */
#include "game/ui/new_animal_panel.h"

#include "engine/core/game_object.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

void NewAnimalPanel::Show(std::string_view animalSprite, std::string_view animalText) {
  gameObject()->SetActive(true);
  if (_animalNameText) _animalNameText->text.assign(animalText);
  if (_animalPicture) {
    const engine::render::TextureId texture = engine::IconRegistry::Find(animalSprite);
    _animalPicture->texture = texture;
    // Alpha drops to 0 when the lookup yields no texture, hiding the picture.
    _animalPicture->color = engine::Color(1.0f, 1.0f, 1.0f, texture == engine::render::kNoTexture ? 0.0f : 1.0f);
  }
}

}  // namespace game
