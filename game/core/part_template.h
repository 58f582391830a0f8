#pragma once
// A part's template (head, leg or body): the builder of its model plus the part's picture. Records
// name parts by the address of their template, so templates are created once by the catalogue and
// never copied.
#include <string>
#include <utility>

#include "engine/core/prefab.h"

namespace game {

class PartTemplate : public engine::Prefab {
 public:
  PartTemplate(std::string name, std::string partSprite, Builder builder)
      : engine::Prefab(std::move(name), std::move(builder)), PartSprite(std::move(partSprite)) {}

  // Icon id of the part's picture (book, part panels); pixels are rendered from the model later.
  const std::string PartSprite;
};

}  // namespace game
