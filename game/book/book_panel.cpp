/*
 * Builds the book's cards from templates and changes them as entries are found. The book manager
 * hands over the catalogue and the grouped kits, and the cards are kept in lists of the same
 * shape, so its later updates can address a card by group and index. An update repaints the card
 * and recounts its rarity's header; an exclamation update also lights marks on the tabs and makes
 * the HUD button call for attention. Lookups go through At and Card, which give null for a missing
 * card, so updates work on a partly built book.
 */
#include "game/book/book_panel.h"

#include <cstddef>
#include <string>

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/ui/rarity_mark.h"

namespace game {
namespace {

const engine::Color kOpen = engine::Color::White();
// Closed part cards are tinted black; species cards use their own _unOpenedColor instead.
const engine::Color kSilhouette{0.0f, 0.0f, 0.0f, 1.0f};

void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->SetActive(on);
}

template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int index) {
  // Out of range and an object that is gone both come back as null, so callers need a single
  // check.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

}  // namespace

// ---- cards ---------------------------------------------------------------------------------------

void BookAnimalPanel::Initialize(std::string_view nameText, std::string_view sprite,
                                 AnimalStorage::Entry animalData) {
  // The card starts in its closed look; the manager's Load repaints it if the species was already
  // found.
  if (engine::Image* picture = _animalPicture.get()) {
    picture->texture = engine::IconRegistry::Find(sprite);
    picture->color = _unOpenedColor;
  }
  if (engine::Text* name = _nameText.get()) name->text = nameText;
  _animalData = std::move(animalData);
}

void BookAnimalPanel::SetActiveImage(bool active) {
  if (engine::Image* picture = _animalPicture.get()) picture->color = active ? kOpen : _unOpenedColor;
}

void BookAnimalPanel::SetActiveExclam(bool active) { SetActive(_exclamObject, active); }

void BookAnimalPanel::SetPlanLine(std::string_view line) {
  if (engine::Text* text = _planText.get()) text->text = line;
  // An empty line hides the whole plan object, so an open species shows no empty box.
  SetActive(_planObject, !line.empty());
}

void BookPartPanel::Initialize(std::string_view sprite, std::string_view animalName) {
  if (engine::Image* picture = _partPicture.get()) {
    picture->texture = engine::IconRegistry::Find(sprite);
    picture->color = kSilhouette;
  }
  if (engine::Text* name = _animalNameText.get()) name->text = animalName;
}

void BookPartPanel::SetActiveImage(bool active) {
  // Kept even when the card has no picture, because UpdateCount counts by this flag and not by the
  // colour.
  _opened = active;
  if (engine::Image* picture = _partPicture.get()) picture->color = active ? kOpen : kSilhouette;
}

void BookPartPanel::SetActiveExclam(bool active) { SetActive(_exclamObject, active); }

// ---- building ------------------------------------------------------------------------------------

const GameProperties* BookPanel::Properties() const {
  // Unlike the manager's table this one can be null, so GeneratePartsPanels has to check it before
  // naming a rarity.
  if (_properties) return _properties;
  return GameConfig::instance ? GameConfig::instance->Properties() : nullptr;
}

// One picture stands for a whole leg set, that of the left forward leg. The result is empty when
// the animal has no such part, and otherwise points into the template's own text, so it must not
// outlive the template.
std::string_view BookPanel::PartSprite(const AnimalData& animal, int partType) {
  const PartTemplate* part = nullptr;
  if (partType == kHeadType) part = animal.HeadPrefab;
  else if (partType == kBodyType) part = animal.BodyPrefab;
  else part = animal.LeftForwardLeg();
  return part ? std::string_view(part->PartSprite) : std::string_view();
}

