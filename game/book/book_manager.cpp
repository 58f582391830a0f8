/*
 * Keeps the record of which species and parts the player has found, and feeds it to the cards, the
 * store and the breeding planner. At start the catalogue becomes closed kits, the panel builds its
 * cards in the same order, and the stored marks are laid over both. From then on a hatch goes
 * through AnimalCreated, which opens matching entries, marks cards, reports finds and saves. Kits,
 * cards and saved text are tied together by position alone, so an index must mean the same entry
 * in all three. The planner reads the species kits to advise on those still closed.
 */
#include "game/book/book_manager.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/game_object.h"
#include "engine/core/outline.h"
#include "engine/log/log.h"
#include "engine/store/store.h"
#include "game/analytics/analytic_level_event.h"
#include "game/book/book_marks.h"
#include "game/book/book_panel.h"
#include "game/core/game_config.h"
#include "game/core/game_properties.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/services/haptics.h"
#include "game/ui/global_ui.h"

namespace game {
namespace {

// Any type other than head or body is taken as legs, the same fallback MatchesPart uses.
int PartRarity(const AnimalData& data, int partType) {
  if (partType == BookManager::kHeadType) return data.Rare.HeadRare();
  if (partType == BookManager::kBodyType) return data.Rare.BodyRare();
  return data.Rare.LegsRare();
}

// The rarity names when no configuration is around: the plain table names its records itself.
const GameProperties& PlainProperties() {
  // Built on first use and kept until the program ends, so the pointer Properties hands out stays
  // valid.
  static const GameProperties properties;
  return properties;
}

}  // namespace

const GameProperties* BookManager::Properties() const {
  // A table set on the book wins, then the configuration's, then the plain one. The result is
  // never null, which is why FarmOdds, PlannerLine and OpenParts use it without a check.
  if (_properties) return _properties;
  if (GameConfig::instance && GameConfig::instance->Properties()) return GameConfig::instance->Properties();
  return &PlainProperties();
}

bool BookManager::IsAnimal(const AnimalMating* animal) const {
  if (!animal || !animal->Animal()) return false;
  const AnimalData& record = *animal->Animal();
  return std::any_of(_animalsKits.begin(), _animalsKits.end(),
                     [&](const Kit& kit) { return kit.Data && kit.Data->CompareTo(record); });
}

bool BookManager::MatchesPart(const AnimalData& record, const AnimalData& data, int partType) {
  if (partType == kHeadType) return record.HeadPrefab == data.HeadPrefab;
  if (partType == kBodyType) return record.BodyPrefab == data.BodyPrefab;
  // Legs are told apart by the forward legs' templates alone.
  return record.ForwardLegsPrefabs == data.ForwardLegsPrefabs;
}

void BookManager::AnalyticEvent() { AnalyticLevelEvent::BookOpened(); }

// ---- the breeding planner --------------------------------------------------------------------------

BreedingOdds::MergeOdds BookManager::FarmOdds() const {
  const GameProperties* properties = Properties();
  const bool firstDone = engine::Prefs().GetInt(AnimalManager::kFirstMutationKey, 0) != 0;
  std::array<BreedingOdds::MergeOdds, 3> odds;
  // Each egg rarity's odds sit at the same position as its weight below; Blend receives the two
  // arrays side by side.
  for (int r = 0; r < 3; ++r)
    odds[static_cast<std::size_t>(r)] = BreedingOdds::GetMergeOdds(properties->GetMutationPercent(r), firstDone);
  // Without a farm every egg is taken as Usual.
  std::array<double, 3> weights{1.0, 0.0, 0.0};
  if (AnimalManager* manager = _animalManager.get()) weights = manager->GetEggRareChances();
  return BreedingPlanner::Blend(odds, weights);
}

BreedingPlan BookManager::PlanFor(int index, std::span<const AnimalData* const> farm,
                                  const BreedingOdds::MergeOdds& odds) const {
  // PlannerLine and OutlinePlannerPair both take their plan from here, so a card's text and the
  // outlined animals follow the same rule. The pair in the plan is given as positions in `farm`.
  if (index < 0 || index >= static_cast<int>(_animalsKits.size())) return {};
  const Kit& kit = _animalsKits[static_cast<std::size_t>(index)];
  if (kit.Opened || !kit.Data) return {};
  return BreedingPlanner::Plan(*kit.Data, farm, odds);
}

std::string BookManager::PlannerLine(int index, std::span<const AnimalData* const> farm,
                                     std::span<const std::string> names, const BreedingOdds::MergeOdds& odds) const {
  const BreedingPlan plan = PlanFor(index, farm, odds);
  // A pair is preferred. Without one the line names the missing part and its rarity, and a
  // negative missingPart leaves the line empty, which hides it on the card.
  if (plan.hasPair) {
    const auto name = [&](int i) {
      // A farm list longer than the names falls back to a question mark instead of reading past
      // the end.
      return i < static_cast<int>(names.size()) ? std::string_view(names[static_cast<std::size_t>(i)])
                                                : std::string_view("?");
    };
    return BreedingPlanner::PairLine(name(plan.first), name(plan.second), plan.chance);
  }
  if (plan.missingPart < 0) return {};
  const int rare = plan.missingRare;
  const std::string rareName = rare >= 0 && rare < kRareTypeCount ? Properties()->GetType(rare).TypeName : "?";
  return BreedingPlanner::MissingLine(plan.missingPart, rareName);
}

namespace {

// Three lists in step: position i is the same animal in each. The planner sees only `records` and
// answers with positions, which then pick the name for the text or the animal to outline. The
// records are borrowed pointers, so a view is built afresh for each use and not stored.
struct FarmView {
  std::vector<AnimalMating*> animals;
  std::vector<const AnimalData*> records;
  std::vector<std::string> names;
};

// The farm's living animals with their records and the names the planner shows: the species a
// record is exactly, or "Mixed" for a bred mix.
FarmView ViewFarm(const AnimalManager* manager, const AnimalStorage* storage) {
  FarmView view;
  if (!manager) return view;
  for (const engine::Ref<AnimalMating>& ref : manager->Animals()) {
    AnimalMating* animal = ref.get();
    // Skipped before anything is pushed, so a destroyed animal or one without a record leaves no
    // gap that would shift the lists against each other.
    if (!animal || animal->IsDestroyed() || !animal->Animal()) continue;
    view.animals.push_back(animal);
    view.records.push_back(animal->Animal().get());
    const AnimalStorage::Entry species = storage ? storage->GetData(*animal->Animal()) : nullptr;
    view.names.push_back(species ? species->AnimalName : std::string("Mixed"));
  }
  return view;
}

}  // namespace

void BookManager::RefreshPlanner() {
  BookPanel* panel = _bookPanel.get();
  if (!panel) return;
  // Bound once, on the first refresh that finds a panel. The handler goes through a Ref and does
  // nothing when the book manager behind it is gone.
  if (!panel->_onPlanTapped) {
    engine::Ref<BookManager> self = this;
    panel->_onPlanTapped = [self](int index) {
      if (BookManager* book = self.get()) book->OutlinePlannerPair(index);
    };
  }
  const FarmView farm = ViewFarm(_animalManager.get(), _animalStorage.get());
  // The odds depend on the farm and not on the species, so one computation serves all cards.
  const BreedingOdds::MergeOdds odds = FarmOdds();
  const auto& cards = panel->AnimalsPanels();
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (BookAnimalPanel* card = cards[i].get())
      card->SetPlanLine(PlannerLine(static_cast<int>(i), farm.records, farm.names, odds));
}

void BookManager::OutlinePlannerPair(int index) {
  // The previous pair gives its colours back before new ones are recorded. It also means that
  // picking a species without a pair leaves nothing outlined.
  ClearPlannerOutlines();
  // The farm is read again at the tap, so the positions in the plan fit the list used just below
  // and not an older one.
  const FarmView farm = ViewFarm(_animalManager.get(), _animalStorage.get());
  const BreedingPlan plan = PlanFor(index, farm.records, FarmOdds());
  if (!plan.hasPair) return;
  for (int i : {plan.first, plan.second}) {
    AnimalMating* animal = farm.animals[static_cast<std::size_t>(i)];
    auto* outline = animal->gameObject()->GetComponent<engine::Outline>();
    if (!outline) continue;
    // Recorded only for an animal that has an outline, and before its colour is overwritten. The
    // two lists must grow together, because ClearPlannerOutlines matches them by position.
    _outlined.emplace_back(animal);
    _outlinedColors.push_back(outline->color);
    outline->color = kPlannerOutline;
    outline->SetEnabled(true);
  }
}

void BookManager::ClearPlannerOutlines() {
  for (std::size_t i = 0; i < _outlined.size(); ++i) {
    AnimalMating* animal = _outlined[i].get();
    // An animal may have left the farm while it was outlined. It is passed over, and the index
    // still advances, so the next one gets its own colour back.
    if (!animal) continue;
    if (auto* outline = animal->gameObject()->GetComponent<engine::Outline>()) {
      outline->color = _outlinedColors[i];
      outline->SetEnabled(false);
    }
  }
  _outlined.clear();
  _outlinedColors.clear();
}

// ---- building ------------------------------------------------------------------------------------

void BookManager::GenerateAnimalKit() {
  // Entries start closed, so generating again forgets the finds in memory until Load has run.
  _animalsKits.clear();
  const std::vector<AnimalStorage::Entry> datas =
      _animalStorage ? _animalStorage->Data() : std::vector<AnimalStorage::Entry>{};
  for (const AnimalStorage::Entry& data : datas) _animalsKits.push_back({data, false});
  if (BookPanel* panel = _bookPanel.get()) panel->GenerateAnimalsPanels(datas);
}

void BookManager::GeneratePartsKits() {
  const std::vector<AnimalStorage::Entry> datas =
      _animalStorage ? _animalStorage->Data() : std::vector<AnimalStorage::Entry>{};
  // The number of groups comes from the highest rarity of any part and is shared by the three
  // kits. If the rarest part in the catalogue is a body of rarity 2, heads and legs also get 1 + 2
  // = 3 groups, some perhaps empty.
  int highest = 0;
  for (const AnimalStorage::Entry& data : datas)
    highest = std::max({highest, data->Rare.HeadRare(), data->Rare.BodyRare(), data->Rare.LegsRare()});
  const int maxRare = 1 + highest;
  BookPanel* panel = _bookPanel.get();
  _headsKits = GenerateKit(datas, maxRare, kHeadType);
  if (panel) panel->GenerateHeadsKit(_headsKits);
  _bodiesKits = GenerateKit(datas, maxRare, kBodyType);
  if (panel) panel->GenerateBodiesKit(_bodiesKits);
  _legsKits = GenerateKit(datas, maxRare, kLegsType);
  if (panel) panel->GenerateLegsKit(_legsKits);
}

KitGroups BookManager::GenerateKit(const std::vector<AnimalStorage::Entry>& datas, int maxRare, int partType) {
  // A negative count would turn into a huge size in the cast, hence the floor of 0.
  KitGroups groups(static_cast<std::size_t>(std::max(maxRare, 0)));
  for (const AnimalStorage::Entry& data : datas) {
    const int rarity = PartRarity(*data, partType);
    // One species can land in different groups per kit: with a head of rarity 0 and a body of
    // rarity 2 it goes into group 0 of the heads and group 2 of the bodies. A rarity outside the
    // range gets no entry.
    if (rarity >= 0 && rarity < maxRare) groups[static_cast<std::size_t>(rarity)].push_back({data, false});
  }
  return groups;
}

// ---- the store -----------------------------------------------------------------------------------

std::string BookManager::GetPartsInString(const KitGroups& kit) {
  // Separators are written between items only, and an empty group still takes its field. A first
  // group of one open and one closed entry, an empty second and a third with one closed entry give
  // 1_0!!0.
  std::string text;
  for (std::size_t g = 0; g < kit.size(); ++g) {
    if (g > 0) text += '!';
    for (std::size_t j = 0; j < kit[g].size(); ++j) {
      if (j > 0) text += '_';
      text += kit[g][j].Opened ? '1' : '0';
    }
  }
  return text;
}

void BookManager::Save() const {
  // Marks carry no species name, only their place, so reordering the catalogue would hand old
  // marks to other species.
  std::string animals;
  for (std::size_t i = 0; i < _animalsKits.size(); ++i) {
    if (i > 0) animals += '_';
    animals += _animalsKits[i].Opened ? '1' : '0';
  }
  engine::Store& store = engine::Prefs();
  store.SetString(kOpenedAnimalsKey, animals);
  store.SetString(kHeadsKitKey, GetPartsInString(_headsKits));
  store.SetString(kBodiesKitKey, GetPartsInString(_bodiesKits));
  store.SetString(kLegsKitKey, GetPartsInString(_legsKits));
}

void BookManager::Load() {
  const std::string animals = engine::Prefs().GetString(kOpenedAnimalsKey, "");
  // The reader returns no more marks than there are species, so the loop can index the kits
  // directly. Species beyond the marks keep the closed state they were generated with.
  const std::vector<bool> marks = ReadSpeciesMarks(animals, _animalsKits.size());
  BookPanel* panel = _bookPanel.get();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    _animalsKits[i].Opened = marks[i];
    if (panel) panel->UpdateAnimalPanel(static_cast<int>(i), _animalsKits[i].Opened);
  }
  LoadPartsTo(_headsKits, kHeadsKitKey, &BookPanel::UpdateHeadsPartsPanel);
  LoadPartsTo(_bodiesKits, kBodiesKitKey, &BookPanel::UpdateBodiesPartsPanel);
  LoadPartsTo(_legsKits, kLegsKitKey, &BookPanel::UpdateLegsPartsPanel);
}

