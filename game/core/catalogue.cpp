/*
 * Parses the catalogue JSON into materials, part templates and species, and builds scene objects
 * from the parsed models on demand. Loading runs materials, heads, legs and bodies before species,
 * because a species turns part names into pointers through the maps the earlier steps fill. Each
 * part template holds a function that captures its parsed model by shared pointer, so objects can
 * be built long after the JSON is gone. Helpers report bad content by throwing, and Guarded turns
 * that into one skipped entry.
 */
#include "game/core/catalogue.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/fx/particle_effect.h"
#include "engine/log/log.h"
#include "engine/math/math.h"
#include "game/core/additional_animal_part.h"
#include "game/core/additional_head.h"
#include "game/core/animal_body.h"
#include "game/core/animal_part.h"
#include "game/core/animal_storage.h"

namespace game {

using nlohmann::json;

// One object of a part's model: its placement, its primitive pieces with their colour slots, and
// its children. Parsed once; every instantiation builds a fresh copy of the tree.
struct ModelNode {
  std::string name;
  engine::Vector3 position{0.0f};
  engine::Vector3 euler{0.0f};
  engine::Vector3 scale{1.0f};
  std::vector<engine::MeshPiece> pieces;
  // Indexed by a piece's slot; ParseNode makes sure that every slot in use has a colour here.
  std::vector<engine::Color> colors;
  std::vector<ModelNode> children;
};

namespace {

// Content errors travel as this until the entry that holds them is skipped.
struct BadContent : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The result refers into the JSON passed in, so it is valid only while that document lives.
// Testing for an object first lets callers chain lookups without checking each level themselves.
const json& Field(const json& j, const char* key) {
  if (!j.is_object()) throw BadContent("expected an object");
  auto it = j.find(key);
  if (it == j.end()) throw BadContent(std::string("missing \"") + key + "\"");
  return *it;
}

std::string String(const json& j, const char* key) {
  const json& v = Field(j, key);
  if (!v.is_string()) throw BadContent(std::string("\"") + key + "\" is not a text");
  return v.get<std::string>();
}

// The size is checked before the elements are read, and `what` serves only to name the value in
// the error.
engine::Vector3 Vec3(const json& v, const char* what) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    throw BadContent(std::string("\"") + what + "\" is not three numbers");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Only an absent key gives the default. A key that is present but malformed still throws, so a
// typing mistake in the content is reported rather than replaced.
engine::Vector3 Vec3Or(const json& j, const char* key, engine::Vector3 def) {
  auto it = j.find(key);
  return it == j.end() ? def : Vec3(*it, key);
}

engine::Color ColorOf(const json& v) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) throw BadContent("a colour is not three or four numbers");
  for (const auto& c : v)
    if (!c.is_number()) throw BadContent("a colour is not three or four numbers");
  // A colour of three numbers gets alpha 1, fully opaque.
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}

engine::Primitive Shape(const std::string& s) {
  static const std::pair<const char*, engine::Primitive> kShapes[] = {
      {"Box", engine::Primitive::Box},         {"Sphere", engine::Primitive::Sphere},
      {"Cylinder", engine::Primitive::Cylinder}, {"Cone", engine::Primitive::Cone},
      {"Capsule", engine::Primitive::Capsule}, {"Quad", engine::Primitive::Quad}};
  for (const auto& [name, shape] : kShapes)
    if (s == name) return shape;
  // Names match exactly, including case, so "box" ends up here and the whole entry that holds it
  // is skipped.
  throw BadContent("unknown shape \"" + s + "\"");
}

engine::Matrix4 Placement(const engine::Vector3& at, const engine::Vector3& euler, const engine::Vector3& size) {
  return engine::math::Compose(at, engine::math::Euler(euler), size);
}