void BookPanel::GenerateAnimalsPanels(const std::vector<AnimalStorage::Entry>& animals) {
  _animalsPanels.clear();
  // Without a template the list stays empty, and later updates by index find no card and do
  // nothing.
  if (!_bookPanelPrefab) return;
  engine::Scene& scene = gameObject()->scene();
  for (const AnimalStorage::Entry& animal : animals) {
    engine::GameObject* card = scene.Instantiate(*_bookPanelPrefab, _animalsContent.get());
    auto* panel = card ? card->GetComponent<BookAnimalPanel>() : nullptr;
    // Building stops here instead of skipping the card: a gap would shift the cards after it, and
    // they would show the marks and plan lines of other species.
    if (!panel) {
      engine::LogError("book", "the animal card template has no card on its root");
      return;
    }
    panel->Initialize(animal->AnimalName, animal->AnimalSprite, animal);
    if (engine::Button* button = panel->PlanButton()) {
      engine::Ref<BookPanel> self = this;
      // Taken before the card is added, so the list's size is this card's own index: with two
      // cards already in the list the third gets 2. It is copied into the handler, as the local is
      // gone by the time of the tap.
      const int index = static_cast<int>(_animalsPanels.size());
      button->OnClick.Subscribe([self, index] {
        // The callback is looked up at the tap and not when the card is made, because the manager
        // sets it later, in RefreshPlanner. Until then a tap does nothing.
        if (BookPanel* book = self.get(); book && book->_onPlanTapped) book->_onPlanTapped(index);
      });
    }
    _animalsPanels.emplace_back(panel);
  }
}

void BookPanel::GenerateHeadsKit(const KitGroups& groups) {
  _headsPartPanels = GeneratePartsPanels(groups, _headsContent.get(), kHeadType);
}
void BookPanel::GenerateBodiesKit(const KitGroups& groups) {
  _bodiesPartPanels = GeneratePartsPanels(groups, _bodiesContent.get(), kBodyType);
}
void BookPanel::GenerateLegsKit(const KitGroups& groups) {
  _legsPartPanels = GeneratePartsPanels(groups, _legsContent.get(), kLegsType);
}

// Lays out one page as a header for each rarity followed by its rows of cards. The result has the
// shape of `groups`, so result[g][j] is the card of entry j of rarity g, and the counters in
// _counts follow the same rarity order.
std::vector<std::vector<engine::Ref<BookPartPanel>>> BookPanel::GeneratePartsPanels(const KitGroups& groups,
                                                                                    engine::Transform* container,
                                                                                    int partType) {
  std::vector<std::vector<engine::Ref<BookPartPanel>>> result;
  // Guards the index into _counts, which is kept by part type and not by page.
  const bool countable = partType >= 0 && partType < 3;
  if (countable) _counts[partType].clear();
  if (groups.empty()) return result;
  if (!_rarePanelPrefab || !_partPanelPrefab || !_rowPartPanelPrefab) {
    engine::LogError("book", "a part page needs its header, row and card templates");
    return result;
  }
  engine::Scene& scene = gameObject()->scene();
  const GameProperties* properties = Properties();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int rarity = static_cast<int>(g);
    engine::GameObject* header = scene.Instantiate(*_rarePanelPrefab, container);
    // The table is asked only for rarities below kRareTypeCount. Otherwise the header keeps the
    // template's look and the gap is logged, but its cards are still built.
    if (header && properties && rarity < kRareTypeCount) {
      const RareTypeClass& type = properties->GetType(rarity);
      if (auto* text = header->GetComponentInChildren<engine::Text>(true)) {
        text->text = type.TypeName;
        text->color = type.TextColor;
      }
      if (auto* mark = header->GetComponentInChildren<RarityMark>(true)) mark->Show(rarity, type.TextColor);
    } else if (header) {
      engine::LogError("book", "no rarity table names rarity " + std::to_string(rarity));
    }
    // The counter is found by its object name, so renaming it in the header template would leave
    // the page without counts.
    engine::Transform* count = header ? header->transform().Find("CountText") : nullptr;
    engine::Text* countText = count ? count->gameObject()->GetComponent<engine::Text>() : nullptr;
    if (countText) countText->text = "0/" + std::to_string(groups[g].size());
    // Added even when null, so that a header without a counter does not move the later counters to
    // the wrong rarity.
    if (countable) _counts[partType].emplace_back(countText);

    const std::vector<Kit>& group = groups[g];
    // Division rounded up, so a partly filled last row still gets its object. If kCardsPerRow were
    // 4, nine cards would need (9 + 3) / 4 = 3 rows, and an empty group needs none.
    const std::size_t rows = (group.size() + kCardsPerRow - 1) / kCardsPerRow;
    std::vector<engine::Transform*> rowObjects;
    for (std::size_t r = 0; r < rows; ++r) {
      engine::GameObject* row = scene.Instantiate(*_rowPartPanelPrefab, container);
      // If a row cannot be made, its cards go straight into the page's container.
      rowObjects.push_back(row ? &row->transform() : container);
    }
    std::vector<engine::Ref<BookPartPanel>> cards;
    for (std::size_t j = 0; j < group.size(); ++j) {
      // Whole division picks the row: with 4 to a row, cards 0 to 3 go to row 0 and card 4 starts
      // row 1.
      engine::GameObject* card = scene.Instantiate(*_partPanelPrefab, rowObjects[j / kCardsPerRow]);
      auto* panel = card ? card->GetComponent<BookPartPanel>() : nullptr;
      if (panel && group[j].Data) panel->Initialize(PartSprite(*group[j].Data, partType), group[j].Data->AnimalName);
      // A failed card keeps its place as a null entry, so the index of each later card still
      // matches the kit.
      cards.emplace_back(panel);
    }
    result.push_back(std::move(cards));
  }
  // Asked for once, after all headers, rows and cards are in place.
  engine::RectTransform::MarkLayoutDirty();
  return result;
}

