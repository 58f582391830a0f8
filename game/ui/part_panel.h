#pragma once
// One part line of an animal panel (head, legs or body): the part's picture, its rarity name (with
// the rarity's shape beside it), the name of the catalogue animal the part comes from, and the
// new-part and mutation marks. A plain holder; the panels fill it.
#include <span>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/rarity_mark.h"

namespace game {

struct AnimalData;
class AnimalStorage;
class GameProperties;

class PartPanel : public engine::Component {
 public:
  engine::Ref<engine::Image> PartPicture;
  engine::Ref<engine::Text> RareText;
  engine::Ref<engine::Text> NameText;  // its object carries the animation controller of the highlight
  engine::Ref<engine::GameObject> NewPartPanel;
  engine::Ref<engine::GameObject> MutationPanel;
  engine::Ref<RarityMark> RareMark;
  // The name's resting text size: a stopped highlight puts the name back to it (0: leave it).
  float NameSize = 0.0f;

  // The name's animation controller (on NameText's object), or null.
  engine::Animator* NameAnimator() const;
};

// Part numbers of the lines: the numbering mutation lists use too.
inline constexpr int kHeadLine = 0;
inline constexpr int kLegsLine = 1;
inline constexpr int kBodyLine = 2;
inline constexpr int kPartLineCount = 3;

// The plain name colour, and the colour of names that come from the same catalogue animal.
inline constexpr engine::Color kPartNameColor{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr engine::Color kSameOriginColor{0.0f, 1.0f, 0.0f, 1.0f};

// Fills the lines (indexed by part number) for `animal`: names back to the plain colour with their
// highlight stopped, the part pictures, the rarity names and colours from `properties`, the names of
// the catalogue animals that own the parts (looked up in `storage`), then the same-origin highlight.
// The marks are left alone. A missing storage or table leaves the names or rarities as they were.
void FillPartLines(std::span<const engine::Ref<PartPanel>> lines, const AnimalData& animal,
                   const AnimalStorage* storage, const GameProperties* properties);

// The rarity table the panels read: the game configuration's, or null (logged) without one.
const GameProperties* PanelProperties();

}  // namespace game
