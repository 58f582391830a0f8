/*
 * Turns an animal's three parts into panel lines: highlights are cleared first, then each line
 * gets its picture, rarity and owner's name, and a last pass compares the finished names to light
 * up those that match. The rarity table and the catalogue are optional inputs, and widgets are
 * checked before use, so a partly wired line is filled as far as it goes. Callers can take the
 * table from PanelProperties.
 */
#include "game/ui/part_panel.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/animal_data.h"
#include "game/core/animal_storage.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/ui/rarity_mark.h"

namespace game {
namespace {

void SetPicture(PartPanel& line, const PartTemplate* part) {
  if (!line.PartPicture) return;
  const engine::render::TextureId texture =
      part ? engine::IconRegistry::Find(part->PartSprite) : engine::render::kNoTexture;
  line.PartPicture->texture = texture;
  // No pixels (a headless run, a part without a picture): an empty slot rather than a white square.
  line.PartPicture->color = engine::Color(1.0f, 1.0f, 1.0f, texture == engine::render::kNoTexture ? 0.0f : 1.0f);
}

void SetHighlight(PartPanel& line, bool on) {
  if (line.NameText) line.NameText->color = on ? kSameOriginColor : kPartNameColor;
  if (engine::Animator* animator = line.NameAnimator()) animator->SetEnabled(on);
  // A controller stopped mid-pulse would leave the name at that size.
  if (!on && line.NameText && line.NameSize > 0.0f) line.NameText->size = line.NameSize;
}

}  // namespace

engine::Animator* PartPanel::NameAnimator() const {
  engine::Text* text = NameText.get();
  return text ? text->gameObject()->GetComponent<engine::Animator>() : nullptr;
}

const GameProperties* PanelProperties() {
  const GameProperties* properties = GameConfig::instance ? GameConfig::instance->Properties() : nullptr;
  if (!properties) engine::LogWarning("ui", "no rarity table; part rarities are not shown");
  return properties;
}

void FillPartLines(std::span<const engine::Ref<PartPanel>> lines, const AnimalData& animal,
                   const AnimalStorage* storage, const GameProperties* properties) {
  // Covers every line given, even past the third, because the last pass only switches highlights
  // on and would leave old ones lit.
  for (const auto& ref : lines)
    if (PartPanel* line = ref.get()) SetHighlight(*line, false);

  // Both arrays follow the order kHeadLine, kLegsLine, kBodyLine, since i indexes them and the
  // lines alike; the left foreleg stands for all the legs.
  const std::array<const PartTemplate*, kPartLineCount> parts = {animal.HeadPrefab, animal.LeftForwardLeg(),
                                                                 animal.BodyPrefab};
  const std::array<int, kPartLineCount> rarities = {animal.Rare.HeadRare(), animal.Rare.LegsRare(),
                                                    animal.Rare.BodyRare()};
  const std::size_t count = std::min(lines.size(), parts.size());
  for (std::size_t i = 0; i < count; ++i) {
    PartPanel* line = lines[i].get();
    if (!line) continue;
    SetPicture(*line, parts[i]);

    const int rarity = rarities[i];
    // GetType is reached only with a rarity from 0 to kRareTypeCount - 1.
    const bool known = rarity >= 0 && rarity < kRareTypeCount;
    if (!known) engine::LogWarning("ui", "a part rarity outside the table; its rarity is not shown");
    if (properties && known) {
      const RareTypeClass& type = properties->GetType(rarity);
      if (line->RareText) {
        line->RareText->text = type.TypeName;
        line->RareText->color = type.TextColor;
      }
      if (line->RareMark) line->RareMark->Show(rarity, type.TextColor);
    }

    if (storage && line->NameText) {
      int index = 0;
      if (i == kHeadLine) index = storage->GetHeadIndexByPrefab(parts[i]);
      if (i == kLegsLine) index = storage->GetLegsIndexByPrefab(parts[i]);
      if (i == kBodyLine) index = storage->GetBodyIndexByPrefab(parts[i]);
      // An entry that tests false gives an empty name, which also clears the previous animal's
      // text.
      const AnimalStorage::Entry owner = storage->GetData(index);
      line->NameText->text = owner ? owner->AnimalName : std::string();
    }
  }

  // Lines whose names match another line's come from the same catalogue animal.
  for (std::size_t i = 0; i < count; ++i) {
    PartPanel* line = lines[i].get();
    if (!line || !line->NameText) continue;
    for (std::size_t j = 0; j < count; ++j) {
      PartPanel* other = lines[j].get();
      // Empty names are skipped, or two parts without a known owner would match each other.
      if (j == i || !other || !other->NameText || line->NameText->text.empty()) continue;
      if (other->NameText->text == line->NameText->text) {
        SetHighlight(*line, true);
        break;
      }
    }
  }
}

}  // namespace game
