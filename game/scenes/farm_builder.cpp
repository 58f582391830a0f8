/*
 * Assembles the playable farm in a scene, step by step. BuildFarm first installs two body
 * decorators on the catalogue, then runs helpers that create objects and leave pointers in the
 * Farm struct, from which later steps take what they need. The population manager comes near the
 * end, under a batch, because it is handed the storage, currency, fence rectangle and nests made
 * before it. Numbers from the tuning pass through small readers that swap a bad value for a
 * default and log it. Prefabs are function-local statics, shared by later scenes.
 */
#include "game/scenes/farm_builder.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/fx/particle_effect.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/core/world_text.h"
#include "game/core/animal_body.h"
#include "game/core/animal_storage.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "game/economy/currency_system.h"
#include "game/economy/environment_multiplier.h"
#include "game/economy/income_multiplier.h"
#include "game/economy/nest_manager.h"
#include "game/economy/nest_multiplier.h"
#include "game/economy/rare_multiplier.h"
#include "game/economy/upgrade_manager.h"
#include "game/eggs/egg_object.h"
#include "game/eggs/egg_templates.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_save_system.h"
#include "game/farm/farm_restrictions.h"
#include "game/farm/farm_setup.h"
#include "game/farm/nest_object.h"
#include "game/core/layers.h"
#include "game/scenes/model_pieces.h"
#include "game/scenes/upgrade_builder.h"
#include "game/services/hearts_pool.h"
#include "game/services/movement_system.h"
#include "game/services/parallel_action_system.h"
#include "game/services/pool_particle.h"
#include "game/services/popup_text.h"
#include "game/services/text_pool.h"
#include "game/ui/global_ui.h"
#include "game/ui/hud_builder.h"
#include "game/view/animal_shadow.h"
#include "game/view/eyes_controller.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Primitive;
using engine::Vector3;

constexpr int kHeartBursts = 6;
constexpr int kPopupTexts = 6;

// Templates the farm's pools copy from; like the catalogue, they outlive every scene.
const engine::Prefab& HeartsBurst() {
  static const engine::Prefab prefab("HeartsBurst", [](engine::Scene& scene, engine::Transform* parent) {
    GameObject* root = scene.CreateObject("HeartsBurst", parent);
    auto* fx = root->AddComponent<engine::ParticleEffect>();
    fx->shape = engine::ParticleShape::Heart;
    fx->color = Color(1.0f, 0.38f, 0.58f);
    fx->duration = 0.2f;
    fx->burst = 9;
    fx->lifetime = 1.0f;
    fx->speed = 1.6f;
    fx->spread = 0.5f;
    fx->size = 0.24f;
    fx->gravity = 0.8f;
    fx->endAction = engine::ParticleEndAction::Deactivate;
    root->AddComponent<PoolParticle>();
    return root;
  });
  return prefab;
}

const engine::Prefab& FloatingText() {
  static const engine::Prefab prefab("FloatingText", [](engine::Scene& scene, engine::Transform* parent) {
    GameObject* root = scene.CreateObject("FloatingText", parent);
    auto* text = root->AddComponent<engine::WorldText>();
    text->height = 0.5f;
    text->color = Color::FromHex(0xFFE066);
    root->AddComponent<PopupText>()->Text = text;
    return root;
  });
  return prefab;
}

// A missing key gives the fallback silently; a value that is there but is not a finite number
// gives it with a warning.
float NumberOr(const nlohmann::json& section, const char* key, float fallback) {
  auto it = section.find(key);
  if (it == section.end()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) {
    engine::LogWarning("farm", std::string("tuning farm.") + key + " is not a number; default kept");
    return fallback;
  }
  return it->get<float>();
}

// Reads through NumberOr and tests the range before the cast, so a huge number never reaches the
// conversion to int. Out of range means the fallback, not the nearest bound: with a maximum of 24,
// a 30 keeps the default 6. A fraction within the range is cut off, so 6.9 gives 6.
int CountOr(const nlohmann::json& section, const char* key, int fallback, int min, int max) {
  const float v = NumberOr(section, key, static_cast<float>(fallback));
  if (v < static_cast<float>(min) || v > static_cast<float>(max)) {
    engine::LogWarning("farm", std::string("tuning farm.") + key + " is out of range; default kept");
    return fallback;
  }
  return static_cast<int>(v);
}