// Recursive: each child is parsed by the same rules, and an error at any depth leaves through
// every level, so a model loads whole or not at all. A "name" or "slot" of the wrong type makes
// the JSON library throw, which Guarded catches too.
ModelNode ParseNode(const json& j, const std::string& defaultName) {
  if (!j.is_object()) throw BadContent("a model is not an object");
  ModelNode node;
  node.name = j.value("name", defaultName);
  node.position = Vec3Or(j, "at", engine::Vector3(0.0f));
  node.euler = Vec3Or(j, "rot", engine::Vector3(0.0f));
  node.scale = Vec3Or(j, "scale", engine::Vector3(1.0f));
  // Starts at -1, so the first piece raises it even when its slot is 0.
  int maxSlot = -1;
  if (auto it = j.find("pieces"); it != j.end()) {
    if (!it->is_array()) throw BadContent("\"pieces\" is not a list");
    for (const auto& p : *it) {
      engine::MeshPiece piece;
      piece.primitive = Shape(String(p, "shape"));
      piece.local = Placement(Vec3Or(p, "at", engine::Vector3(0.0f)), Vec3Or(p, "rot", engine::Vector3(0.0f)),
                              Vec3Or(p, "size", engine::Vector3(1.0f)));
      piece.slot = p.value("slot", 0);
      piece.flat = p.value("flat", false);
      if (piece.slot < 0) throw BadContent("a piece has a negative slot");
      maxSlot = std::max(maxSlot, piece.slot);
      node.pieces.push_back(piece);
    }
  }
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_array()) throw BadContent("\"colors\" is not a list");
    for (const auto& c : *it) node.colors.push_back(ColorOf(c));
  }
  // Slots count from 0, so the highest slot must be below the number of colours. Pieces in slots 0
  // and 2 need three colours; with two, 2 <= 2 holds and the model is refused. Since a slot
  // defaults to 0, a node with pieces needs at least one colour.
  if (!node.pieces.empty() && static_cast<int>(node.colors.size()) <= maxSlot)
    throw BadContent("a piece uses colour slot " + std::to_string(maxSlot) + " but only " +
                     std::to_string(node.colors.size()) + " colours are given");
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) throw BadContent("\"children\" is not a list");
    for (const auto& c : *it) node.children.push_back(ParseNode(c, "Piece"));
  }
  return node;
}

// The right leg is the left one reflected across the body's middle plane.
void Mirror(ModelNode& node, bool root) {
  auto flip = [](engine::Vector3& p, engine::Vector3& e) {
    p.x = -p.x;
    e.y = -e.y;
    e.z = -e.z;
  };
  // The root's own placement stays as it was read; the body's right-hand anchors already carry the
  // negated x. Below the root, a reflection across x negates the x position and the turns about y
  // and z, while a turn about x is unchanged.
  if (!root) flip(node.position, node.euler);
  for (auto& piece : node.pieces) {
    // A reflection across x keeps a symmetric primitive's shape: negate the x row and column.
    piece.local[0][1] = -piece.local[0][1];
    // Element [0][0] lies in both the x row and the x column, so its two sign changes cancel and
    // it is left out. The matrix is thus reflected on both sides, which keeps its determinant's
    // sign and so the facing of its triangles.
    piece.local[0][2] = -piece.local[0][2];
    piece.local[1][0] = -piece.local[1][0];
    piece.local[2][0] = -piece.local[2][0];
    piece.local[3][0] = -piece.local[3][0];
  }
  for (auto& c : node.children) Mirror(c, false);
}

// Creates one object per node, depth first, and returns the object of the node it was given, so a
// caller can add components to the top of the tree. A node without pieces gets no renderer and
// serves only to group its children.
engine::GameObject* BuildNode(engine::Scene& scene, engine::Transform* parent, const ModelNode& node) {
  engine::GameObject* go = scene.CreateObject(node.name, parent);
  go->transform().SetLocalPosition(node.position);
  go->transform().SetLocalRotation(engine::math::Euler(node.euler));
  go->transform().SetLocalScale(node.scale);
  if (!node.pieces.empty()) {
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->pieces = node.pieces;
    // Emptied first so that colour i lands at material index i, which is the index a piece's slot
    // refers to.
    renderer->materials.clear();
    for (const auto& c : node.colors) renderer->materials.push_back(engine::Material{c, {}});
  }
  for (const auto& child : node.children) BuildNode(scene, &go->transform(), child);
  return go;
}

