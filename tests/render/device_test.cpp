// Render checks on the real GL backend through SDL's offscreen driver (no display needed). Each
// test draws one small frame and looks at its pixels.

#include "tests/support/colour_checks.h"
#include "engine/render/driver_pin.h"
#include "engine/render/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>


#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "engine/log/log.h"
#include "engine/math/camera_math.h"

namespace {

using testing_support::Chroma;
using testing_support::Hue;
using testing_support::HueDistance;

using namespace engine::render;
using engine::math::LookRotation;
using engine::math::MakePerspective;
using engine::math::MakeViewMatrix;
using engine::math::WorldToScreen;

constexpr int kSize = 128;
const glm::vec4 kSky{0.55f, 0.75f, 0.95f, 1.0f};
const glm::vec4 kGrass{0.45f, 0.75f, 0.35f, 1.0f};
const glm::vec4 kCoral{0.90f, 0.30f, 0.25f, 1.0f};

using Image = testing_support::Pixels;



::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance) {
  const glm::vec3 d = glm::abs(actual - expected);
  if (std::max({d.r, d.g, d.b}) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b << ") want ("
                                       << expected.r << ", " << expected.g << ", " << expected.b << ")";
}


MeshDraw Draw(Primitive primitive, glm::vec3 position, glm::vec3 scale, glm::vec4 color,
              Shading shading = Shading::Smooth) {
  return {{primitive, shading}, glm::scale(glm::translate(glm::mat4(1.0f), position), scale), color};
}

class RenderDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    DeviceOptions options;
    options.width = kSize;
    options.height = kSize;
    options.offscreen = true;
    options.title = "render tests";
    device_ = RenderDevice::Create(options).release();
    engine::render::PinGlDrivers();
  }
  static void TearDownTestSuite() {
    delete device_;
    device_ = nullptr;
  }
  void SetUp() override {
    if (device_ == nullptr) GTEST_SKIP() << "no GL ES 3 context could be made (see the render: line above)";
  }

  // A camera up and behind the origin looking at it, sky clear, and a lawn.
  static CameraPass FarmPass() {
    CameraPass pass;
    const glm::vec3 eye{0.0f, 3.0f, -6.0f};
    pass.view = MakeViewMatrix(eye, LookRotation(-eye));
    pass.projection = MakePerspective(45.0f, 1.0f, 0.1f, 50.0f);
    pass.clear = kSky;
    pass.meshes.push_back(Draw(Primitive::Box, {0, -0.1f, 0}, {12, 0.2f, 12}, kGrass));
    return pass;
  }
  static glm::vec2 Project(const CameraPass& pass, glm::vec3 world) {
    const auto p = WorldToScreen(pass.projection * pass.view, {0, 0, kSize, kSize}, world);
    EXPECT_TRUE(p.has_value());
    return p ? glm::vec2(*p) : glm::vec2(0.0f);
  }
  static Image Frame(const FramePacket& packet) {
    device_->Render(packet);
    Image image;
    image.rgba = device_->ReadPixels();
    image.width = device_->DrawableSize().x;
    image.height = device_->DrawableSize().y;
    EXPECT_EQ(image.rgba.size(), static_cast<std::size_t>(image.width * image.height * 4));
    return image;
  }

  static RenderDevice* device_;
};
RenderDevice* RenderDeviceTest::device_ = nullptr;

TEST(RenderDevice, ImpossibleFrameSizeIsRefusedWithALogLine) {
  engine::LogCapture log;
  DeviceOptions options;
  options.width = 0;
  options.offscreen = true;
  EXPECT_EQ(RenderDevice::Create(options), nullptr);
  EXPECT_TRUE(log.Contains("render: cannot make a 0x960 frame"));
}

TEST_F(RenderDeviceTest, SceneAndUiReachTheirPixels) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  pass.meshes.push_back(Draw(Primitive::Sphere, {0, 0.6f, 0}, glm::vec3(1.2f), kCoral));
  UiQuad quad;
  quad.rect = {8, 8, 30, 20};
  quad.color = {0.2f, 0.3f, 0.9f, 1.0f};
  packet.ui.emplace_back(quad);

  const Image first = Frame(packet);
  EXPECT_GT(device_->LastDrawCalls(), 0);
  EXPECT_TRUE(std::any_of(first.rgba.begin(), first.rgba.end(), [&](std::uint8_t v) { return v != first.rgba[0]; }));

  const glm::vec3 sphere = first.At(Project(pass, {0, 0.6f, 0}));
  EXPECT_LT(HueDistance(sphere, glm::vec3(kCoral)), 12.0f) << "sphere centre " << sphere.r << "," << sphere.g << "," << sphere.b;
  EXPECT_GT(sphere.r, 0.4f) << "lit, not black";
  const glm::vec3 grass = first.At(Project(pass, {2.5f, 0.0f, 1.5f}));
  EXPECT_LT(HueDistance(grass, glm::vec3(kGrass)), 15.0f);
  EXPECT_TRUE(Near(first.At(kSize - 4, 2), glm::vec3(kSky), 1.5f / 255.0f)) << "sky above the horizon";
  for (glm::ivec2 p : {glm::ivec2(9, 9), glm::ivec2(22, 18), glm::ivec2(37, 27)}) {
    EXPECT_TRUE(Near(first.At(p.x, p.y), glm::vec3(quad.color), 1.5f / 255.0f)) << p.x << "," << p.y;
  }
  EXPECT_FALSE(Near(first.At(40, 18), glm::vec3(quad.color), 0.1f)) << "nothing right of the quad";

  // The PNG holds the same picture.
  const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "render_scene.png";
  ASSERT_TRUE(device_->SavePng(png));
  int w = 0, h = 0, channels = 0;
  stbi_uc* loaded = stbi_load(png.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, kSize);
  EXPECT_EQ(h, kSize);
  EXPECT_TRUE(std::equal(first.rgba.begin(), first.rgba.end(), loaded));
  stbi_image_free(loaded);
  std::filesystem::remove(png);

  // Another colour for the quad changes exactly those pixels.
  std::get<UiQuad>(packet.ui[0]).color = {1.0f, 0.85f, 0.1f, 1.0f};
  const Image second = Frame(packet);
  EXPECT_TRUE(Near(second.At(22, 18), {1.0f, 0.85f, 0.1f}, 1.5f / 255.0f));
  EXPECT_EQ(second.At(Project(pass, {0, 0.6f, 0})), sphere);
}