void AddGround(engine::Scene& scene, Farm& farm) {
  GameObject* ground = scene.CreateObject("Ground");
  ground->SetLayer(kGroundLayer);
  // The box is one unit high, so its centre at -0.5 puts the top at y = 0, the height at which
  // GetRandomPosition() picks its points.
  ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
  auto* r = AddRenderer(*ground, {Color::FromHex(0x7CC36A), Color::FromHex(0x92D47A)});
  AddPiece(*r, Primitive::Box, {0, 0, 0}, {60.0f, 1.0f, 60.0f});
  // A lighter meadow inside the fence, a hair above the grass.
  AddPiece(*r, Primitive::Box, {0, 0.005f, 0}, {kFarmHalfWidth * 2.0f, 1.0f, kFarmHalfDepth * 2.0f}, 1);
  ground->AddComponent<engine::BoxCollider>()->size = {60.0f, 1.0f, 60.0f};
  farm.ground = ground;

  GameObject* area = scene.CreateObject("Farm");
  GameObject* first = scene.CreateObject("FarmCornerMin", &area->transform());
  GameObject* second = scene.CreateObject("FarmCornerMax", &area->transform());
  // Animals keep half a body away from the fence.
  first->transform().SetPosition({-kFarmHalfWidth + 0.6f, 0.0f, -kFarmHalfDepth + 0.6f});
  second->transform().SetPosition({kFarmHalfWidth - 0.6f, 0.0f, kFarmHalfDepth - 0.6f});
  farm.restrictions = area->AddComponent<FarmRestrictions>();
  // The minimum corner goes first because FarmRestrictions clamps between the two without sorting
  // them. With half sizes 4 and 5 the animals get x from -3.4 to 3.4 and z from -4.4 to 4.4.
  farm.restrictions->SetCorners(&first->transform(), &second->transform());
}

void AddFence(engine::Scene& scene) {
  GameObject* fence = scene.CreateObject("Fence");
  auto* r = AddRenderer(*fence, {Color::FromHex(0xC8955E), Color::FromHex(0xE2B27A)});
  const float w = kFarmHalfWidth, d = kFarmHalfDepth;
  // Posts about a metre apart along each side, then two rails per side.
  auto side = [&](Vector3 from, Vector3 to) {
    float length = engine::math::Distance(from, to);
    int posts = static_cast<int>(std::round(length));
    // The loop stops before `to`, whose post is the first one of the next side. The four calls
    // below run round the ring, so each corner gets exactly one post; an 8 m side places 8 and a
    // 10 m side 10.
    for (int i = 0; i < posts; ++i) {
      Vector3 p = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(posts));
      AddPiece(*r, Primitive::Cylinder, p + Vector3(0, 0.38f, 0), {0.16f, 0.38f, 0.16f}, 0);
      AddPiece(*r, Primitive::Cone, p + Vector3(0, 0.82f, 0), {0.17f, 0.06f, 0.17f}, 0);
    }
    Vector3 mid = (from + to) * 0.5f;
    // The rail's long axis is x, so a side running along z turns it by 90 degrees.
    float yaw = std::abs(from.x - to.x) > 0.01f ? 0.0f : 90.0f;
    for (float h : {0.3f, 0.6f}) {
      AddPiece(*r, Primitive::Box, mid + Vector3(0, h, 0), {length, 0.09f, 0.05f}, 1, {0, yaw, 0}, true);
    }
  };
  side({-w, 0, -d}, {w, 0, -d});
  side({w, 0, -d}, {w, 0, d});
  side({w, 0, d}, {-w, 0, d});
  side({-w, 0, d}, {-w, 0, -d});
}

// Where the nests lie: a row along the far fence first, then rows in front of it, staggered, so the
// nests the upgrade opens fill in between the ones a new farm has.
Vector3 NestSpot(int index) {
  // Even rows use the first set of x, odd rows the second. Index 4 is row 1, column 1, which gives
  // x = 1.3 and z = 5 - 1 - 1.5 = 2.5.
  constexpr float xs[2][3] = {{-2.6f, 0.0f, 2.6f}, {-1.3f, 1.3f, -3.0f}};
  const int row = index / 3;
  return {xs[row % 2][index % 3], 0.0f, kFarmHalfDepth - 1.0f - 1.5f * static_cast<float>(row)};
}