// A head's eyes: each its own object at the eye's place, an eyeball with a dark pupil towards its
// front and a little above the middle, so a roll about the eye's x shows as the pupil turning.
// Optional; when given, exactly two: {at: [x, y, z], size: diameter}.
std::vector<ModelNode> ParseEyes(const json& head) {
  std::vector<ModelNode> eyes;
  auto it = head.find("eyes");
  if (it == head.end()) return eyes;
  if (!it->is_array() || it->size() != 2) throw BadContent("\"eyes\" is not a list of two eyes");
  static const engine::Color kWhite{0.98f, 0.98f, 0.97f};
  static const engine::Color kPupil{0.1f, 0.08f, 0.09f};
  for (const auto& e : *it) {
    if (!e.is_object()) throw BadContent("an eye is not an object");
    const json& size = Field(e, "size");
    // The size must be above 0 and may be exactly 1. Writing the lower test as a negated "greater
    // than" would also refuse a value that is not a number.
    if (!size.is_number() || !(size.get<float>() > 0.0f) || size.get<float>() > 1.0f)
      throw BadContent("an eye's \"size\" is not a number in (0, 1]");
    const float d = size.get<float>();
    ModelNode eye;
    // The list is still empty for the first eye, so the order in the content decides the names:
    // first left, then right.
    eye.name = eyes.empty() ? "EyeL" : "EyeR";
    eye.position = Vec3(Field(e, "at"), "at");
    eye.colors = {kWhite, kPupil};
    engine::MeshPiece ball;
    ball.primitive = engine::Primitive::Sphere;
    ball.local = Placement(engine::Vector3(0.0f), engine::Vector3(0.0f), engine::Vector3(d));
    ball.slot = 0;
    engine::MeshPiece pupil;
    pupil.primitive = engine::Primitive::Sphere;
    // For an eye of size 0.2 the pupil is 0.1 across and sits 0.02 up and 0.06 forward. Its centre
    // is about 0.063 from the middle, so it reaches about 0.113, just past the ball's radius of
    // 0.1, and shows through the surface.
    pupil.local = Placement({0.0f, 0.1f * d, 0.3f * d}, engine::Vector3(0.0f), engine::Vector3(0.5f * d));
    pupil.slot = 1;
    eye.pieces = {ball, pupil};
    eyes.push_back(std::move(eye));
  }
  return eyes;
}

// Makes an empty child that marks a place. Only its position is set, in the space of `root`.
engine::Transform* Anchor(engine::Scene& scene, engine::GameObject* root, const char* name,
                          const engine::Vector3& at) {
  engine::GameObject* anchor = scene.CreateObject(name, &root->transform());
  anchor->transform().SetLocalPosition(at);
  return &anchor->transform();
}

// Catches the error of one entry, logs it with the entry's name and tells the caller to skip it.
template <class F>
void Guarded(const char* kind, const std::string& name, F&& load) {
  try {
    load();
  } catch (const std::exception& e) {
    engine::LogWarning("content", std::string(kind) + " \"" + name + "\" skipped: " + e.what());
  }
}

// The name an entry is logged under; an entry whose name is missing or not a text is still logged
// (as "?") and skipped by its own loader rather than stopping the whole catalogue.
std::string Label(const json& j) {
  if (!j.is_object()) return "?";
  auto it = j.find("name");
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string("?");
}

const json& Section(const json& content, const char* key) {
  // Static because a reference to it is returned. An empty object suits both kinds of caller: the
  // loops over named parts run zero times, and the loaders that want a list return early.
  static const json kEmpty = json::object();
  auto it = content.find(key);
  if (it == content.end()) {
    engine::LogWarning("content", std::string("the catalogue has no \"") + key + "\"");
    return kEmpty;
  }
  return *it;
}

// Everything one body needs, parsed once and then shared read-only by each build of it. Positions
// of anchors, extra heads and decorations are relative to the body's model, while `heartsAt` is
// relative to the root above it.
struct BodyLayout {
  std::shared_ptr<const ModelNode> model;
  engine::Vector3 head{0.0f};
  engine::Vector3 forward{0.0f};
  // Left empty for a body without places for back legs.
  std::optional<engine::Vector3> back;
  engine::Vector3 heartsAt{0.0f, 1.0f, 0.0f};
  float heartsRate = 5.0f;
  std::vector<engine::Vector3> extraHeads;
  std::vector<ModelNode> decorations;
};

}  // namespace

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;

// The result is never null: content that is not an object gives an empty catalogue and an error in
// the log.
std::unique_ptr<Catalogue> Catalogue::FromJson(const json& content) {
  auto catalogue = std::make_unique<Catalogue>();
  if (!content.is_object()) {
    engine::LogError("content", "the catalogue is not a JSON object; it is empty");
    return catalogue;
  }
  catalogue->LoadMaterials(content);
  catalogue->LoadHeads(content);
  catalogue->LoadLegs(content);
  catalogue->LoadBodies(content);
  catalogue->LoadSpecies(content);
  return catalogue;
}