TEST_F(RenderDeviceTest, TextPutsInkInsideItsRectOnly) {
  FramePacket packet;
  CameraPass pass;
  pass.clear = glm::vec4(0.1f, 0.1f, 0.15f, 1.0f);
  packet.passes.push_back(pass);
  UiText text;
  text.rect = {10, 60, 108, 30};
  text.text = "Hello <color=yellow>farm</color>";
  text.size = 18.0f;
  text.vAlign = VAlign::Middle;
  packet.ui.emplace_back(text);
  const Image image = Frame(packet);

  const glm::vec3 background(0.1f, 0.1f, 0.15f);
  int inside = 0, outside = 0, yellow = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const glm::vec3 c = image.At(x, y);
      const bool ink = !Near(c, background, 4.0f / 255.0f);
      const bool in_rect = x >= 10 && x < 118 && y >= 60 && y < 90;
      (in_rect ? inside : outside) += ink ? 1 : 0;
      if (in_rect && c.r > 0.8f && c.g > 0.8f && c.b < 0.4f) ++yellow;
    }
  }
  EXPECT_GT(inside, 150);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(yellow, 20) << "the tagged word is yellow";
}

TEST_F(RenderDeviceTest, PassesDrawByDepthIntoTopLeftViewports) {
  FramePacket packet;
  auto clear_pass = [](int depth, glm::vec4 color, glm::ivec4 viewport) {
    CameraPass pass;
    pass.depth = depth;
    pass.clear = color;
    pass.viewport = viewport;
    return pass;
  };
  // Submitted out of order: red covers blue because it is deeper; green sits in the top-left.
  packet.passes.push_back(clear_pass(1, {1, 0, 0, 1}, {}));
  packet.passes.push_back(clear_pass(2, {0, 1, 0, 1}, {0, 0, 64, 32}));
  packet.passes.push_back(clear_pass(0, {0, 0, 1, 1}, {}));
  packet.passes.push_back(clear_pass(1, {1, 1, 0, 1}, {96, 96, 32, 32}));  // same depth, after red
  const Image image = Frame(packet);
  EXPECT_TRUE(Near(image.At(10, 10), {0, 1, 0}, 0.01f));
  EXPECT_TRUE(Near(image.At(63, 31), {0, 1, 0}, 0.01f));
  EXPECT_TRUE(Near(image.At(64, 10), {1, 0, 0}, 0.01f));
  EXPECT_TRUE(Near(image.At(10, 120), {1, 0, 0}, 0.01f)) << "a top-left viewport, not bottom-left";
  EXPECT_TRUE(Near(image.At(110, 110), {1, 1, 0}, 0.01f)) << "equal depths keep their list order";

  // A packet laid out at half the drawable's size is scaled up to fill it.
  packet.size = {kSize / 2, kSize / 2};
  const Image scaled = Frame(packet);
  EXPECT_TRUE(Near(scaled.At(100, 50), {0, 1, 0}, 0.01f));
  EXPECT_TRUE(Near(scaled.At(100, 70), {1, 0, 0}, 0.01f));
}

TEST_F(RenderDeviceTest, UiItemsLayerInSubmissionOrderAcrossTextures) {
  const std::uint8_t white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  const TextureId texture = device_->CreateTexture(2, 2, white);
  ASSERT_NE(texture, kNoTexture);

  FramePacket packet;
  auto quad = [](glm::vec4 rect, glm::vec4 color, TextureId tex) {
    UiQuad q;
    q.rect = rect;
    q.color = color;
    q.texture = tex;
    return q;
  };
  packet.ui.emplace_back(quad({0, 0, 60, 60}, {1, 0, 0, 1}, kNoTexture));
  packet.ui.emplace_back(quad({20, 20, 60, 60}, {0, 1, 0, 1}, texture));
  packet.ui.emplace_back(quad({40, 40, 60, 60}, {0, 0, 1, 1}, kNoTexture));
  packet.ui.emplace_back(quad({70, 0, 40, 30}, {1, 1, 1, 0.5f}, kNoTexture));  // half-transparent white over black
  Image image = Frame(packet);
  EXPECT_TRUE(Near(image.At(10, 10), {1, 0, 0}, 0.01f));
  EXPECT_TRUE(Near(image.At(30, 30), {0, 1, 0}, 0.01f)) << "the textured quad covers the first";
  EXPECT_TRUE(Near(image.At(50, 50), {0, 0, 1}, 0.01f)) << "and the third covers it";
  EXPECT_TRUE(Near(image.At(90, 10), glm::vec3(0.5f), 0.01f)) << "blended over the black start of the frame";

  std::swap(packet.ui[0], packet.ui[2]);
  image = Frame(packet);
  EXPECT_TRUE(Near(image.At(50, 50), {1, 0, 0}, 0.01f));
  device_->DestroyTexture(texture);
}