void BookManager::LoadPartsTo(KitGroups& kit, std::string_view key, PartCallback callback) {
  const std::string text = engine::Prefs().GetString(key, "");
  // The group sizes bound what the reader returns, so the group and index of each mark exist in
  // `kit`. The kits must therefore be generated before they are loaded.
  std::vector<std::size_t> sizes;
  for (const std::vector<Kit>& group : kit) sizes.push_back(group.size());
  BookPanel* panel = _bookPanel.get();
  for (const PartMark& mark : ReadPartMarks(key, text, sizes)) {
    Kit& entry = kit[static_cast<std::size_t>(mark.group)][static_cast<std::size_t>(mark.index)];
    entry.Opened = mark.opened;
    if (panel && callback) (panel->*callback)(mark.group, mark.index, entry.Opened);
  }
}

// ---- a hatch -------------------------------------------------------------------------------------

void BookManager::AnimalCreated(AnimalMating* animal, std::span<const int> mutationInfo) {
  if (!animal || !animal->Animal()) {
    engine::LogWarning("book", "a hatch announced no animal record");
    return;
  }
  AnimalCreated(*animal->Animal(), mutationInfo);
}

bool BookManager::OpenParts(KitGroups& kit, const AnimalData& record, int partType, std::string_view rowPrefix,
                            PartCallback update, PartCallback exclam) {
  BookPanel* panel = _bookPanel.get();
  const GameProperties* properties = Properties();
  bool found = false;
  for (std::size_t g = 0; g < kit.size(); ++g) {
    std::vector<Kit>& group = kit[g];
    for (std::size_t j = 0; j < group.size(); ++j) {
      Kit& entry = group[j];
      // The search goes on after a match: species that share a part template each have an entry,
      // and all of them open together.
      if (!entry.Data || !MatchesPart(record, *entry.Data, partType)) continue;
      const int gi = static_cast<int>(g), ji = static_cast<int>(j);
      if (panel) (panel->*update)(gi, ji, true);
      // Only the first find raises the exclamation mark and counts as new. The flag has to be
      // tested here, before it is set below.
      if (!entry.Opened) {
        found = true;
        if (panel) (panel->*exclam)(gi, ji, true);
      }
      entry.Opened = true;
    }
    // all_of is true for an empty range, so without the first test a rarity that has no such part
    // would count as a complete row.
    const bool complete =
        !group.empty() && std::all_of(group.begin(), group.end(), [](const Kit& k) { return k.Opened; });
    if (complete && static_cast<int>(g) < kRareTypeCount)
      AnalyticLevelEvent::RowOpened(std::string(rowPrefix) + properties->GetType(static_cast<int>(g)).TypeName);
  }
  return found;
}