void Catalogue::LoadMaterials(const json& content) {
  const json& list = Section(content, "materials");
  if (!list.is_array()) return;
  for (const auto& m : list) {
    const std::string name = Label(m);
    Guarded("material", name, [&] {
      auto material = std::make_unique<AnimalMaterial>();
      material->Name = String(m, "name");
      material->MainColor = ColorOf(Field(m, "color"));
      // The address is taken before ownership moves into the list and stays valid, because the
      // material itself does not move. When two materials share a name, the later one takes it;
      // the earlier stays owned but can no longer be found by name.
      _materialsByName[material->Name] = material.get();
      _materials.push_back(std::move(material));
    });
  }
}

void Catalogue::LoadHeads(const json& content) {
  for (const auto& [name, h] : Section(content, "heads").items()) {
    Guarded("head", name, [&, name = name] {
      // Held by shared pointer so that copies of the build function share one parsed tree. The
      // function captures no reference to the JSON or to this loop's locals.
      auto model = std::make_shared<const ModelNode>(ParseNode(Field(h, "model"), "Head_" + name));
      auto eyes = std::make_shared<const std::vector<ModelNode>>(ParseEyes(h));
      const std::string sprite = String(h, "sprite");
      auto part = std::make_unique<PartTemplate>(
          "Head_" + name, sprite, [model, eyes, sprite](engine::Scene& scene, engine::Transform* parent) {
            engine::GameObject* root = BuildNode(scene, parent, *model);
            auto* head = root->AddComponent<AnimalPart>();
            head->PartSprite = sprite;
            // Eyes are built as children of the head's root, so they move with it, and they are
            // listed in content order, left before right.
            for (const ModelNode& eye : *eyes) head->Eyes.emplace_back(&BuildNode(scene, &root->transform(), eye)->transform());
            return root;
          });
      _heads[name] = part.get();
      _templates.push_back(std::move(part));
    });
  }
}

void Catalogue::LoadLegs(const json& content) {
  for (const auto& [name, l] : Section(content, "legs").items()) {
    Guarded("leg set", name, [&, name = name] {
      ModelNode left = ParseNode(Field(l, "model"), "LegL_" + name);
      // Copied before mirroring, so the content describes only the left leg. The sprite is shared
      // by both sides.
      ModelNode right = left;
      right.name = "LegR_" + name;
      Mirror(right, true);
      const std::string sprite = String(l, "sprite");
      std::array<const PartTemplate*, 2> pair{};
      int side = 0;
      for (auto* node : {&left, &right}) {
        auto model = std::make_shared<const ModelNode>(std::move(*node));
        auto part = std::make_unique<PartTemplate>(
            model->name, sprite, [model, sprite](engine::Scene& scene, engine::Transform* parent) {
              engine::GameObject* root = BuildNode(scene, parent, *model);
              root->AddComponent<AnimalPart>()->PartSprite = sprite;
              return root;
            });
        // The first pass stores the left template at 0 and the second the right one at 1, the
        // order in which Leg() takes its `side`.
        pair[static_cast<std::size_t>(side++)] = part.get();
        _templates.push_back(std::move(part));
      }
      // The pair is entered only when both sides exist, so a leg set found by name always has two
      // templates.
      _legs[name] = pair;
    });
  }
}

