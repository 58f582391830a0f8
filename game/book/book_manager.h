#pragma once
// The collection book's model: which species the player has bred and which heads, bodies and legs
// have turned up on any bred animal. Built from the catalogue before the first frame, restored from
// the store, opened on every hatch (marking what is new on the book's cards and the baby panel,
// announcing a newly found species), reported to analytics and saved again. Entries never close.
//
// Stored under "OpenedAnimals" (one mark per species joined by "_") and "HeadsKit", "BodiesKit",
// "LegsKit" (one field per rarity joined by "!", one mark per entry joined by "_"). A mark is "1"
// or "0"; only the exact text "1" reads as open. Reading keeps whatever overlaps the catalogue of
// today: species and rarities added since start closed, surplus marks are ignored, so a save
// written before a catalogue grew keeps its finds. A rarity with no part of that type is an empty
// field.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/book/book_panel.h"
#include "game/book/breeding_planner.h"
#include "game/book/kit.h"
#include "game/farm/animal_manager.h"

namespace game {

class AnimalMating;
class GameProperties;

class BookManager : public engine::Component {
 public:
  static constexpr const char* kOpenedAnimalsKey = "OpenedAnimals";
  static constexpr const char* kHeadsKitKey = "HeadsKit";
  static constexpr const char* kBodiesKitKey = "BodiesKit";
  static constexpr const char* kLegsKitKey = "LegsKit";
  // Part types of GenerateKit: the rarity each one groups by.
  static constexpr int kHeadType = 0, kBodyType = 1, kLegsType = 2;

  // ---- scene set-up ----
  void SetAnimalStorage(AnimalStorage* storage) { _animalStorage = storage; }
  void SetAnimalManager(AnimalManager* manager) { _animalManager = manager; }
  void SetBookPanel(BookPanel* panel) { _bookPanel = panel; }
  // The rarity table the row names come from; GameConfig's when null.
  void SetProperties(const GameProperties* properties) { _properties = properties; }

  // ---- queries ----
  // True when the animal's record is exactly one catalogue species (false for none).
  bool IsAnimal(const AnimalMating* animal) const;
  const std::vector<Kit>& AnimalsKits() const { return _animalsKits; }
  const KitGroups& HeadsKits() const { return _headsKits; }
  const KitGroups& BodiesKits() const { return _bodiesKits; }
  const KitGroups& LegsKits() const { return _legsKits; }

  // ---- operations ----
  // The book was opened (bound to the HUD's book button).
  void AnalyticEvent();
  void Save() const;
  static std::string GetPartsInString(const KitGroups& kit);
  using PartCallback = void (BookPanel::*)(int group, int index, bool opened);
  // Reads one part kit; `callback` (on the book panel, when there is one) hears every entry read.
  void LoadPartsTo(KitGroups& kit, std::string_view key, PartCallback callback);
  void Load();
  // Handler of the farm's hatch announcement.
  void AnimalCreated(AnimalMating* animal, std::span<const int> mutationInfo);
  // The same for a bare record (what the announcement carries, and what tests hand in).
  void AnimalCreated(const AnimalData& record, std::span<const int> mutationInfo);

  // ---- the breeding planner ----
  // Outline colour of the two animals a picked planner line names.
  static constexpr engine::Color kPlannerOutline{0.35f, 0.85f, 1.0f, 1.0f};
  // The odds of one egg of this farm: each egg rarity's odds blended by the chance of that rarity.
  BreedingOdds::MergeOdds FarmOdds() const;
  // The planner's plan for species `index` over `farm`; nothing (no pair, no missing part) for an
  // open species or an index outside the catalogue.
  BreedingPlan PlanFor(int index, std::span<const AnimalData* const> farm, const BreedingOdds::MergeOdds& odds) const;
  // The line for species `index` over `farm` (`names` by the same index): empty for an open species.
  std::string PlannerLine(int index, std::span<const AnimalData* const> farm, std::span<const std::string> names,
                          const BreedingOdds::MergeOdds& odds) const;
  // Writes every card's line from the farm of now (when the book opens).
  void RefreshPlanner();
  // Outlines the two farm animals of species `index`'s line, until ClearPlannerOutlines.
  void OutlinePlannerPair(int index);
  void ClearPlannerOutlines();

  void GenerateAnimalKit();
  void GeneratePartsKits();
  static KitGroups GenerateKit(const std::vector<AnimalStorage::Entry>& datas, int maxRare, int partType);

  // Whether `record`'s part of `partType` is the one of entry `data` (by template identity).
  static bool MatchesPart(const AnimalData& record, const AnimalData& data, int partType);

  void OnStart() override;
  void OnRemoved() override;

 private:
  const GameProperties* Properties() const;
  // Opens the matching entries of one part kit; returns whether one of them was new.
  bool OpenParts(KitGroups& kit, const AnimalData& record, int partType, std::string_view rowPrefix,
                 PartCallback update, PartCallback exclam);

  engine::Ref<AnimalStorage> _animalStorage;
  engine::Ref<AnimalManager> _animalManager;
  engine::Ref<BookPanel> _bookPanel;
  std::vector<Kit> _animalsKits;
  KitGroups _headsKits;
  KitGroups _bodiesKits;
  KitGroups _legsKits;
  const GameProperties* _properties = nullptr;
  engine::Subscription _subscription;
  // The farm animals a planner line was picked for; their outlines are ours until the book closes.
  std::vector<engine::Ref<AnimalMating>> _outlined;
  std::vector<engine::Color> _outlinedColors;
};

}  // namespace game