void BookManager::AnimalCreated(const AnimalData& record, std::span<const int> mutationInfo) {
  GlobalUI* hud = GlobalUI::instance;
  NewAnimalPanel* newAnimal = hud ? hud->NewAnimalPanel() : nullptr;
  // Hidden first, so a hatch that is no catalogue species does not leave the panel of an earlier
  // one on screen.
  if (newAnimal) newAnimal->gameObject()->SetActive(false);

  BookPanel* panel = _bookPanel.get();
  const AnimalStorage::Entry catalogue = _animalStorage ? _animalStorage->GetData(record) : nullptr;
  for (std::size_t i = 0; i < _animalsKits.size(); ++i) {
    Kit& entry = _animalsKits[i];
    if (!entry.Data || !entry.Data->CompareTo(record)) continue;
    const int index = static_cast<int>(i);
    // Analytics and the rumble belong to the first find only, so this test must come before Opened
    // is set.
    if (!entry.Opened) {
      if (panel) panel->UpdateAnimalExclamPanel(index, true);
      if (catalogue) AnalyticLevelEvent::AnimalOpened(catalogue->AnimalName);
      Haptics::Rumble(Haptics::kNewSpeciesStrength, Haptics::kNewSpeciesMs);
    }
    entry.Opened = true;
    if (panel) panel->UpdateAnimalPanel(index, true);
    if (catalogue && newAnimal) newAnimal->Show(catalogue->AnimalSprite, catalogue->AnimalName);
    break;
  }

  // The slots follow the book's page order, heads, legs, bodies, and not the part type constants,
  // where body is 1 and legs are 2. A slot holds its own number when that part is new and -1
  // otherwise: a new head and body give 0, -1, 2.
  std::vector<int> newIndexes{-1, -1, -1};
  if (OpenParts(_headsKits, record, kHeadType, "heads_", &BookPanel::UpdateHeadsPartsPanel,
                &BookPanel::UpdateHeadsPartsExclam))
    newIndexes[0] = 0;
  if (OpenParts(_legsKits, record, kLegsType, "legs_", &BookPanel::UpdateLegsPartsPanel,
                &BookPanel::UpdateLegsPartsExclam))
    newIndexes[1] = 1;
  if (OpenParts(_bodiesKits, record, kBodyType, "bodies_", &BookPanel::UpdateBodiesPartsPanel,
                &BookPanel::UpdateBodiesPartsExclam))
    newIndexes[2] = 2;

  if (hud) hud->UpdateAnimalParts(record, newIndexes, std::vector<int>(mutationInfo.begin(), mutationInfo.end()));
  // Saved after each hatch, once species and parts are both up to date, so the four stored texts
  // describe the same state.
  Save();
}

// ---- lifecycle -----------------------------------------------------------------------------------

void BookManager::OnStart() {
  if (AnimalManager* manager = _animalManager.get()) {
    engine::Ref<BookManager> self = this;
    _subscription = manager->OnAnimalCreated.Subscribe([self](AnimalMating* animal, std::span<const int> mutations) {
      if (BookManager* book = self.get()) book->AnimalCreated(animal, mutations);
    });
  }
  // The order matters: the kits and their cards must exist before Load, which fits the stored
  // marks to the kit sizes and paints the cards.
  GenerateAnimalKit();
  GeneratePartsKits();
  Load();
}

void BookManager::OnRemoved() {
  // Ends the subscription made in OnStart; with no farm there was none to end.
  if (AnimalManager* manager = _animalManager.get()) manager->OnAnimalCreated.Unsubscribe(_subscription);
}

}  // namespace game