void AddNests(engine::Scene& scene, const FarmSetup& setup, Farm& farm) {
  for (int index = 0; index < setup.nestCount; ++index) {
    GameObject* nest = scene.CreateObject("Nest " + std::to_string(index));
    nest->transform().SetPosition(NestSpot(index));
    auto* r = AddRenderer(*nest, {Color::FromHex(0xE3C078), Color::FromHex(0xB98A4B)});
    AddPiece(*r, Primitive::Cylinder, {0, 0.06f, 0}, {0.95f, 0.06f, 0.95f}, 1);
    constexpr int kTwigs = 10;
    for (int i = 0; i < kTwigs; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / kTwigs;
      AddPiece(*r, Primitive::Sphere, {0.42f * std::cos(a), 0.13f, 0.42f * std::sin(a)}, {0.3f, 0.2f, 0.3f}, 0,
               Vector3(0.0f), true);
    }
    auto* component = nest->AddComponent<NestObject>();
    // Equal to the nest's place in farm.nests, since the loop appends in the same order, closed
    // nests included. Saved eggs name their nest by this number, so changing the order would send
    // them to other nests.
    component->Index = index;
    AddShadow(*nest, 0.65f, 0.35f);
    // Closed nests are not there yet for the player: the upgrade switches them on.
    if (index >= setup.openNests) nest->SetActive(false);
    farm.nests.push_back(component);
  }
}

void AddTutorialEggs(engine::Scene& scene, const FarmSetup& setup, Farm& farm) {
  // Side by side in the middle of the meadow, where a new player looks first.
  for (int i = 0; i < setup.tutorialEggs; ++i) {
    // Centres the row on x = 0 for any count: two eggs lie at -0.8 and 0.8, three at -1.6, 0 and
    // 1.6.
    const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(setup.tutorialEggs - 1)) * 1.6f;
    GameObject* object = scene.Instantiate(EggTemplate(0));
    if (!object) continue;
    object->SetName("TutorialEgg " + std::to_string(i));
    object->transform().SetPosition({x, 0.0f, 0.0f});
    if (auto* egg = object->GetComponent<EggObject>()) farm.tutorialEggs.push_back(egg);
  }
}

// Every head's eyes roll, each pair under a controller on its own head, from the moment the
// animal is whole (its heads come after the body's template is built).
void RollEyes(AnimalBody& body) {
  const auto& eyes = body.Eyes();
  // Eyes are taken two by two in list order, the first one's parent counting as the head for both.
  // An odd last eye gets no controller: with five eyes the pairs are 0-1 and 2-3.
  for (std::size_t i = 0; i + 1 < eyes.size(); i += 2) {
    engine::Transform* eye = eyes[i].get();
    engine::Transform* head = eye ? eye->parent() : nullptr;
    if (!head) continue;
    auto* controller = head->gameObject()->AddComponent<EyesController>();
    controller->_eyes = {eyes[i], eyes[i + 1]};
  }
}

// A soft shadow under every animal that stays on the grass however the animal hops, and eyes
// that roll.
void InstallAnimalCosmetics(Catalogue& catalogue) {
  // A key of its own keeps this decorator beside the farm's; under the same key one would replace
  // the other.
  catalogue.SetBodyDecorator("cosmetics", [](engine::GameObject& root) {
    // A body copied from a template that already has its shadow is left alone, or it would get a
    // second disc and a second subscription.
    if (root.GetComponent<AnimalShadow>()) return;
    AnimalBody* body = root.GetComponent<AnimalBody>();
    if (!body || !body->HeadPlace()) return;
    body->OnAssembled.Subscribe(&RollEyes);
    GameObject* disc = root.scene().CreateObject("Shadow", &root.transform());
    AddShadow(*disc, 0.55f, 0.35f);
    auto* shadow = root.AddComponent<AnimalShadow>();
    shadow->_headPlace = body->HeadPlace();
    shadow->_backLegPlace = body->LegBackLPlace();
    shadow->_shadowTransform = &disc->transform();
    shadow->_groundMask = LayerMask(kGroundLayer);
  });
}

