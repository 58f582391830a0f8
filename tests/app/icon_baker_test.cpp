// Species and part pictures: which ids a catalogue registers, how a model is framed, and (on the
// real GL backend through SDL's offscreen driver) what a rendered picture looks like.
#include "tests/support/colour_checks.h"
#include "engine/render/driver_pin.h"
#include "app/icon_baker.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/log.h"
#include "engine/render/device.h"
#include "engine/ui/icon_registry.h"
#include "game/core/animal_data.h"
#include "game/core/animal_material.h"
#include "game/core/catalogue.h"
#include "game/core/content_loader.h"
#include "engine/core/game_object.h"
#include "game/farm/farm_setup.h"
#include "game/scenes/farm_builder.h"

namespace {

using testing_support::Chroma;
using testing_support::Hue;
using testing_support::HueDistance;

using engine::IconRegistry;
using engine::render::CameraPass;
using engine::render::kNoTexture;
using engine::render::MeshDraw;
using engine::render::Primitive;

// Every id a catalogue's pictures should be found under: its species, and the parts they use.
std::set<std::string> ExpectedIds(const game::Catalogue& catalogue) {
  std::set<std::string> ids;
  for (const auto& species : catalogue.Animals()) {
    ids.insert(species->AnimalSprite);
    for (const game::PartTemplate* part : {species->HeadPrefab, species->BodyPrefab, species->LeftForwardLeg()})
      if (part) ids.insert(part->PartSprite);
    if (species->HasBackLegs()) ids.insert(species->BackLegsPrefabs->front()->PartSprite);
  }
  return ids;
}

const game::AnimalData* FindSpecies(const game::Catalogue& catalogue, const std::string& name) {
  for (const auto& species : catalogue.Animals())
    if (species->AnimalName == name) return species.get();
  return nullptr;
}

class IconBakerTest : public ::testing::Test {
 protected:
  void SetUp() override { IconRegistry::Clear(); }
  void TearDown() override { IconRegistry::Clear(); }
};

TEST_F(IconBakerTest, HeadlessRegistersEverySpeciesAndPartIdWithoutPixels) {
  const game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  ASSERT_FALSE(catalogue.Animals().empty());
  // A stale picture from an earlier run must not survive under a real id.
  IconRegistry::Register(catalogue.Animals().front()->AnimalSprite, 99);

  app::IconBaker baker(nullptr);
  const app::IconBakeResult result = baker.BakeCatalogue(catalogue);

  const std::set<std::string> expected = ExpectedIds(catalogue);
  const std::vector<std::string> ids = IconRegistry::Ids();
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), expected);
  for (const std::string& id : expected) EXPECT_EQ(IconRegistry::Find(id), kNoTexture) << id;
  EXPECT_EQ(result.registered, static_cast<int>(expected.size()));
  EXPECT_EQ(result.rendered, 0);
  // Shared leg templates (the llama walks on the cow's hooves) are one picture, not two.
  EXPECT_LT(expected.size(), catalogue.Animals().size() * 4);
}

TEST_F(IconBakerTest, RegistryReplacesAndIgnoresEmptyIds) {
  engine::LogCapture log;
  IconRegistry::Register("animal_pig", 3);
  IconRegistry::Register("animal_pig", 7);
  IconRegistry::Register("", 5);
  EXPECT_EQ(IconRegistry::Find("animal_pig"), 7u);
  EXPECT_EQ(IconRegistry::Find("animal_cow"), kNoTexture);
  EXPECT_FALSE(IconRegistry::Contains("animal_cow"));
  EXPECT_EQ(IconRegistry::Ids(), std::vector<std::string>{"animal_pig"});
  EXPECT_TRUE(log.Contains("ui: "));
}