void Catalogue::LoadBodies(const json& content) {
  for (const auto& [name, b] : Section(content, "bodies").items()) {
    Guarded("body", name, [&, name = name] {
      auto layout = std::make_shared<BodyLayout>();
      layout->model = std::make_shared<const ModelNode>(ParseNode(Field(b, "model"), "Body_" + name));
      // The "head" and "forward" anchors are required, and a body without either is skipped;
      // "back" is optional.
      const json& anchors = Field(b, "anchors");
      layout->head = Vec3(Field(anchors, "head"), "head");
      layout->forward = Vec3(Field(anchors, "forward"), "forward");
      if (anchors.contains("back")) layout->back = Vec3(anchors["back"], "back");
      if (auto it = b.find("hearts"); it != b.end()) {
        // Each field falls back to the layout's own default, so content may give a place without a
        // rate or the other way round.
        layout->heartsAt = Vec3Or(*it, "at", layout->heartsAt);
        layout->heartsRate = it->value("rate", layout->heartsRate);
      }
      if (auto it = b.find("extraHeads"); it != b.end()) {
        if (!it->is_array()) throw BadContent("\"extraHeads\" is not a list");
        for (const auto& p : *it) layout->extraHeads.push_back(Vec3(p, "extraHeads"));
      }
      if (auto it = b.find("decorations"); it != b.end()) {
        if (!it->is_array()) throw BadContent("\"decorations\" is not a list");
        for (const auto& d : *it) layout->decorations.push_back(ParseNode(d, "Decoration"));
      }
      const std::string sprite = String(b, "sprite");
      std::shared_ptr<const BodyLayout> shared = layout;
      // The function captures `this` to reach the decorators when a body is built, so the
      // catalogue must still be alive at every build. The decorators that run are those installed
      // at that moment, not those present at load time.
      auto part = std::make_unique<PartTemplate>(
          "Body_" + name, sprite, [this, shared, sprite](engine::Scene& scene, engine::Transform* parent) {
            const BodyLayout& l = *shared;
            // The root is what moves, collides and is scaled as a whole; everything seen hangs
            // under its one child "Model", so a look-only effect can scale the creature alone.
            engine::GameObject* root = scene.CreateObject(l.model->name, parent);
            root->AddComponent<AnimalPart>()->PartSprite = sprite;
            engine::GameObject* model = BuildNode(scene, &root->transform(), *l.model);
            // BuildNode named this object after the body, the same name the root already has; the
            // rename tells the two apart.
            model->SetName("Model");
            AnimalBody::Anchors a;
            a.model = &model->transform();
            a.headPlace = Anchor(scene, model, "HeadPlace", l.head);
            a.legForwardLPlace = Anchor(scene, model, "LegForwardL", l.forward);
            // Only the left place is given in the content; the right one mirrors it in x. A
            // forward anchor at (0.3, 0.4, 0.5) puts the right leg at (-0.3, 0.4, 0.5).
            a.legForwardRPlace =
                Anchor(scene, model, "LegForwardR", {-l.forward.x, l.forward.y, l.forward.z});
            if (l.back) {
              a.legBackLPlace = Anchor(scene, model, "LegBackL", *l.back);
              a.legBackRPlace = Anchor(scene, model, "LegBackR", {-l.back->x, l.back->y, l.back->z});
            }
            for (std::size_t i = 0; i < l.extraHeads.size(); ++i) {
              // Numbered from 1 in content order: ExtraHead1, ExtraHead2 and so on.
              engine::Transform* marker =
                  Anchor(scene, model, ("ExtraHead" + std::to_string(i + 1)).c_str(), l.extraHeads[i]);
              marker->gameObject()->AddComponent<AdditionalHead>();
            }
            for (const auto& d : l.decorations)
              BuildNode(scene, &model->transform(), d)->AddComponent<AdditionalAnimalPart>()->PartSprite = sprite;

            // Attached to the root rather than to "Model", so an effect that scales the model
            // alone leaves the heart stream as it is.
            engine::GameObject* hearts = scene.CreateObject("HeartStream", &root->transform());
            hearts->transform().SetLocalPosition(l.heartsAt);
            auto* fx = hearts->AddComponent<engine::ParticleEffect>();
            fx->shape = engine::ParticleShape::Heart;
            fx->color = engine::Color(1.0f, 0.42f, 0.62f);
            fx->loop = true;
            // The stream loops once started but does not start by itself; the body gets a pointer
            // to it below.
            fx->playOnEnable = false;
            fx->burst = 0;
            fx->rate = l.heartsRate;
            fx->lifetime = 1.2f;
            fx->speed = 0.8f;
            fx->spread = 0.35f;
            fx->size = 0.18f;

            auto* body = root->AddComponent<AnimalBody>();
            body->SetAnchors(a);
            body->SetHeartStreamFX(fx);
            // Runs last, so a decorator finds the complete body, with its anchors and heart stream
            // already handed to AnimalBody.
            RunBodyDecorators(*root);
            return root;
          });
      _bodies[name] = part.get();
      _templates.push_back(std::move(part));
    });
  }
}