// Panels with labels, the way a HUD lists them: panel, label, panel, label. Apart, all panels go out
// in one draw and all labels in another; a panel laid over a label still hides it.
TEST_F(RenderDeviceTest, UiBatchesByKindWithoutChangingWhatLiesOnTop) {
  FramePacket packet;
  const glm::vec4 panels[] = {{4, 4, 120, 36}, {4, 60, 120, 36}};
  for (const glm::vec4& rect : panels) {
    UiQuad panel;
    panel.rect = rect;
    panel.color = {0.1f, 0.1f, 0.4f, 1.0f};
    panel.cornerRadius = 8.0f;
    packet.ui.emplace_back(panel);
    UiText label;
    label.rect = rect;
    label.text = "Label";
    label.size = 24.0f;
    label.color = {1, 1, 1, 1};
    label.hAlign = HAlign::Center;
    label.vAlign = VAlign::Middle;
    packet.ui.emplace_back(label);
  }
  auto ink = [](const Image& image, const glm::vec4& rect) {
    int white = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.w); ++y)
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.z); ++x)
        white += std::min({image.At(x, y).r, image.At(x, y).g, image.At(x, y).b}) > 0.9f ? 1 : 0;
    return white;
  };
  Image image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 2) << "the panels, then the labels";
  EXPECT_GT(ink(image, panels[0]), 40);
  EXPECT_GT(ink(image, panels[1]), 40);

  UiQuad cover;
  cover.rect = {0, 0, 128, 44};
  cover.color = {0.9f, 0.2f, 0.2f, 1.0f};
  packet.ui.emplace_back(cover);
  image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 3) << "the cover lies on a label, so it cannot join the panels";
  EXPECT_EQ(ink(image, panels[0]), 0) << "the first label is under the cover";
  EXPECT_GT(ink(image, panels[1]), 40);
  EXPECT_TRUE(Near(image.At(60, 20), {0.9f, 0.2f, 0.2f}, 2.0f / 255.0f));
}

TEST_F(RenderDeviceTest, PicturesDrawnSmallShowTheAverageOfTheirTexels) {
  // Red and blue columns, one texel each; the height halves to an odd size on the way down.
  constexpr int kW = 64, kH = 36;
  std::vector<std::uint8_t> stripes(static_cast<std::size_t>(kW * kH * 4), 255);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      std::uint8_t* texel = &stripes[static_cast<std::size_t>((y * kW + x) * 4)];
      texel[0] = x % 2 == 0 ? 255 : 0;
      texel[1] = 0;
      texel[2] = x % 2 == 0 ? 0 : 255;
    }
  }
  const TextureId texture = device_->CreateTexture(kW, kH, stripes.data());
  ASSERT_NE(texture, kNoTexture);
  FramePacket packet;
  UiQuad full;
  full.rect = {0, 0, kW, kH};
  full.texture = texture;
  UiQuad small = full;
  small.rect = {80, 80, 8, 8};
  packet.ui.emplace_back(full);
  packet.ui.emplace_back(small);
  const Image image = Frame(packet);
  EXPECT_TRUE(Near(image.At(10, 10), {1, 0, 0}, 0.02f)) << "at full size every texel keeps its colour";
  EXPECT_TRUE(Near(image.At(11, 10), {0, 0, 1}, 0.02f));
  EXPECT_TRUE(Near(image.At(84, 84), {0.5f, 0, 0.5f}, 0.03f)) << "an eighth of the size samples the small levels";
  device_->DestroyTexture(texture);
}

TEST_F(RenderDeviceTest, MeshesAreInstancedPerMeshAndMirroredPartsStayVisible) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 at(static_cast<float>(i % 8) - 3.5f, 0.3f, static_cast<float>(i / 8) * 0.8f);
    pass.meshes.push_back(Draw(Primitive::Sphere, at, glm::vec3(0.3f), kCoral));
    pass.meshes.push_back(Draw(Primitive::Box, at + glm::vec3(0, 0.3f, 0), glm::vec3(0.2f), kGrass));
  }
  Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 2) << "one draw for the spheres, one for the boxes and the lawn";

  // A part mirrored by a negative scale winds the other way; it must not be culled inside out.
  pass.meshes.clear();
  pass.meshes.push_back(Draw(Primitive::Box, {0, -0.1f, 0}, {12, 0.2f, 12}, kGrass));
  const glm::vec4 violet{0.55f, 0.3f, 0.85f, 1.0f};
  pass.meshes.push_back(Draw(Primitive::Box, {0, 0.8f, 0}, {-1.2f, 1.2f, 1.2f}, violet, Shading::Flat));
  const Image image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 2);
  const glm::vec3 centre = image.At(Project(pass, {0, 0.8f, 0}));
  EXPECT_LT(HueDistance(centre, glm::vec3(violet)), 15.0f) << centre.r << "," << centre.g << "," << centre.b;
}

