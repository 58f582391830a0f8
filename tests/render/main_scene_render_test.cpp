// The real farm picture: the Main scene built the way the game starts it (Boot, then Main), drawn
// offscreen by the GL device at a small portrait size, and checked by its pixels. Catches what the
// headless packet tests cannot: a scene that draws as one flat colour, animals that lose their
// colour on the way to the screen, a HUD whose looks do not follow its state.

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/colour_checks.h"
#include "engine/render/driver_pin.h"
#include "engine/core/camera.h"
#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/outline.h"
#include "engine/render/device.h"
#include "engine/view/scene_packet.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/core/world_text.h"
#include "engine/random/random.h"
#include "game/view/cosmetic_random.h"
#include "game/core/animal_data.h"
#include "game/core/animal_material.h"
#include "game/core/content_loader.h"
#include "game/farm/animal_manager.h"
#include "game/farm/animal_mating.h"
#include "game/scenes/scene_list.h"

namespace {

using testing_support::Chroma;
using testing_support::Hue;
using testing_support::HueDistance;

// Small enough for a software rasteriser, still the game's portrait shape.
constexpr int kWidth = 270;
constexpr int kHeight = 480;
// Pink, unlike the grass, sky, fence, nests and trees, so its hue tells it apart from them.
constexpr const char* kSpecies = "Pudding Pig";

using Picture = testing_support::Pixels;



float MaxDifference(glm::vec3 a, glm::vec3 b) {
  const glm::vec3 d = glm::abs(a - b);
  return std::max({d.r, d.g, d.b});
}

std::string Show(glm::vec3 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}


class MainSceneRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::render::DeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.offscreen = true;
    options.title = "main scene render test";
    device_ = engine::render::RenderDevice::Create(options).release();
    engine::render::PinGlDrivers();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }

  void SetUp() override {
    if (device_ == nullptr) GTEST_SKIP() << "no GL ES 3 context could be made (see the render: line above)";
    store_ = engine::Store::OpenInMemory();
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    // The animals wander and roll their eyes at random: seeded, the picture is the same every run
    // (a wandering pig could end up behind an egg from the camera, one run in ten).
    engine::Random::Seed(20261223u);
    game::CosmeticRandom() = engine::SystemRandom(20261223u);
    const glm::ivec2 size = device_->DrawableSize();
    engine::Screen::SetSize(size.x, size.y);
    // As the app starts the game: Boot first, which hands over to Main on its first frame.
    game::RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::Load(game::kBootScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    scene_ = engine::SceneManager::Active();
    ASSERT_NE(scene_, nullptr);
    ASSERT_EQ(scene_->name(), game::kMainScene);
    // One more frame so everything started in Main's first frame has run once.
    engine::SceneManager::Frame(1.0f / 60.0f);
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    store_.reset();
  }

  // Draws the scene as it is now (no frame of the game in between, so nothing moves).
  Picture Draw() {
    engine::render::BuildScenePacket(*scene_, packet_);
    device_->Render(packet_);
    Picture picture;
    picture.rgba = device_->ReadPixels();
    picture.width = device_->DrawableSize().x;
    picture.height = device_->DrawableSize().y;
    EXPECT_EQ(picture.rgba.size(), static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    return picture;
  }

  static engine::render::RenderDevice* device_;
  std::unique_ptr<engine::Store> store_;
  engine::Scene* scene_ = nullptr;
  engine::render::FramePacket packet_;
};
engine::render::RenderDevice* MainSceneRenderTest::device_ = nullptr;

// The species' record in the shared catalogue the scene was built from.
const game::AnimalData* Species(const std::string& name) {
  for (const auto& data : game::ContentLoader::SharedCatalogue().Animals())
    if (data->AnimalName == name) return data.get();
  return nullptr;
}

// Puts one animal of the species on the farm, the way a hatch does, and lets it land and grow.
engine::GameObject* PlaceAnimal(engine::Scene& scene, const game::AnimalData& species) {
  auto* manager = scene.FindComponent<game::AnimalManager>();
  if (manager == nullptr) return nullptr;
  auto record = std::make_shared<game::AnimalData>(species);
  game::AnimalMating* animal = manager->CreateAnimal(record, {0.0f, 0.0f, 0.5f});
  for (int i = 0; i < 120; ++i) engine::SceneManager::Frame(1.0f / 60.0f);
  return animal ? animal->gameObject() : nullptr;
}

// World centre of the largest piece of the animal that takes the animal's colour (slot 1 of a
// renderer whose slot 1 holds it). On every model that is the body or the head, which face the
// camera unhidden.
std::optional<engine::Vector3> LargestColouredPiece(engine::GameObject& animal, const engine::Color& colour) {
  std::vector<engine::MeshRenderer*> renderers;
  animal.GetComponentsInChildren(renderers);
  std::optional<engine::Vector3> best;
  float bestVolume = 0.0f;
  for (engine::MeshRenderer* r : renderers) {
    if (r->slotCount() < 2 || MaxDifference(glm::vec3(r->materials[1].color.ToVec4()), glm::vec3(colour.ToVec4())) > 1e-4f) continue;
    for (const engine::MeshPiece& piece : r->pieces) {
      if (piece.slot != 1) continue;
      const engine::Matrix4 world = r->transform().localToWorld() * piece.local;
      const float volume = std::abs(glm::determinant(glm::mat3(world)));
      if (volume > bestVolume) {
        bestVolume = volume;
        best = engine::Vector3(world[3]);
      }
    }
  }
  return best;
}

TEST_F(MainSceneRenderTest, TheFarmShowsItsAnimalsInTheirColours) {
  const game::AnimalData* pig = Species(kSpecies);
  ASSERT_NE(pig, nullptr) << kSpecies << " is not in the catalogue";
  engine::GameObject* animal = PlaceAnimal(*scene_, *pig);
  ASSERT_NE(animal, nullptr) << "no " << kSpecies << " on the farm";
  const Picture picture = Draw();
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);

  // (a) Something was drawn: not a single flat colour.
  const auto differs = [&](std::size_t i) {
    return !std::equal(picture.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                       picture.rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3, picture.rgba.begin());
  };
  bool varied = false;
  for (std::size_t i = 4; i < picture.rgba.size() && !varied; i += 4) varied = differs(i);
  EXPECT_TRUE(varied) << "the whole picture is one colour";

  // (b) The pig's head, sampled at its projected centre, is the pig's colour.
  ASSERT_NE(pig->AnimalMaterial, nullptr);
  const glm::vec3 colour(pig->AnimalMaterial->MainColor.ToVec4());
  const std::optional<engine::Vector3> centre = LargestColouredPiece(*animal, pig->AnimalMaterial->MainColor);
  ASSERT_TRUE(centre.has_value()) << kSpecies << " has no piece in its colour";
  engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  const engine::Vector3 screen = camera->WorldToScreenPoint(*centre);
  ASSERT_GT(screen.z, 0.0f) << "behind the camera";
  ASSERT_TRUE(screen.x >= 0 && screen.x < kWidth && screen.y >= 0 && screen.y < kHeight)
      << "off screen at " << screen.x << "," << screen.y;
  const glm::vec2 at(screen);
  const glm::vec3 seen = picture.At(at);
  // The shading (sun, sky and ground light) may tint and darken it, but it stays that pink and
  // keeps most of its colourfulness: an unlit white or a template grey would fail here.
  EXPECT_LT(HueDistance(seen, colour), 25.0f) << "at " << at.x << "," << at.y << " saw " << Show(seen) << " for "
                                              << Show(colour);
  EXPECT_GT(Chroma(seen), 0.5f * Chroma(colour)) << "washed out: " << Show(seen);
  EXPECT_GT(std::max({seen.r, seen.g, seen.b}), 0.35f) << "unlit: " << Show(seen);

  // Picked up, the pig wears its outline round its edge, not over its body.
  auto* outline = animal->GetComponent<engine::Outline>();
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->enabled()) << "an animal on the ground wears no outline";
  outline->SetEnabled(true);
  const Picture picked = Draw();
  EXPECT_LT(MaxDifference(picked.At(at), seen), 2.5f / 255.0f) << "the outline covers the body";
  EXPECT_TRUE(picked.rgba != picture.rgba) << "the outline drew nothing";
}