void AddServices(engine::Scene& scene) {
  GameObject* services = scene.CreateObject("Services");
  services->AddComponent<MovementSystem>();
  services->AddComponent<ParallelActionSystem>();

  GameObject* hearts = scene.CreateObject("HeartsPool");
  auto* heartsPool = hearts->AddComponent<HeartsPool>();
  heartsPool->count = kHeartBursts;
  heartsPool->prefab = &HeartsBurst();

  GameObject* texts = scene.CreateObject("TextPool");
  auto* textPool = texts->AddComponent<TextPool>();
  textPool->Count = kPopupTexts;
  textPool->Prefab = &FloatingText();
}

// A multiplier's new-game value from the tuning's "multipliers" section, or `fallback` (logged).
float MultiplierStart(const char* typeName, float fallback) {
  // A missing section, a missing key, a value that is not a finite number and one beyond a million
  // either way all fall through to the fallback and its warning.
  const nlohmann::json& tuning = ContentLoader::Tuning();
  const auto section = tuning.find("multipliers");
  if (section != tuning.end() && section->is_object()) {
    const auto value = section->find(typeName);
    if (value != section->end() && value->is_number() && std::isfinite(value->get<double>()) &&
        std::fabs(value->get<double>()) <= 1e6)
      return value->get<float>();
  }
  engine::LogWarning("economy", std::string("tuning multipliers.") + typeName + " is missing or not a number; " +
                                    std::to_string(fallback) + " kept");
  return fallback;
}

void AddMultipliers(engine::Scene& scene, const FarmSetup& setup, Farm& farm) {
  // Start values are the new game's, set before creation: each loads its stored value then.
  engine::Scene::Batch batch(scene);
  // While the batch above is open the components do not start yet, so the values assigned after
  // each AddComponent are in place before the stored ones are loaded over them.
  GameObject* multipliers = scene.CreateObject("Multipliers");
  // The open nests of a new farm are what the nest multiplier starts from, whatever the tuning says.
  const float nests = MultiplierStart("NestMultiplier", static_cast<float>(setup.openNests));
  // The tuned value serves only for this comparison. With 3 open nests and a tuned 4, the warning
  // is logged and the multiplier starts at 3, in step with the nests AddNests leaves active.
  if (nests != static_cast<float>(setup.openNests))
    engine::LogWarning("economy", "tuning multipliers.NestMultiplier differs from the farm's open nests; " +
                                      std::to_string(setup.openNests) + " used");
  multipliers->AddComponent<NestMultiplier>()->multiplier = static_cast<float>(setup.openNests);
  multipliers->AddComponent<EnvironmentMultiplier>()->multiplier = MultiplierStart("EnvironmentMultiplier", 0.0f);
  multipliers->AddComponent<IncomeMultiplier>()->multiplier = MultiplierStart("IncomeMultiplier", 1.0f);
  // Its nest list is still empty at this point; BuildFarm fills it after AddNests has made the
  // nests.
  multipliers->AddComponent<NestManager>();
  farm.multipliers = multipliers;
}

}  // namespace

FarmSetup FarmSetup::FromTuning() {
  FarmSetup setup;
  const nlohmann::json& tuning = ContentLoader::Tuning();
  auto it = tuning.find("farm");
  if (it == tuning.end() || !it->is_object()) return setup;
  const nlohmann::json& farm = *it;
  setup.maxAnimals = CountOr(farm, "maxAnimals", setup.maxAnimals, 1, 1000);
  setup.nestCount = CountOr(farm, "nests", setup.nestCount, 1, 24);
  // The nest count is the upper bound here, so it has to be read first.
  setup.openNests = CountOr(farm, "openNests", setup.openNests, 0, setup.nestCount);
  setup.tutorialEggs = CountOr(farm, "tutorialEggs", setup.tutorialEggs, 0, 8);
  setup.idleTimer = NumberOr(farm, "idleTimer", setup.idleTimer);
  setup.speedMoving = NumberOr(farm, "speedMoving", setup.speedMoving);
  return setup;
}

