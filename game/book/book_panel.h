#pragma once
// The book's screens: a page of animal cards, one per catalogue species, and three part pages
// (0 heads, 1 legs, 2 bodies) listing the parts under one header per rarity, four cards to a row.
// Closed cards show a tinted picture (animals) or a black silhouette (parts); open ones the
// picture itself. Newly found cards carry a mark, so do the tabs leading to them, and the HUD's
// book button starts its attention animation and shows its badge.
//
// BookPanel builds the cards from the kits it is given and changes them on request; the book's
// builder sets the templates, containers, tabs and marks. Cards and rows are built from templates
// so a test can build a page without the rest of the book.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/book/kit.h"

namespace game {

class GameProperties;

class BookAnimalPanel : public engine::Component {
 public:
  void SetWidgets(engine::Image* picture, engine::Text* nameText, engine::GameObject* exclam,
                  const engine::Color& unOpenedColor) {
    _animalPicture = picture;
    _nameText = nameText;
    _exclamObject = exclam;
    _unOpenedColor = unOpenedColor;
  }
  // The breeding planner's line on the card: its root (hidden while there is no line), its text and
  // the button that picks the line.
  void SetPlanWidgets(engine::GameObject* planObject, engine::Text* planText, engine::Button* planButton) {
    _planObject = planObject;
    _planText = planText;
    _planButton = planButton;
  }
  // Shows `line` on the card, or hides the planner's plate when it is empty.
  void SetPlanLine(std::string_view line);
  engine::Text* PlanText() const { return _planText.get(); }
  engine::Button* PlanButton() const { return _planButton.get(); }
  // Picture of icon id `sprite`, tinted closed, the name under it.
  void Initialize(std::string_view nameText, std::string_view sprite, AnimalStorage::Entry animalData);
  void SetActiveImage(bool active);
  void SetActiveExclam(bool active);

  const AnimalStorage::Entry& Animal() const { return _animalData; }
  engine::Image* Picture() const { return _animalPicture.get(); }
  engine::Text* NameText() const { return _nameText.get(); }
  engine::GameObject* Exclam() const { return _exclamObject.get(); }
  const engine::Color& UnOpenedColor() const { return _unOpenedColor; }

 private:
  engine::Color _unOpenedColor{0.0f, 0.0f, 0.0f, 0.55f};
  engine::Ref<engine::Image> _animalPicture;
  engine::Ref<engine::Text> _nameText;
  engine::Ref<engine::GameObject> _exclamObject;
  engine::Ref<engine::GameObject> _planObject;
  engine::Ref<engine::Text> _planText;
  engine::Ref<engine::Button> _planButton;
  AnimalStorage::Entry _animalData;
};

class BookPartPanel : public engine::Component {
 public:
  void SetWidgets(engine::Image* picture, engine::Text* nameText, engine::GameObject* exclam) {
    _partPicture = picture;
    _animalNameText = nameText;
    _exclamObject = exclam;
  }
  // Picture of icon id `sprite` as a black silhouette, the species' name under it.
  void Initialize(std::string_view sprite, std::string_view animalName);
  void SetActiveImage(bool active);
  void SetActiveExclam(bool active);
  bool Opened() const { return _opened; }

  engine::Image* Picture() const { return _partPicture.get(); }
  engine::Text* NameText() const { return _animalNameText.get(); }
  engine::GameObject* Exclam() const { return _exclamObject.get(); }

 private:
  engine::Ref<engine::Image> _partPicture;
  engine::Ref<engine::Text> _animalNameText;
  engine::Ref<engine::GameObject> _exclamObject;
  bool _opened = false;
};

// The header template's builder returns its root; the header's first text (in the root or below)
// takes the rarity's name. A rarity header may also carry a RarityMark for the rarity's shape and a
// text named "CountText" for the parts found of that rarity over its total ("2/6").
class BookPanel : public engine::Component {
 public:
  static constexpr int kCardsPerRow = 4;
  static constexpr int kMainPanelCount = 2;  // 0 the part pages, 1 the animals
  static constexpr int kPartPanelCount = 3;  // 0 heads, 1 legs, 2 bodies

  // Part types as GeneratePartsPanels numbers them.
  static constexpr int kHeadType = 0, kBodyType = 1, kLegsType = 2;