// Faceted shapes share their corners between faces and colour each face from its lead corner, so
// a face is one colour edge to edge; blended across the shared corners it would be a gradient of
// its neighbours' colours instead.
TEST_F(RenderDeviceTest, FacetedPartsShowOneColourPerFace) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  pass.meshes.push_back(Draw(Primitive::Sphere, {0, 0.9f, 0}, glm::vec3(2.2f), kCoral, Shading::Flat));
  const Image image = Frame(packet);
  const glm::vec2 centre = Project(pass, {0, 0.9f, 0});
  const float radius = glm::distance(Project(pass, {1.1f, 0.9f, 0}), centre);
  ASSERT_GT(radius, 25.0f);
  auto same = [&](int x, int y, int u, int v) { return image.At(x, y) == image.At(u, v); };
  int inside = 0, flat = 0;
  for (int y = 1; y + 1 < image.height; ++y) {
    for (int x = 1; x + 1 < image.width; ++x) {
      if (glm::distance(glm::vec2(x, y), centre) > 0.8f * radius) continue;
      ++inside;
      flat += same(x, y, x - 1, y) && same(x, y, x + 1, y) && same(x, y, x, y - 1) && same(x, y, x, y + 1);
    }
  }
  EXPECT_GT(flat * 2, inside) << flat << " of " << inside << " pixels inside the ball lie inside one flat face";
}

// Meshes wholly out of view cost no draw; one whose middle is out of view but whose scaled size
// reaches in is still drawn where it shows.
TEST_F(RenderDeviceTest, MeshesOutOfViewAreSkippedButOnesReachingInAreDrawn) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  pass.meshes.push_back(Draw(Primitive::Sphere, {0, 0.5f, -9.0f}, glm::vec3(1.0f), kCoral));  // behind the camera
  pass.meshes.push_back(Draw(Primitive::Cylinder, {40.0f, 0.5f, 0}, glm::vec3(1.0f), kCoral));  // far to the side
  Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 1) << "only the lawn";

  const glm::vec3 middle{3.9f, 0.3f, 0};  // beside the view; the ball's radius of 1.5 reaches back in
  const float edge = Project(pass, {2.45f, 0.3f, 0}).x;
  const auto centre = WorldToScreen(pass.projection * pass.view, {0, 0, kSize, kSize}, middle);
  ASSERT_TRUE(centre.has_value());
  ASSERT_TRUE(centre->x < 0.0f || centre->x >= static_cast<float>(kSize)) << "the ball's middle is out of view";
  ASSERT_GE(edge, 0.0f);
  ASSERT_LT(edge, static_cast<float>(kSize));
  pass.meshes.push_back(Draw(Primitive::Sphere, middle, glm::vec3(3.0f), kCoral));
  const Image image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 2);
  const glm::vec3 seen = image.At(Project(pass, {2.45f, 0.3f, 0}));
  EXPECT_LT(HueDistance(seen, glm::vec3(kCoral)), 15.0f) << seen.r << "," << seen.g << "," << seen.b;
}

TEST_F(RenderDeviceTest, OutlineRingsTheWholeObject) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  // Two overlapping parts of one object: the ring goes around both, not between them.
  const MeshDraw body = Draw(Primitive::Sphere, {0, 0.8f, 0}, glm::vec3(1.2f), kCoral);
  const MeshDraw head = Draw(Primitive::Sphere, {0.7f, 1.3f, 0}, glm::vec3(0.8f), kCoral);
  pass.meshes.push_back(body);
  pass.meshes.push_back(head);
  const MeshDraw parts[] = {body, head};
  const glm::vec4 magenta{1, 0, 1, 1};
  pass.AddOutline(parts, magenta, 4.0f);
  const Image image = Frame(packet);

  const glm::vec2 centre = Project(pass, {0, 0.8f, 0});
  // Walk left from the body's centre: coral, then a magenta ring, then the lawn or sky.
  int x = static_cast<int>(centre.x);
  const int y = static_cast<int>(centre.y);
  while (x > 0 && HueDistance(image.At(x, y), glm::vec3(kCoral)) < 15.0f) --x;
  // Edge pixels are blends; count the ones that are mostly magenta.
  int ring = 0;
  for (int k = 0; k < 3 && !Near(image.At(x, y), {1, 0, 1}, 0.3f); ++k) --x;
  while (x > 0 && Near(image.At(x, y), {1, 0, 1}, 0.3f)) {
    ++ring;
    --x;
  }
  EXPECT_GE(ring, 3) << "ring width at row " << y;
  EXPECT_LE(ring, 6);
  EXPECT_FALSE(Near(image.At(x - 2, y), {1, 0, 1}, 0.5f));

  // Where the head overlaps the body there is no line.
  const glm::vec2 between = (centre + Project(pass, {0.7f, 1.3f, 0})) * 0.5f;
  EXPECT_FALSE(Near(image.At(between), {1, 0, 1}, 0.3f));
}

