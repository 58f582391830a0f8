#pragma once
// The panel that announces a newly discovered animal: its catalogue picture and its name.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class NewAnimalPanel : public engine::Component {
 public:
  void SetWidgets(engine::Image* animalPicture, engine::Text* animalNameText) {
    _animalPicture = animalPicture;
    _animalNameText = animalNameText;
  }
  engine::Image* AnimalPicture() const { return _animalPicture.get(); }
  engine::Text* AnimalNameText() const { return _animalNameText.get(); }

  // Shows the panel's own object with `animalText` and the picture of icon id `animalSprite`.
  void Show(std::string_view animalSprite, std::string_view animalText);

 private:
  engine::Ref<engine::Image> _animalPicture;
  engine::Ref<engine::Text> _animalNameText;
};

}  // namespace game