// ---- changes -------------------------------------------------------------------------------------

const std::vector<std::vector<engine::Ref<BookPartPanel>>>& BookPanel::PartPanels(int page) const {
  // Numbered by page: 1 is legs and any other number is bodies. ByType below takes part types,
  // where 1 is bodies, so the two numbers must not be swapped.
  if (page == 0) return _headsPartPanels;
  if (page == 1) return _legsPartPanels;
  return _bodiesPartPanels;
}

BookPartPanel* BookPanel::Card(const std::vector<std::vector<engine::Ref<BookPartPanel>>>& panels, int group,
                               int index) {
  if (group < 0 || static_cast<std::size_t>(group) >= panels.size()) return nullptr;
  return At(panels[static_cast<std::size_t>(group)], index);
}

void BookPanel::UpdateAnimalPanel(int index, bool opened) {
  if (BookAnimalPanel* card = At(_animalsPanels, index)) card->SetActiveImage(opened);
}

void BookPanel::UpdateAnimalExclamPanel(int index, bool on) {
  if (BookAnimalPanel* card = At(_animalsPanels, index)) card->SetActiveExclam(on);
  // A marked species also makes the HUD button call, so the player notices it with the book
  // closed.
  CallAttention();
}

const std::vector<std::vector<engine::Ref<BookPartPanel>>>& BookPanel::ByType(int partType) const {
  if (partType == kHeadType) return _headsPartPanels;
  if (partType == kBodyType) return _bodiesPartPanels;
  return _legsPartPanels;
}

void BookPanel::UpdateCount(int partType, int group) {
  const auto& panels = ByType(partType);
  const auto& counts = _counts[partType];
  // The panels and counters are checked separately, since a group may exist in one list and not in
  // the other.
  if (group < 0 || static_cast<std::size_t>(group) >= panels.size() || static_cast<std::size_t>(group) >= counts.size())
    return;
  engine::Text* text = counts[static_cast<std::size_t>(group)].get();
  if (!text) return;
  const auto& cards = panels[static_cast<std::size_t>(group)];
  // Counted afresh from the cards instead of being stepped up, so painting the same card twice
  // changes nothing. Two open cards out of three read 2/3, and a missing card counts towards the
  // total only.
  int found = 0;
  for (const auto& card : cards)
    if (card && card->Opened()) ++found;
  text->text = std::to_string(found) + "/" + std::to_string(cards.size());
}

void BookPanel::UpdateHeadsPartsPanel(int group, int index, bool opened) {
  // The card has to be painted before the count, which reads the flag SetActiveImage sets.
  if (BookPartPanel* card = Card(_headsPartPanels, group, index)) card->SetActiveImage(opened);
  UpdateCount(kHeadType, group);
}
void BookPanel::UpdateLegsPartsPanel(int group, int index, bool opened) {
  if (BookPartPanel* card = Card(_legsPartPanels, group, index)) card->SetActiveImage(opened);
  UpdateCount(kLegsType, group);
}
void BookPanel::UpdateBodiesPartsPanel(int group, int index, bool opened) {
  if (BookPartPanel* card = Card(_bodiesPartPanels, group, index)) card->SetActiveImage(opened);
  UpdateCount(kBodyType, group);
}