TEST_F(RenderDeviceTest, ShadowsBillboardsAndNameTagsReachTheirPixels) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  pass.shadows.push_back({{1.5f, 0.0f, 0.0f}, 0.8f, 0.8f});
  pass.texts.push_back({{-1.5f, 2.0f, 0.0f}, "Bun", 0.5f, {1, 1, 1, 1}});
  const glm::vec4 gold{1.0f, 0.8f, 0.1f, 1.0f};
  for (SpriteShape shape : {SpriteShape::Heart, SpriteShape::Circle, SpriteShape::Star, SpriteShape::Puff}) {
    const float x = -1.5f + static_cast<float>(shape) * 0.001f;  // stacked: the nearest is drawn last
    pass.billboards.push_back({{x, 1.0f, -static_cast<float>(shape) * 0.1f}, 1.0f, gold, shape});
  }
  const Image image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 3) << "the lawn with its shadow, all billboards, the name tag";

  const glm::vec3 shaded = image.At(Project(pass, {1.5f, 0.0f, 0.0f}));
  const glm::vec3 open = image.At(Project(pass, {-1.5f, 0.0f, -1.5f}));
  EXPECT_LT(shaded.g, open.g * 0.7f) << "under the shadow";
  EXPECT_TRUE(Near(image.At(Project(pass, {-1.5f, 1.0f, 0.0f})), glm::vec3(gold), 0.05f));

  // The name tag: white ink centred on its projected point, above everything in the pass.
  const glm::vec2 tag = Project(pass, {-1.5f, 2.0f, 0.0f});
  float ink_x = 0.0f;
  int ink = 0;
  for (int y = static_cast<int>(tag.y) - 12; y <= static_cast<int>(tag.y) + 12; ++y) {
    for (int x = static_cast<int>(tag.x) - 30; x <= static_cast<int>(tag.x) + 30; ++x) {
      const glm::vec3 c = image.At(x, y);
      if (std::min({c.r, c.g, c.b}) > 0.92f) {
        ink_x += static_cast<float>(x);
        ++ink;
      }
    }
  }
  ASSERT_GT(ink, 15);
  EXPECT_NEAR(ink_x / static_cast<float>(ink), tag.x, 4.0f);
}

// Shadows lying on a box's level top are drawn by that ground itself, from a map; the picture must
// be the one blending each shadow's quad over it gives. A lawn made of a flat card facing up is no
// box, so its shadows stay quads: the same lawn, the same shadows, the other path.
TEST_F(RenderDeviceTest, ShadowsTheGroundDrawsLookAsTheirQuadsWould) {
  auto lawn = [](bool box, bool shadows) {
    FramePacket packet;
    packet.passes.push_back(FarmPass());
    CameraPass& pass = packet.passes.back();
    if (!box) {
      pass.meshes[0] = {{Primitive::Quad, Shading::Smooth},
                        glm::rotate(glm::mat4(1.0f), -1.5707963f, glm::vec3(1, 0, 0)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(12, 12, 1)),
                        kGrass};
    }
    if (shadows) {
      // Two overlapping, one faint and small, one dark and wide.
      pass.shadows.push_back({{0.0f, 0.0f, 0.0f}, 0.8f, 0.5f});
      pass.shadows.push_back({{0.6f, 0.0f, 0.3f}, 0.8f, 0.5f});
      pass.shadows.push_back({{-1.6f, 0.0f, -0.5f}, 0.3f, 0.3f});
      pass.shadows.push_back({{1.8f, 0.0f, -1.5f}, 1.2f, 1.0f});
    }
    return packet;
  };
  const Image mapped = Frame(lawn(true, true));
  EXPECT_EQ(device_->LastDrawCalls(), 1) << "the lawn darkens itself: no shadow draw";
  const Image quads = Frame(lawn(false, true));
  EXPECT_EQ(device_->LastDrawCalls(), 2) << "the card, then its shadows";
  // The box and the card split their top into triangles along different diagonals, so their
  // lighting differs by a level or two: what is compared is how much the shadows take away.
  const Image bare_box = Frame(lawn(true, false));
  const Image bare_card = Frame(lawn(false, false));

  float worst = 0.0f;
  int shaded = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const glm::vec3 d = glm::abs((bare_box.At(x, y) - mapped.At(x, y)) - (bare_card.At(x, y) - quads.At(x, y)));
      worst = std::max({worst, d.r, d.g, d.b});
      shaded += mapped.At(x, y).g < bare_box.At(x, y).g * 0.9f ? 1 : 0;
    }
  }
  EXPECT_LE(worst * 255.0f, 3.0f) << "the largest difference, in levels of 255";
  EXPECT_GT(shaded, 200) << "the shadows are there at all";
}