void Catalogue::LoadSpecies(const json& content) {
  const json& list = Section(content, "species");
  if (!list.is_array()) return;
  for (const auto& s : list) {
    const std::string label = Label(s);
    Guarded("species", label, [&] {
      auto entry = std::make_shared<AnimalData>();
      entry->AnimalName = String(s, "name");
      entry->AnimalSprite = String(s, "sprite");
      // These lookups give null for an unknown name. The checks that follow turn that into an
      // error naming the missing part, before the entry can reach the list.
      entry->AnimalMaterial = Material(String(s, "material"));
      entry->HeadPrefab = Head(String(s, "head"));
      entry->BodyPrefab = Body(String(s, "body"));
      if (!entry->AnimalMaterial) throw BadContent("unknown material \"" + String(s, "material") + "\"");
      if (!entry->HeadPrefab) throw BadContent("unknown head \"" + String(s, "head") + "\"");
      if (!entry->BodyPrefab) throw BadContent("unknown body \"" + String(s, "body") + "\"");
      const std::string forward = String(s, "forwardLegs");
      // Tested by name first, since Leg() would only return null and that null would end up inside
      // the array.
      if (!_legs.count(forward)) throw BadContent("unknown legs \"" + forward + "\"");
      // Each entry owns its own arrays, even when it shares leg templates with another: records
      // tell species apart by the identity of these arrays.
      entry->ForwardLegsPrefabs = std::make_shared<const LegArray>(LegArray{Leg(forward, 0), Leg(forward, 1)});
      if (s.contains("backLegs")) {
        const std::string back = String(s, "backLegs");
        if (!_legs.count(back)) throw BadContent("unknown legs \"" + back + "\"");
        entry->BackLegsPrefabs = std::make_shared<const LegArray>(LegArray{Leg(back, 0), Leg(back, 1)});
      } else {
        // Without "backLegs" the entry still gets an array of its own, with no leg in it, so the
        // pointer to the array is not null.
        entry->BackLegsPrefabs = std::make_shared<const LegArray>();
      }
      const json& rare = Field(s, "rare");
      auto rarity = [&](const char* key) {
        // Only JSON integers pass, so 1.0 is refused although its value is in range.
        const json& v = Field(rare, key);
        // Compared as a wide integer: narrowed first, 4294967297 would pass as 1.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() >= kRareTypeCount)
          throw BadContent(std::string("rarity \"") + key + "\" is not 0, 1 or 2");
        return v.get<int>();
      };
      // The arguments go head, body, legs. All three are plain integers, so the compiler would
      // accept a swapped pair.
      entry->Rare = PartRare(rarity("head"), rarity("body"), rarity("legs"));
      // The position in this list is the catalogue index. A skipped species takes no place, so
      // those after it each move down by one.
      _animals.push_back(std::move(entry));
    });
  }
}

// The storage receives its own copy of the list, but the records in it are shared with this
// catalogue.
void Catalogue::Fill(AnimalStorage& storage) const { storage.SetAnimals(_animals); }

// An unknown name gives null without a log line, and the caller decides whether that is an error.
// The same holds for the other lookups by name.
const PartTemplate* Catalogue::Head(const std::string& name) const {
  auto it = _heads.find(name);
  return it == _heads.end() ? nullptr : it->second;
}

const PartTemplate* Catalogue::Body(const std::string& name) const {
  auto it = _bodies.find(name);
  return it == _bodies.end() ? nullptr : it->second;
}

const PartTemplate* Catalogue::Leg(const std::string& name, int side) const {
  auto it = _legs.find(name);
  // The side is checked before it is cast and used as an index, so -1 or 2 gives null instead of
  // reading outside the pair.
  if (it == _legs.end() || side < 0 || side > 1) return nullptr;
  return it->second[static_cast<std::size_t>(side)];
}

const AnimalMaterial* Catalogue::Material(const std::string& name) const {
  auto it = _materialsByName.find(name);
  return it == _materialsByName.end() ? nullptr : it->second;
}

void Catalogue::SetBodyDecorator(const std::string& key, BodyDecorator decorator) {
  for (auto& [k, d] : _decorators)
    if (k == key) {
      // Replaced in place, so the decorator keeps its turn in the running order.
      d = std::move(decorator);
      return;
    }
  _decorators.emplace_back(key, std::move(decorator));
}

void Catalogue::RemoveBodyDecorator(const std::string& key) {
  // An unknown key changes nothing. The others keep their order, and a key that is removed and
  // then set again goes to the end.
  std::erase_if(_decorators, [&](const auto& e) { return e.first == key; });
}

void Catalogue::RunBodyDecorators(engine::GameObject& root) const {
  // A count rather than a flag, so nested PlainBodies work: decorators stay off until the last one
  // is destroyed.
  if (_plainBodies > 0) return;
  // The list is walked directly, so a decorator must not set or remove decorators while it runs.
  // An empty function may be stored under a key and is passed over.
  for (const auto& [key, decorator] : _decorators)
    if (decorator) decorator(root);
}

}  // namespace game
