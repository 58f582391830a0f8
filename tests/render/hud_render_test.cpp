// The HUD as drawn: the Main scene started the way the game starts it, rendered offscreen at the
// game's portrait sizes, with the panels switched by the HUD's own commands. Checks that the looks
// follow the state: the timer bar fills by the time left, each rarity has a shape of its own, the
// names of the part lines take their colours, the top bar's texts are drawn.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/render/device.h"
#include "engine/render/driver_pin.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/scene_packet.h"
#include "game/core/content_loader.h"
#include "game/core/game_properties.h"
#include "game/scenes/scene_list.h"
#include "game/ui/global_ui.h"
#include "tests/support/colour_checks.h"

namespace {

using testing_support::Chroma;
using testing_support::HueDistance;
using Picture = testing_support::Pixels;

struct ScreenSize {
  int width, height;
};

// Every test runs once per ScreenSize, each time on a scene, store and device of its own. A test
// changes the HUD through ui_, calls Draw() and judges the pixels; no game frame runs between the
// change and the picture.
class HudRenderTest : public ::testing::TestWithParam<ScreenSize> {
 protected:
  void SetUp() override {
    engine::render::DeviceOptions options;
    options.width = GetParam().width;
    options.height = GetParam().height;
    options.offscreen = true;
    options.title = "hud render test";
    device_ = engine::render::RenderDevice::Create(options);
    // Skipping returns from SetUp and leaves the test body out, but TearDown still runs, so it has
    // to cope with a null device_ and no loaded scene.
    if (!device_) GTEST_SKIP() << "no GL ES 3 context could be made (see the render: line above)";
    engine::render::PinGlDrivers();
    // An empty in-memory store keeps saved progress out of the picture. It becomes the active
    // prefs before the scene loads, so anything read during loading comes from it.
    store_ = engine::Store::OpenInMemory();
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    const glm::ivec2 size = device_->DrawableSize();
    // The size comes from the device, not from the request, so that widget rects and picture
    // pixels share one scale.
    engine::Screen::SetSize(size.x, size.y);
    game::RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::Load(game::kBootScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
    // The first frame lets Boot hand over to Main, the second runs what Main started.
    engine::SceneManager::Frame(1.0f / 60.0f);
    ASSERT_NE(game::GlobalUI::instance, nullptr);
    ui_ = game::GlobalUI::instance;
  }
  // The scene goes first, while the prefs and the device still exist. The prefs pointer is cleared
  // next, because store_ is freed only later, with the fixture.
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    device_.reset();
  }

  Picture Draw() {
    engine::render::BuildScenePacket(*engine::SceneManager::Active(), packet_);
    device_->Render(packet_);
    Picture picture;
    picture.rgba = device_->ReadPixels();
    picture.width = device_->DrawableSize().x;
    picture.height = device_->DrawableSize().y;
    return picture;
  }
  // The rect is used directly as pixel coordinates in the picture. The widget's object must have a
  // RectTransform, as the result is dereferenced unchecked.
  static engine::UiRect RectOf(const engine::Component& widget) {
    return widget.gameObject()->GetComponent<engine::RectTransform>()->rect();
  }
  // Pixels of `r` for which `test` holds.
  template <class Test>
  static std::vector<bool> Mask(const Picture& picture, const engine::UiRect& r, Test test) {
    std::vector<bool> mask;
    // Both ends are truncated and the end is exclusive: x = 10.6 with w = 20 covers columns 10 to
    // 29. The order is row by row, so two masks of one rect can be compared index by index.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) mask.push_back(test(picture.At(x, y)));
    return mask;
  }
  static float Fraction(const std::vector<bool>& mask) {
    int n = 0;
    for (bool b : mask) n += b ? 1 : 0;
    // An empty mask counts as 0, so a lower bound on the fraction fails for a rect without area
    // instead of dividing by zero.
    return mask.empty() ? 0.0f : static_cast<float>(n) / static_cast<float>(mask.size());
  }