void BookPanel::PartExclam(const std::vector<std::vector<engine::Ref<BookPartPanel>>>& panels, int group, int index,
                           bool on, int partTab) {
  // `partTab` is the page number, 0 heads, 1 legs, 2 bodies, and not the part type. The first main
  // tab's mark is shared by all three kinds of part.
  if (BookPartPanel* card = Card(panels, group, index)) card->SetActiveExclam(on);
  if (engine::GameObject* mark = At(_mainPanelExclams, 0)) mark->SetActive(true);
  // The heads page is the one a player lands on, so its own tab needs no mark.
  if (partTab > 0)
    if (engine::GameObject* mark = At(_partPanelExclams, partTab)) mark->SetActive(true);
  CallAttention();
}

void BookPanel::UpdateHeadsPartsExclam(int group, int index, bool on) { PartExclam(_headsPartPanels, group, index, on, 0); }
void BookPanel::UpdateLegsPartsExclam(int group, int index, bool on) { PartExclam(_legsPartPanels, group, index, on, 1); }
void BookPanel::UpdateBodiesPartsExclam(int group, int index, bool on) {
  PartExclam(_bodiesPartPanels, group, index, on, 2);
}

void BookPanel::CallAttention() {
  engine::Animator* animator = _achivementsButton.get();
  if (!animator) return;
  animator->SetEnabled(true);
  // The badge is reached as the button's first child, so another child placed before it would be
  // shown in its stead. A button without children only gets its animation.
  engine::Transform& button = animator->gameObject()->transform();
  if (button.childCount() > 0) button.GetChild(0)->gameObject()->SetActive(true);
}

bool BookPanel::CallsAttention() const {
  engine::Animator* animator = _achivementsButton.get();
  // Both signs are needed: a running animation with a hidden badge does not count as calling.
  if (!animator || !animator->enabled()) return false;
  engine::Transform& button = animator->gameObject()->transform();
  return button.childCount() > 0 && button.GetChild(0)->gameObject()->activeSelf();
}

void BookPanel::DeactivateAllExclams() {
  // Clears the marks inside the book, on tabs, species cards and part cards. The HUD button's
  // animation and badge are left as they are.
  for (const auto& mark : _mainPanelExclams) SetActive(mark, false);
  for (const auto& mark : _partPanelExclams) SetActive(mark, false);
  for (const auto& card : _animalsPanels)
    if (BookAnimalPanel* c = card.get()) c->SetActiveExclam(false);
  for (const auto* page : {&_headsPartPanels, &_legsPartPanels, &_bodiesPartPanels})
    for (const auto& group : *page)
      for (const auto& card : group)
        if (BookPartPanel* c = card.get()) c->SetActiveExclam(false);
}

void BookPanel::SelectMainPanel(int panel) {
  // All pages are switched off before the chosen one is switched on, so at most one shows. An
  // index outside the list leaves every page hidden and no button selected.
  for (std::size_t i = 0; i < _mainPanels.size(); ++i) {
    SetActive(_mainPanels[i], false);
    if (engine::Image* button = At(_mainButtons, static_cast<int>(i))) button->color = _unselectedColor;
  }
  if (engine::Image* button = At(_mainButtons, panel)) button->color = _selectedColor;
  if (engine::GameObject* page = At(_mainPanels, panel)) page->SetActive(true);
}

void BookPanel::SelectPartPanel(int panel) {
  // Works like SelectMainPanel on the part pages, with the scroll reset added. Hidden pages are
  // reset as well, so the order in which the player visits them does not matter.
  for (std::size_t i = 0; i < _partPanels.size(); ++i) {
    if (engine::GameObject* page = _partPanels[i].get()) {
      page->SetActive(false);
      // Back to the top of the page: a page is always opened from its first row.
      if (auto* view = page->GetComponentInChildren<engine::ScrollView>(true)) view->SetScrollPosition(0.0f);
    }
    if (engine::Image* button = At(_partButtons, static_cast<int>(i))) button->color = _unselectedColor;
  }
  if (engine::Image* button = At(_partButtons, panel)) button->color = _selectedColor;
  if (engine::GameObject* page = At(_partPanels, panel)) page->SetActive(true);
}

void BookPanel::OnStart() {
  // Starts on the first main page with the heads page selected inside the parts, the state
  // PartExclam counts on when it leaves the heads tab unmarked.
  SelectMainPanel(0);
  SelectPartPanel(0);
}

}  // namespace game