// Shadows over no ground, or at another height than the ground's, are still drawn, as quads.
TEST_F(RenderDeviceTest, ShadowsOffTheGroundAreStillDrawn) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  const glm::vec4 stone{0.8f, 0.8f, 0.8f, 1.0f};
  pass.meshes.push_back(Draw(Primitive::Box, {-1.5f, 0.5f, -1.0f}, {1.2f, 1.0f, 1.2f}, stone));  // top at 1
  pass.shadows.push_back({{1.5f, 0.0f, 0.0f}, 0.7f, 0.8f});    // on the lawn
  pass.shadows.push_back({{-1.5f, 1.0f, -1.0f}, 0.4f, 0.8f});  // on the block
  pass.shadows.push_back({{0.0f, 0.0f, 9.0f}, 0.7f, 0.8f});    // past the lawn's far edge, on the sky
  const Image image = Frame(packet);
  EXPECT_EQ(device_->LastDrawCalls(), 3) << "the shadowed lawn, the block, the other two shadows";
  EXPECT_LT(image.At(Project(pass, {1.5f, 0.0f, 0.0f})).g, kGrass.g * 0.8f);
  EXPECT_LT(image.At(Project(pass, {-1.5f, 1.0f, -1.0f})).g, image.At(Project(pass, {-1.5f, 1.0f, -0.45f})).g * 0.8f)
      << "the block's top, under its shadow and at its edge";
  EXPECT_LT(image.At(Project(pass, {0.0f, 0.0f, 9.0f})).b, kSky.b * 0.8f) << "over the sky";
}

// Name tags lie on their own pass only: a later pass over the tag's spot hides it, one beside it
// does not.
TEST_F(RenderDeviceTest, ALaterPassCoversTheNameTagsOfAnEarlierOne) {
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  packet.passes.back().texts.push_back({{0.0f, 1.0f, 0.0f}, "Bun", 0.8f, {1, 1, 1, 1}});
  const glm::vec2 tag = Project(packet.passes.back(), {0.0f, 1.0f, 0.0f});
  CameraPass inset;
  inset.depth = 1;
  inset.clear = glm::vec4(0.3f, 0.1f, 0.1f, 1.0f);
  packet.passes.push_back(inset);
  auto white = [&](const Image& image) {
    int ink = 0;
    for (int y = static_cast<int>(tag.y) - 10; y <= static_cast<int>(tag.y) + 10; ++y)
      for (int x = static_cast<int>(tag.x) - 20; x <= static_cast<int>(tag.x) + 20; ++x)
        ink += std::min({image.At(x, y).r, image.At(x, y).g, image.At(x, y).b}) > 0.9f ? 1 : 0;
    return ink;
  };
  packet.passes.back().viewport = {0, 0, kSize, kSize / 4};  // the top strip, away from the tag
  EXPECT_GT(white(Frame(packet)), 15);
  packet.passes.back().viewport = {0, static_cast<int>(tag.y) - 20, kSize, 40};
  EXPECT_EQ(white(Frame(packet)), 0);
}

TEST_F(RenderDeviceTest, IconsHaveTransparentBackgroundsAndStayUpright) {
  // A sphere in the top half of the icon's view, nothing below it.
  CameraPass icon;
  icon.view = MakeViewMatrix({0, 0, -4}, glm::quat(1, 0, 0, 0));
  icon.projection = MakePerspective(40.0f, 1.0f, 0.1f, 10.0f);
  icon.clear = kSky;  // ignored: icons are transparent around the model
  icon.meshes.push_back(Draw(Primitive::Sphere, {0, 0.6f, 0}, glm::vec3(0.9f), kCoral));
  const TextureId texture = device_->RenderIcon(icon, 64);
  ASSERT_NE(texture, kNoTexture);

  FramePacket packet;
  CameraPass background;
  background.clear = glm::vec4(0.0f, 0.4f, 0.0f, 1.0f);
  packet.passes.push_back(background);
  UiQuad quad;
  quad.rect = {0, 0, 128, 128};
  quad.texture = texture;
  packet.ui.emplace_back(quad);
  const Image image = Frame(packet);

  const glm::ivec2 sphere = glm::ivec2(glm::vec2(*WorldToScreen(icon.projection * icon.view, {0, 0, 128, 128}, {0, 0.6f, 0})));
  EXPECT_LT(sphere.y, 64) << "the sphere projects into the top half";
  EXPECT_LT(HueDistance(image.At(sphere.x, sphere.y), glm::vec3(kCoral)), 12.0f) << "upright: the sphere is on top";
  EXPECT_TRUE(Near(image.At(64, 120), {0.0f, 0.4f, 0.0f}, 2.0f / 255.0f)) << "transparent where the model is not";
  EXPECT_TRUE(Near(image.At(2, 2), {0.0f, 0.4f, 0.0f}, 2.0f / 255.0f));
  device_->DestroyTexture(texture);
}