  std::unique_ptr<engine::render::RenderDevice> device_;
  std::unique_ptr<engine::Store> store_;
  engine::render::FramePacket packet_;
  game::GlobalUI* ui_ = nullptr;
};

TEST_P(HudRenderTest, TopBarTextsAreDrawnOnTheirPlates) {
  const Picture picture = Draw();
  const auto bright = [](glm::vec3 c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.8f; };
  for (const engine::Text* text : {ui_->widgets()._moneyText.get(), ui_->widgets()._animalsCountText.get()}) {
    SCOPED_TRACE(text->gameObject()->name());
    const engine::UiRect r = RectOf(*text);
    // Light glyphs on the dark plate: some of the rect, far from all of it.
    const float lit = Fraction(Mask(picture, r, bright));
    EXPECT_GT(lit, 0.02f);
    EXPECT_LT(lit, 0.5f);
    // Darkness is judged by the largest channel, so a saturated colour such as (0.1, 0.5, 0.1)
    // does not pass for the plate. Blended glyph edges may fall in neither group.
    const float dark = Fraction(Mask(picture, r, [](glm::vec3 c) { return std::max({c.r, c.g, c.b}) < 0.4f; }));
    EXPECT_GT(dark, 0.3f) << "the plate behind the text is not drawn";
  }
}

TEST_P(HudRenderTest, TimerBarFillsByTheTimeLeftAndFullWithoutARipeningTime) {
  ui_->SetActiveEggPanel(true);
  ui_->SetEggTimer(15.0f);
  ui_->SetEggSliderValue(15.0f, 60.0f);
  const engine::Slider& bar = *ui_->widgets()._timerSlider;
  const engine::UiRect r = RectOf(bar);
  const glm::vec3 fill(bar.fillColor.ToVec4());
  // Samples one point at mid height, `at` being the fraction of the width. The chroma condition is
  // needed beside the hue, since a nearly grey background has no dependable hue.
  const auto filled = [&](const Picture& p, float at) {
    const glm::vec3 c = p.At(glm::vec2(r.x + r.w * at, r.y + r.h * 0.5f));
    return HueDistance(c, fill) < 15.0f && Chroma(c) > 0.5f * Chroma(fill);
  };
  const Picture quarter = Draw();
  // 15 of 60 seconds fills a quarter, so 0.12 lies inside the fill while 0.5 and 0.9 lie beyond
  // it.
  EXPECT_TRUE(filled(quarter, 0.12f));
  EXPECT_FALSE(filled(quarter, 0.5f));
  EXPECT_FALSE(filled(quarter, 0.9f));

  // With a total of zero there is no ratio to show, and the bar is expected to be full even though
  // the time left is negative.
  ui_->SetEggSliderValue(-4.0f, 0.0f);
  EXPECT_TRUE(filled(Draw(), 0.9f));
}

TEST_P(HudRenderTest, EachRarityHasAShapeOfItsOwn) {
  ui_->SetActiveEggPanel(true);
  const game::GameProperties& table = game::ContentLoader::SharedProperties();
  // One rect serves all rarities, which gives their masks equal length; the pairwise comparison
  // below relies on that.
  const engine::UiRect r = RectOf(*ui_->widgets()._rareMark);
  std::vector<std::vector<bool>> shapes;
  for (int rarity = 0; rarity < game::kRareTypeCount; ++rarity) {
    const game::RareTypeClass& type = table.GetType(rarity);
    ui_->SetEggRare(type.TypeName, type.TextColor);
    const glm::vec3 colour(type.TextColor.ToVec4());
    // Each shape is masked by its own rarity's colour, so what remains in the mask is outline
    // alone.
    shapes.push_back(Mask(Draw(), r, [&](glm::vec3 c) {
      return HueDistance(c, colour) < 20.0f && Chroma(c) > 0.5f * Chroma(colour);
    }));
    EXPECT_GT(Fraction(shapes.back()), 0.2f) << type.TypeName << ": its shape is not drawn";
  }
  // Told apart by outline, not by colour: pixels of one shape that the other lacks.
  for (std::size_t a = 0; a < shapes.size(); ++a)
    for (std::size_t b = a + 1; b < shapes.size(); ++b) {
      std::vector<bool> differ(shapes[a].size());
      // Marks pixels that belong to exactly one of the two shapes. If one covers 50% of the rect
      // and the other contains it and covers 65%, 15% differ, which passes the 10% bound.
      for (std::size_t i = 0; i < differ.size(); ++i) differ[i] = shapes[a][i] != shapes[b][i];
      EXPECT_GT(Fraction(differ), 0.1f) << "shapes " << a << " and " << b << " look alike";
    }
}

TEST_P(HudRenderTest, PartNamesShowTheirOriginColours) {
  const auto& species = game::ContentLoader::SharedCatalogue().Animals();
  ASSERT_GE(species.size(), 3u);
  // Head and body from one animal, legs from another whose legs are its own.
  game::AnimalData baby = *species[2];
  // baby is a copy, so replacing its legs leaves the shared catalogue's record as it was.
  baby.ForwardLegsPrefabs = species[1]->ForwardLegsPrefabs;
  ui_->SetActiveEggAnimalPanel(true);
  ui_->UpdateAnimalParts(baby, {}, {});
  const Picture picture = Draw();
  const auto& lines = ui_->widgets()._partPanels;
  // Green needs red below 0.35 and red needs it above 0.7, so no pixel can count as both, and
  // blended glyph edges may count as neither.
  const auto green = [](glm::vec3 c) { return c.g > 0.7f && c.r < 0.35f && c.b < 0.35f; };
  const auto red = [](glm::vec3 c) { return c.r > 0.7f && c.g < 0.35f && c.b < 0.35f; };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const engine::UiRect r = RectOf(*lines[static_cast<std::size_t>(i)]->NameText);
    const bool same = i != 1;
    EXPECT_GT(Fraction(Mask(picture, r, same ? green : red)), 0.01f);
    // Not one pixel of the other colour is allowed. An empty rect would pass here, but it fails
    // the check above.
    EXPECT_EQ(Fraction(Mask(picture, r, same ? red : green)), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(PortraitScreens, HudRenderTest, ::testing::Values(ScreenSize{540, 960}, ScreenSize{360, 640}),
                         [](const auto& info) {
                           // Test name suffixes may hold only letters, digits and underscores,
                           // hence 540x960 with a plain x.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