// Wherever a model stands and whatever its shape, its projected bounds end up centred and filling
// the picture up to the margin along their longer side.
TEST(IconFraming, CentresAndFillsWhateverTheModel) {
  struct Case {
    const char* what;
    std::vector<MeshDraw> meshes;
  };
  auto draw = [](Primitive p, glm::vec3 at, glm::vec3 size) {
    return MeshDraw{{p, {}}, glm::scale(glm::translate(glm::mat4(1.0f), at), size), glm::vec4(1.0f)};
  };
  const std::vector<Case> cases = {
      {"a unit box at the origin", {draw(Primitive::Box, {0, 0, 0}, {1, 1, 1})}},
      {"far from the origin", {draw(Primitive::Sphere, {40, 3, -25}, {1, 1, 1})}},
      {"tall and thin", {draw(Primitive::Capsule, {0, 2, 0}, {0.2f, 2.0f, 0.2f})}},
      {"long and flat", {draw(Primitive::Box, {1, 0.1f, 0}, {0.3f, 0.2f, 4.0f})}},
      {"tiny", {draw(Primitive::Cone, {0, 0, 0}, {0.01f, 0.01f, 0.01f})}},
      {"two pieces apart",
       {draw(Primitive::Box, {-1, 0, 0}, {0.5f, 0.5f, 0.5f}), draw(Primitive::Sphere, {1, 0.5f, 0}, {0.5f, 0.5f, 0.5f})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraPass pass;
    pass.meshes = c.meshes;
    ASSERT_TRUE(app::IconBaker::FramePass(pass));
    glm::vec2 lo(1e9f), hi(-1e9f);
    const glm::mat4 vp = pass.projection * pass.view;
    for (const MeshDraw& m : pass.meshes) {
      const float hy = m.mesh.primitive == Primitive::Box || m.mesh.primitive == Primitive::Sphere ? 0.5f : 1.0f;
      for (int i = 0; i < 8; ++i) {
        const glm::vec4 local{i & 1 ? 0.5f : -0.5f, i & 2 ? hy : -hy, i & 4 ? 0.5f : -0.5f, 1.0f};
        const glm::vec4 clip = vp * (m.model * local);
        ASSERT_GT(clip.w, 0.0f);
        // Inside the depth range too, or the GPU would clip the model away.
        EXPECT_LE(std::abs(clip.z / clip.w), 1.0f);
        lo = glm::min(lo, glm::vec2(clip) / clip.w);
        hi = glm::max(hi, glm::vec2(clip) / clip.w);
      }
    }
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-3f);
    EXPECT_NEAR(lo.y + hi.y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f, 0.86f, 1e-3f);
  }
}

TEST(IconFraming, NothingToFrame) {
  CameraPass pass;
  EXPECT_FALSE(app::IconBaker::FramePass(pass));
}



class RenderedIconTest : public IconBakerTest {
 protected:
  static constexpr int kSize = app::kIconSize;

  void SetUp() override {
    IconBakerTest::SetUp();
    engine::render::DeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    options.offscreen = true;
    device_ = engine::render::RenderDevice::Create(options);
    engine::render::PinGlDrivers();
    if (!device_) GTEST_SKIP() << "no GL ES 3 context could be made (see the render: line above)";
  }
  void TearDown() override {
    IconRegistry::Clear();
    device_.reset();
  }

  // The icon drawn 1:1 over a solid background: comparing two backgrounds tells opaque pixels
  // (the same on both) from transparent ones (the background shows through).
  std::vector<std::uint8_t> OnBackground(engine::render::TextureId icon, glm::vec4 background) {
    engine::render::FramePacket packet;
    const glm::vec4 rect{0, 0, kSize, kSize};
    engine::render::UiQuad back;
    back.rect = rect;
    back.color = background;
    packet.ui.emplace_back(back);
    engine::render::UiQuad picture;
    picture.rect = rect;
    picture.texture = icon;
    packet.ui.emplace_back(picture);
    device_->Render(packet);
    return device_->ReadPixels();
  }

  std::unique_ptr<engine::render::RenderDevice> device_;
};

TEST_F(RenderedIconTest, SpeciesPictureIsTheAnimalOnATransparentBackground) {
  const game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  // Pink: its hue tells the coat apart from the white and black backgrounds and from grey shading.
  const game::AnimalData* pig = FindSpecies(catalogue, "Pudding Pig");
  ASSERT_NE(pig, nullptr);
  app::IconBaker baker(device_.get());
  const engine::render::TextureId icon = baker.RenderSpecies(*pig);
  ASSERT_NE(icon, kNoTexture);

  const std::vector<std::uint8_t> black = OnBackground(icon, {0, 0, 0, 1});
  const std::vector<std::uint8_t> white = OnBackground(icon, {1, 1, 1, 1});
  ASSERT_EQ(black.size(), static_cast<std::size_t>(kSize * kSize * 4));
  auto at = [&](const std::vector<std::uint8_t>& px, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return glm::vec3(px[i], px[i + 1], px[i + 2]) / 255.0f;
  };
  auto coverage = [&](int x, int y) {
    // Over black a pixel shows alpha * colour, over white that plus (1 - alpha).
    const glm::vec3 d = at(white, x, y) - at(black, x, y);
    return 1.0f - (d.r + d.g + d.b) / 3.0f;
  };

  for (auto [x, y] : {std::pair{2, 2}, {kSize - 3, 2}, {2, kSize - 3}, {kSize - 3, kSize - 3}}) {
    EXPECT_LT(coverage(x, y), 0.02f) << "corner " << x << "," << y;
  }

  // The middle of the picture is the animal: opaque, in its coat's colour.
  const float coatHue = Hue(glm::vec3(pig->AnimalMaterial->MainColor.ToVec4()));
  int opaque = 0, coat = 0, total = 0;
  for (int y = kSize / 2 - 8; y < kSize / 2 + 8; ++y) {
    for (int x = kSize / 2 - 8; x < kSize / 2 + 8; ++x) {
      ++total;
      if (coverage(x, y) < 0.98f) continue;
      ++opaque;
      const glm::vec3 c = at(black, x, y);
      const float d = std::abs(Hue(c) - coatHue);
      if (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.08f && std::min(d, 360.0f - d) < 30.0f) ++coat;
    }
  }
  EXPECT_GT(opaque, total * 3 / 4);
  EXPECT_GT(coat, total / 2);
}

TEST_F(RenderedIconTest, QueuedPicturesAreDrawnIntoTheirIdsWhenShownAsBareModels) {
  game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  const game::AnimalData* pig = FindSpecies(catalogue, "Pudding Pig");
  ASSERT_NE(pig, nullptr);
  std::vector<std::uint8_t> expected;
  {
    app::IconBaker now(device_.get());
    expected = OnBackground(now.RenderSpecies(*pig), {0, 0, 0, 1});
  }
  engine::render::FramePacket backdrop;
  engine::render::UiQuad black;
  black.rect = {0, 0, kSize, kSize};
  black.color = {0, 0, 0, 1};
  backdrop.ui.emplace_back(black);
  device_->Render(backdrop);
  const std::vector<std::uint8_t> nothing = device_->ReadPixels();

  app::IconBaker baker(device_.get());
  const app::IconBakeResult queued = baker.QueueCatalogue(catalogue);
  EXPECT_EQ(queued.registered, static_cast<int>(ExpectedIds(catalogue).size()));
  EXPECT_EQ(queued.rendered, 0);
  const engine::render::TextureId pigIcon = IconRegistry::Find(pig->AnimalSprite);
  const engine::render::TextureId headIcon = IconRegistry::Find(pig->HeadPrefab->PartSprite);
  ASSERT_NE(pigIcon, kNoTexture);
  ASSERT_NE(headIcon, kNoTexture);
  EXPECT_EQ(OnBackground(pigIcon, {0, 0, 0, 1}), nothing) << "a queued picture is blank, not a white square";

  // By now the farm dresses every body it builds (its decorator and any other): the pictures must
  // still be of the bare animal, and no decorator may see the models they are drawn from.
  game::InstallFarmBehaviour(catalogue);
  int dressed = 0;
  catalogue.SetBodyDecorator("icon test", [&dressed](engine::GameObject&) { ++dressed; });
  struct Undo {
    game::Catalogue& c;
    ~Undo() {
      game::RemoveFarmBehaviour(c);
      c.RemoveBodyDecorator("icon test");
    }
  } undo{catalogue};
  engine::render::FramePacket shown;
  engine::render::UiQuad quad;
  quad.rect = {0, 0, 8, 8};
  quad.texture = pigIcon;
  shown.ui.emplace_back(quad);
  baker.BakeShown(shown);
  EXPECT_TRUE(OnBackground(pigIcon, {0, 0, 0, 1}) == expected) << "drawn into its id, as it is drawn at once";
  EXPECT_EQ(OnBackground(headIcon, {0, 0, 0, 1}), nothing) << "only what is shown is drawn early";
  EXPECT_EQ(baker.Result().rendered, 1);

  baker.BakeQueued(1000);
  EXPECT_FALSE(baker.HasQueued());
  EXPECT_EQ(baker.Result().rendered, queued.registered);
  EXPECT_EQ(IconRegistry::Find(pig->AnimalSprite), pigIcon) << "ids never change";
  EXPECT_NE(OnBackground(headIcon, {0, 0, 0, 1}), nothing);
  EXPECT_EQ(dressed, 0) << "a decorator dressed a model drawn for a picture";
}

// Pictures beyond the catalogue's (the eggs) are registered at once and drawn after it; an empty id
// is logged and skipped.
TEST_F(RenderedIconTest, ExtraPicturesQueueBehindTheCatalogue) {
  const game::Catalogue& catalogue = game::ContentLoader::SharedCatalogue();
  app::IconBaker baker(device_.get());
  const int catalogueIds = baker.QueueCatalogue(catalogue).registered;
  engine::LogCapture log;
  baker.QueuePicture("egg_rare", game::EggTemplate(1), "the Rare egg");
  baker.QueuePicture("", game::EggTemplate(0), "a nameless egg");
  EXPECT_TRUE(log.Contains("a nameless egg has no icon id"));
  EXPECT_EQ(baker.Result().registered, catalogueIds + 1);
  const engine::render::TextureId egg = IconRegistry::Find("egg_rare");
  ASSERT_NE(egg, kNoTexture);
  const std::vector<std::uint8_t> blank = OnBackground(egg, {0, 0, 0, 1});

  baker.BakeQueued(catalogueIds);
  EXPECT_EQ(OnBackground(egg, {0, 0, 0, 1}), blank) << "drawn before the catalogue's pictures";
  baker.BakeQueued(1);
  EXPECT_FALSE(baker.HasQueued());
  const std::vector<std::uint8_t> drawn = OnBackground(egg, {0, 0, 0, 1});
  const std::size_t middle = (static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4;
  EXPECT_GT(drawn[middle + 2], drawn[middle] + 40) << "the Rare egg's sky-blue shell";
}

TEST_F(IconBakerTest, HeadlessExtraPicturesAreRegisteredWithoutPixels) {
  app::IconBaker baker(nullptr);
  baker.QueuePicture("egg_usual", game::EggTemplate(0), "the Usual egg");
  EXPECT_TRUE(IconRegistry::Contains("egg_usual"));
  EXPECT_EQ(IconRegistry::Find("egg_usual"), kNoTexture);
  EXPECT_FALSE(baker.HasQueued());
}

}  // namespace