const engine::Prefab& EggTemplate(int rarity) {
  // Built on the first call and kept, so the addresses BuildFarm hands to the manager stay valid
  // after it returns.
  static const EggTemplates templates;
  return templates.Get(rarity);
}

Farm BuildFarm(engine::Scene& scene, const FarmSetup& setup) {
  Farm farm;
  Catalogue* catalogue = setup.catalogue ? setup.catalogue : &ContentLoader::SharedCatalogue();
  const GameProperties* properties = setup.properties ? setup.properties : &ContentLoader::SharedProperties();

  FarmBehaviourTuning tuning = DefaultFarmTuning();
  tuning.idleTimer = setup.idleTimer;
  tuning.speedMoving = setup.speedMoving;
  // Decorators reach only bodies built after they are installed, so both go on before the manager
  // exists to build animals. Another farm built on the same catalogue installs them again,
  // replacing these under the same keys.
  InstallFarmBehaviour(*catalogue, tuning);
  InstallAnimalCosmetics(*catalogue);

  AddServices(scene);
  AddMultipliers(scene, setup, farm);
  AddGround(scene, farm);
  AddFence(scene);

  farm.storage = scene.CreateObject("AnimalStorage")->AddComponent<AnimalStorage>();
  catalogue->Fill(*farm.storage);

  if (setup.hud) {
    // Money and the HUD before the manager starts: it shows the count and reads the balance.
    GameObject* currency = scene.CreateObject("CurrencySystem");
    farm.currency = currency->AddComponent<CurrencySystem>();
    farm.currency->money = StartingMoney(ContentLoader::Tuning());
    farm.hud = BuildHud(scene, {farm.storage});
  }

  // Runs after AddMultipliers, because the lines below put the new nests into the NestManager
  // created there.
  AddNests(scene, setup, farm);
  // Every nest, in the order the nest upgrade opens them.
  if (auto* nestManager = farm.multipliers->GetComponent<NestManager>())
    for (NestObject* nest : farm.nests) nestManager->_nests.emplace_back(&nest->transform());
  AddTutorialEggs(scene, setup, farm);

  // Held open until BuildFarm returns, so the save system, the rarity multiplier and the manager
  // start only when all the setters below have run. Without it they could start with no storage,
  // nests or rarity table.
  engine::Scene::Batch batch(scene);
  GameObject* managerObject = scene.CreateObject("AnimalManager");
  farm.save = managerObject->AddComponent<AnimalSaveSystem>();
  farm.save->SetStorage(farm.storage);
  farm.save->SetProperties(properties);
  // Zero, not the constructed 1: the whole part is added to the rare weights, so only a start of 0
  // rolls the rarity table's own odds.
  managerObject->AddComponent<RareMultiplier>()->multiplier = MultiplierStart("RareMultiplier", 0.0f);
  farm.manager = managerObject->AddComponent<AnimalManager>();
  farm.manager->SetMaxAnimals(setup.maxAnimals);
  farm.manager->SetCurrencySystem(farm.currency);
  farm.manager->SetStorage(farm.storage);
  farm.manager->SetProperties(properties);
  farm.manager->SetFarmRestrictions(farm.restrictions);
  farm.manager->SetNests(farm.nests);
  farm.manager->SetEggObjectPrefabs({&EggTemplate(0), &EggTemplate(1), &EggTemplate(2)});

  // Comes last because the window needs the manager and the RareMultiplier on its object as well
  // as the currency made earlier.
  if (setup.hud) {
    UpgradeWindowSetup upgrades;
    upgrades.upgrades = UpgradesFromTuning(ContentLoader::Tuning());
    // Collects the multipliers that share the one object; the rarity multiplier sits on the
    // manager's object and has to be added by hand.
    farm.multipliers->GetComponents(upgrades.multipliers);
    upgrades.multipliers.push_back(managerObject->GetComponent<RareMultiplier>());
    upgrades.currency = farm.currency;
    upgrades.animals = farm.manager;
    upgrades.properties = properties;
    farm.upgrades = BuildUpgradeWindow(scene, upgrades);
  }
  return farm;
}

}  // namespace game