TEST_F(MainSceneRenderTest, UpgradeButtonGreysOutWhenItCannotBePressed) {
  engine::GameObject* object = scene_->FindObject("UpgradeButton");
  ASSERT_NE(object, nullptr);
  auto* button = object->GetComponent<engine::Button>();
  auto* image = object->GetComponent<engine::Image>();
  auto* rect = object->GetComponent<engine::RectTransform>();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(rect, nullptr);

  const engine::UiRect r = rect->rect();
  ASSERT_GT(r.w, 10.0f);
  ASSERT_GT(r.h, 10.0f);
  // Inside the plate, clear of the centred label and the rounded ends; and the grass just above it.
  const glm::vec2 onPlate(r.x + r.w * 0.1f, r.y + r.h * 0.5f);
  const glm::vec2 above(onPlate.x, r.y - 6.0f);

  const Picture normal = Draw();
  const glm::vec3 plate = normal.At(onPlate);
  EXPECT_LT(MaxDifference(plate, glm::vec3(image->color.ToVec4())), 3.0f / 255.0f)
      << "an interactable button shows its own colour, saw " << Show(plate);

  button->SetInteractable(false);
  const Picture disabled = Draw();
  const glm::vec3 greyed = disabled.At(onPlate);
  // The disabled tint darkens and fades the plate over the grass behind it.
  const glm::vec4 tinted = engine::Tinted(image->color, button->disabledColor);
  const glm::vec3 behind = disabled.At(above);
  const glm::vec3 expected = glm::vec3(tinted) * tinted.a + behind * (1.0f - tinted.a);
  EXPECT_GT(MaxDifference(greyed, plate), 0.15f) << "the plate did not change";
  EXPECT_LT(MaxDifference(greyed, expected), 0.06f) << "saw " << Show(greyed) << " want about " << Show(expected);
  EXPECT_LT(Chroma(greyed), Chroma(plate)) << "disabled looks less colourful";

  // And back: the tint is a look, not a change to the button's colour.
  button->SetInteractable(true);
  EXPECT_LT(MaxDifference(Draw().At(onPlate), plate), 2.5f / 255.0f);
}

}  // namespace