// The frame draws smooth round bodies by rays, icons draw them as meshes: the same pass drawn both
// ways must give the same picture but for a few edge pixels and the mesh's per-vertex lighting.
// Each case has something to get wrong: the outline of a turned ellipsoid, the light on a mirrored
// one (its normals flip), the cut where a pupil stands out of its eyeball (the depth written), a
// capsule's seam between its side and its round ends, a sphere reaching past the near plane,
// which must fall back to its mesh, a cylinder's rim and its light when mirrored, the few sides of
// a thin one (and no stray pixels beside it), a post touching the coin it holds up (the coin
// drawn after it keeps the tie), and where a post comes out of a disc.
TEST_F(RenderDeviceTest, RoundBodiesDrawnByRaysLookLikeTheirMeshes) {
  const glm::vec4 dark{0.10f, 0.08f, 0.09f, 1.0f};
  const glm::vec4 white{0.98f, 0.98f, 0.97f, 1.0f};
  auto turned = [](glm::vec3 at, glm::quat turn, glm::vec3 scale) {
    return glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(turn) * glm::scale(glm::mat4(1.0f), scale);
  };
  struct Case {
    const char* what;
    std::vector<MeshDraw> meshes;
    glm::vec3 eye{0.0f, 1.0f, -4.0f};
  };
  const glm::quat tilt = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0.5f)));
  const Case cases[] = {
      {"a round sphere", {{{Primitive::Sphere, Shading::Smooth}, turned({0, 0, 0}, {1, 0, 0, 0}, glm::vec3(1.6f)), kCoral}}},
      {"a turned ellipsoid", {{{Primitive::Sphere, Shading::Smooth}, turned({0.3f, 0.2f, 0}, tilt, {2.2f, 0.9f, 1.3f}), kCoral}}},
      {"a mirrored ellipsoid", {{{Primitive::Sphere, Shading::Smooth}, turned({0, 0, 0}, tilt, {-2.0f, 1.0f, 1.4f}), kCoral}}},
      {"a pupil in its eyeball",
       {{{Primitive::Sphere, Shading::Smooth}, turned({0, 0, 0}, {1, 0, 0, 0}, glm::vec3(1.8f)), white},
        {{Primitive::Sphere, Shading::Smooth}, turned({0.15f, 0.1f, -0.55f}, {1, 0, 0, 0}, glm::vec3(0.9f)), dark}}},
      {"a turned capsule", {{{Primitive::Capsule, Shading::Smooth}, turned({0, 0.1f, 0}, tilt, {0.9f, 0.8f, 0.7f}), kCoral}}},
      {"a capsule seen down its length",
       {{{Primitive::Capsule, Shading::Smooth}, turned({0, 0, 0}, glm::angleAxis(1.1f, glm::vec3(1, 0, 0)), {0.8f, 1.0f, 0.8f}), kCoral}},
       {0.0f, 3.0f, -2.0f}},
      {"a sphere past the near plane",
       {{{Primitive::Sphere, Shading::Smooth}, turned({0, 0.9f, -3.4f}, {1, 0, 0, 0}, glm::vec3(1.4f)), kCoral},
        {{Primitive::Sphere, Shading::Smooth}, turned({0, 0, 0}, {1, 0, 0, 0}, glm::vec3(1.0f)), kCoral}}},
      {"a turned cylinder", {{{Primitive::Cylinder, Shading::Smooth}, turned({0, 0, 0}, tilt, {1.4f, 0.9f, 1.0f}), kCoral}}},
      {"a cylinder seen from above its end", {{{Primitive::Cylinder, Shading::Smooth}, turned({0, 0, 0}, {1, 0, 0, 0}, {1.0f, 1.2f, 1.0f}), kCoral}},
       {0.0f, 3.5f, -1.6f}},
      {"a mirrored cylinder", {{{Primitive::Cylinder, Shading::Smooth}, turned({0, 0, 0}, tilt, {-1.6f, 0.9f, 1.5f}), kCoral}}},
      {"a thin cylinder, few sides",
       {{{Primitive::Cylinder, Shading::Smooth}, turned({0, 0, 0}, glm::angleAxis(0.8f, glm::vec3(0, 0, 1)), {0.2f, 1.3f, 0.2f}), kCoral}},
       {0.0f, 0.6f, -2.5f}},
      {"a sign post tucked behind its coin",
       {{{Primitive::Cylinder, Shading::Smooth}, turned({0, -0.53f, 0}, {1, 0, 0, 0}, {0.12f, 0.45f, 0.12f}), dark},
        {{Primitive::Cylinder, Shading::Smooth}, turned({0, 0.0f, 0}, glm::angleAxis(1.5707963f, glm::vec3(1, 0, 0)), {0.46f, 0.06f, 0.46f}), white}},
       {0.0f, 1.0f, -1.5f}},
      {"a post through a disc",
       {{{Primitive::Cylinder, Shading::Smooth}, turned({0, 0.1f, 0}, glm::angleAxis(1.5707963f, glm::vec3(1, 0, 0)), {2.0f, 0.1f, 2.0f}), white},
        {{Primitive::Cylinder, Shading::Smooth}, turned({0.3f, 0.2f, 0}, glm::angleAxis(1.3f, glm::vec3(1, 0.3f, 0)), {0.4f, 0.9f, 0.4f}), dark}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraPass pass;
    pass.view = MakeViewMatrix(c.eye, LookRotation(-c.eye));
    pass.projection = MakePerspective(45.0f, 1.0f, 0.1f, 50.0f);
    pass.clear = kSky;
    pass.meshes = c.meshes;
    FramePacket rays;
    rays.passes.push_back(pass);
    const Image by_rays = Frame(rays);

    const TextureId icon = device_->RenderIcon(pass, kSize);
    ASSERT_NE(icon, kNoTexture);
    FramePacket meshes;
    CameraPass sky;
    sky.clear = kSky;
    meshes.passes.push_back(sky);
    UiQuad quad;
    quad.rect = {0, 0, kSize, kSize};
    quad.texture = icon;
    meshes.ui.emplace_back(quad);
    const Image by_meshes = Frame(meshes);
    device_->DestroyTexture(icon);

    // Away from edges (where the mesh picture is smooth over a pixel around) the colours agree.
    // Edge pixels differ as two ways of smoothing do, and the mesh lies inside the true outline by
    // up to half a pixel, so the areas inside the outline and of the dark pupil agree to that.
    auto distance = [](glm::vec3 a, glm::vec3 b) {
      const glm::vec3 d = glm::abs(a - b);
      return std::max({d.r, d.g, d.b});
    };
    int smooth = 0, differing = 0;
    int area_rays = 0, area_meshes = 0, dark_rays = 0, dark_meshes = 0, rim = 0;
    auto inside = [&](const Image& image, int x, int y) { return distance(image.At(x, y), kSky) > 0.2f; };
    for (int y = 1; y + 1 < kSize; ++y) {
      for (int x = 1; x + 1 < kSize; ++x) {
        area_rays += inside(by_rays, x, y);
        area_meshes += inside(by_meshes, x, y);
        rim += inside(by_meshes, x, y) && !(inside(by_meshes, x - 1, y) && inside(by_meshes, x + 1, y) &&
                                            inside(by_meshes, x, y - 1) && inside(by_meshes, x, y + 1));
        dark_rays += by_rays.At(x, y).g < 0.4f;
        dark_meshes += by_meshes.At(x, y).g < 0.4f;
        const glm::vec3 here = by_meshes.At(x, y);
        bool flat = distance(here, kSky) > 2.0f / 255.0f;
        for (int k = 0; k < 9 && flat; ++k) flat = distance(by_meshes.At(x + k % 3 - 1, y + k / 3 - 1), here) < 0.08f;
        if (!flat) continue;
        ++smooth;
        differing += distance(by_rays.At(x, y), here) > 12.0f / 255.0f;
      }
    }
    // Deep inside the outline (two pixels from any sky in the mesh picture) no pixel lets the sky
    // through, which a wrong coverage at the seam between two faces (a capsule's side and its
    // end) would.
    int inner = 0, see_through = 0;
    for (int y = 2; y + 2 < kSize; ++y) {
      for (int x = 2; x + 2 < kSize; ++x) {
        bool deep = true;
        for (int k = 0; k < 25 && deep; ++k) deep = distance(by_meshes.At(x + k % 5 - 2, y + k / 5 - 2), kSky) > 0.2f;
        if (!deep) continue;
        ++inner;
        see_through += distance(by_rays.At(x, y), kSky) < 0.75f * distance(by_meshes.At(x, y), kSky) - 0.02f;
      }
    }
    EXPECT_LE(see_through, inner / 100) << see_through << " of " << inner << " pixels let the sky through";
    // Half a pixel along the rim: the pupil's is a circle's, the outline's is counted (a thin
    // body has far more rim than a round one of its area).
    auto half_pixel_around = [](float rim_pixels) { return 0.5f * rim_pixels + 4.0f; };
    auto circle_rim = [](int area) { return 2.0f * std::sqrt(3.14159f * static_cast<float>(area)); };
    EXPECT_GT(smooth, kSize * kSize / 20) << "the sphere is in the picture";
    EXPECT_LE(differing, smooth / 100) << differing << " of " << smooth << " smooth pixels differ";
    EXPECT_NEAR(area_rays, area_meshes, half_pixel_around(std::max(static_cast<float>(rim), circle_rim(area_meshes))))
        << "inside the outline";
    EXPECT_NEAR(dark_rays, dark_meshes, half_pixel_around(circle_rim(dark_meshes))) << "the pupil";
  }
}

TEST_F(RenderDeviceTest, BadDrawDataIsLoggedAndSkipped) {
  engine::LogCapture log;
  FramePacket packet;
  packet.passes.push_back(FarmPass());
  CameraPass& pass = packet.passes.back();
  pass.meshes.push_back({{static_cast<Primitive>(42), Shading::Smooth}, glm::mat4(1.0f), kCoral});
  pass.outlines.push_back({5, 3, {1, 0, 1, 1}, 3.0f});  // no parts to point at
  UiQuad quad;
  quad.rect = {0, 0, 20, 20};
  quad.texture = 9999;
  quad.color = {0, 0, 1, 1};
  packet.ui.emplace_back(quad);
  const Image image = Frame(packet);
  EXPECT_TRUE(log.Contains("render: mesh draw with an unknown mesh id 42/0 skipped"));
  EXPECT_TRUE(log.Contains("render: outline refers past the end"));
  EXPECT_TRUE(log.Contains("render: UI quad uses unknown texture 9999"));
  EXPECT_TRUE(Near(image.At(10, 10), {0, 0, 1}, 0.01f)) << "the quad is still drawn, untextured";
  EXPECT_LT(HueDistance(image.At(Project(pass, {0, 0, 1})), glm::vec3(kGrass)), 15.0f) << "the lawn is still drawn";

  EXPECT_EQ(device_->CreateTexture(0, 4, nullptr), kNoTexture);
  EXPECT_EQ(device_->RenderIcon(pass, 0), kNoTexture);
  device_->DestroyTexture(12345);
  EXPECT_TRUE(log.Contains("render: cannot make a 0x4 texture"));
  EXPECT_FALSE(log.Contains("GL reported error")) << "bad data must be caught before it reaches GL";
  EXPECT_TRUE(log.Contains("render: DestroyTexture of unknown texture 12345 ignored"));
}

}  // namespace