  // ---- scene set-up ----
  engine::Color _selectedColor = engine::Color::White();
  engine::Color _unselectedColor{1.0f, 1.0f, 1.0f, 0.4f};
  const engine::Prefab* _bookPanelPrefab = nullptr;     // root carries a BookAnimalPanel
  engine::Ref<engine::Animator> _achivementsButton;    // its object's first child is the badge
  std::vector<engine::Ref<engine::GameObject>> _mainPanels;
  std::vector<engine::Ref<engine::Image>> _mainButtons;
  std::vector<engine::Ref<engine::GameObject>> _mainPanelExclams;
  engine::Ref<engine::Transform> _animalsContent;
  std::vector<engine::Ref<engine::GameObject>> _partPanels;
  std::vector<engine::Ref<engine::Image>> _partButtons;
  std::vector<engine::Ref<engine::GameObject>> _partPanelExclams;
  const engine::Prefab* _rarePanelPrefab = nullptr;
  const engine::Prefab* _partPanelPrefab = nullptr;     // root carries a BookPartPanel
  const engine::Prefab* _rowPartPanelPrefab = nullptr;
  engine::Ref<engine::Transform> _headsContent, _bodiesContent, _legsContent;
  // The rarity table the headers are named and coloured from; GameConfig's when null.
  const GameProperties* _properties = nullptr;

  // Hears a tap on species card `index`'s planner line.
  std::function<void(int index)> _onPlanTapped;

  // ---- building ----
  void GenerateAnimalsPanels(const std::vector<AnimalStorage::Entry>& animals);
  void GenerateHeadsKit(const KitGroups& groups);
  void GenerateBodiesKit(const KitGroups& groups);
  void GenerateLegsKit(const KitGroups& groups);
  std::vector<std::vector<engine::Ref<BookPartPanel>>> GeneratePartsPanels(const KitGroups& groups,
                                                                           engine::Transform* container,
                                                                           int partType);

  // ---- changes ----
  void UpdateAnimalPanel(int index, bool opened);
  void UpdateAnimalExclamPanel(int index, bool on);
  void UpdateHeadsPartsPanel(int group, int index, bool opened);
  void UpdateLegsPartsPanel(int group, int index, bool opened);
  void UpdateBodiesPartsPanel(int group, int index, bool opened);
  void UpdateHeadsPartsExclam(int group, int index, bool on);
  void UpdateLegsPartsExclam(int group, int index, bool on);
  void UpdateBodiesPartsExclam(int group, int index, bool on);
  void DeactivateAllExclams();
  void SelectMainPanel(int panel);
  void SelectPartPanel(int panel);

  const std::vector<engine::Ref<BookAnimalPanel>>& AnimalsPanels() const { return _animalsPanels; }
  // By part page number: 0 heads, 1 legs, 2 bodies.
  const std::vector<std::vector<engine::Ref<BookPartPanel>>>& PartPanels(int page) const;
  // The HUD's book button is calling for attention (a find to look at).
  bool CallsAttention() const;

  void OnStart() override;

  // The picture id of a species' part: 0 head, 1 body, 2 forward legs (GeneratePartsPanels' types).
  static std::string_view PartSprite(const AnimalData& animal, int partType);

 private:
  const GameProperties* Properties() const;
  static BookPartPanel* Card(const std::vector<std::vector<engine::Ref<BookPartPanel>>>& panels, int group,
                             int index);
  void PartExclam(const std::vector<std::vector<engine::Ref<BookPartPanel>>>& panels, int group, int index,
                  bool on, int partTab);
  void CallAttention();
  void UpdateCount(int partType, int group);
  const std::vector<std::vector<engine::Ref<BookPartPanel>>>& ByType(int partType) const;

  std::vector<engine::Ref<BookAnimalPanel>> _animalsPanels;
  std::vector<std::vector<engine::Ref<BookPartPanel>>> _headsPartPanels, _bodiesPartPanels, _legsPartPanels;
  // The found / total text of each rarity header, by part type (0 heads, 1 bodies, 2 legs) and group.
  std::vector<engine::Ref<engine::Text>> _counts[3];
};

}  // namespace game
