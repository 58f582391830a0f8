/*
 * Builds the UI draw list from a scene and checks its order, its contents and its pixel sizes.
 * BuildUiPacket fills packet.ui with quads and texts from back to front: canvases by sort order,
 * and within a canvas each parent before its children. Tests that check order give each panel its
 * own red value and read it back. Text items point into the widgets' strings, so a packet must be
 * used while those widgets exist and before their text changes.
 */
#include "engine/ui/ui_packet.h"

#include <gtest/gtest.h>

#include "engine/frame/rich_text.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_support.h"

namespace {

using engine::render::FramePacket;
using engine::render::UiQuad;
using engine::render::UiText;

class UiPacketTest : public ui_testing::UiTest {
 protected:
  engine::Image* Panel(engine::Transform* parent, float x, engine::Color color) {
    auto* image = Box(parent, {x, 500}, {100, 100})->gameObject()->AddComponent<engine::Image>();
    image->color = color;
    return image;
  }
  // Starts from an empty packet each time, so two calls can be compared without leftovers from the
  // first.
  FramePacket Build() {
    FramePacket packet;
    engine::BuildUiPacket(scene(), packet);
    return packet;
  }
  // std::get throws if the item is a text, so a wrong item kind fails the test instead of giving a
  // false colour.
  static float Red(const engine::render::UiItem& item) { return std::get<UiQuad>(item).color.r; }
};

TEST_F(UiPacketTest, ParentsBeforeChildrenSiblingsInOrder) {
  engine::Image* a = Panel(root(), 100, {0.1f, 0, 0});
  Panel(&a->transform(), 10, {0.2f, 0, 0});
  Panel(root(), 300, {0.3f, 0, 0});
  // Added after the 0.3 panel but expected before it: the order follows the tree, depth first, and
  // not the time of creation.
  Panel(&a->transform(), 20, {0.25f, 0, 0});
  FramePacket p = Build();
  ASSERT_EQ(p.ui.size(), 4u);
  EXPECT_FLOAT_EQ(Red(p.ui[0]), 0.1f);
  EXPECT_FLOAT_EQ(Red(p.ui[1]), 0.2f);
  EXPECT_FLOAT_EQ(Red(p.ui[2]), 0.25f);
  EXPECT_FLOAT_EQ(Red(p.ui[3]), 0.3f);
}

TEST_F(UiPacketTest, InactiveObjectsAndCanvasesAreLeftOut) {
  engine::Image* a = Panel(root(), 100, {0.1f, 0, 0});
  Panel(&a->transform(), 10, {0.2f, 0, 0});
  Panel(root(), 300, {0.3f, 0, 0});
  // Hiding the parent also drops its child, which is itself still active, so one of three panels
  // remains.
  a->gameObject()->SetActive(false);
  FramePacket p = Build();
  ASSERT_EQ(p.ui.size(), 1u);
  EXPECT_FLOAT_EQ(Red(p.ui[0]), 0.3f);
  canvas().gameObject()->SetActive(false);
  EXPECT_TRUE(Build().ui.empty());
}

TEST_F(UiPacketTest, RectsAndSizesAreInScreenPixels) {
  engine::Screen::SetSize(540, 960);
  engine::Image* image = Panel(root(), 200, engine::Color::White());
  image->cornerRadius = 20;
  auto* text = image->gameObject()->AddComponent<engine::Text>();
  text->text = "hi";
  text->size = 60;
  FramePacket p = Build();
  // One object gives two items here, the quad first so that the text is drawn on top of it.
  ASSERT_EQ(p.ui.size(), 2u);
  const auto& quad = std::get<UiQuad>(p.ui[0]);
  // On the reference screen the panel covers 150..250 by 450..550. At half scale that is a corner
  // at 75, 225 and a size of 50; the corner radius and text size halve too.
  EXPECT_EQ(quad.rect, glm::vec4(75, 225, 50, 50));
  EXPECT_FLOAT_EQ(quad.cornerRadius, 10.0f);
  EXPECT_FLOAT_EQ(std::get<UiText>(p.ui[1]).size, 30.0f);
}

TEST_F(UiPacketTest, ColourTagsReachTheRendererIntact) {
  auto* text = Box(root(), {540, 200}, {800, 100})->gameObject()->AddComponent<engine::Text>();
  text->text = "Egg is <color=#FFAA00>Rare</color>!";
  text->color = engine::Color(0.2f, 0.3f, 0.4f);
  text->hAlign = engine::render::HAlign::Center;
  text->wrap = true;
  FramePacket p = Build();
  ASSERT_EQ(p.ui.size(), 1u);
  const auto& item = std::get<UiText>(p.ui[0]);
  EXPECT_EQ(item.text, text->text);
  EXPECT_EQ(item.text.data(), text->text.data());  // a view into the widget's own string
  EXPECT_EQ(item.hAlign, engine::render::HAlign::Center);
  EXPECT_TRUE(item.wrap);
  auto spans = engine::render::ParseRichText(item.text, item.color);
  // The spans are the text before the tag, the tagged word and the text after it. AA is 170,
  // giving green 170 / 255, and the last span returns to the item's own colour.
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[1].text, "Rare");
  EXPECT_NEAR(spans[1].color.g, 170.0f / 255.0f, 1e-3f);
  EXPECT_EQ(spans[2].color, glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
}

TEST_F(UiPacketTest, HigherSortOrderCanvasDrawsLast) {
  engine::GameObject* top = scene().CreateObject("Top");
  top->AddComponent<engine::Canvas>()->SetSortOrder(1);
  // The panel on the higher canvas is added first, so only the sort order can put it last.
  Panel(&top->transform(), 100, {0.9f, 0, 0});
  Panel(root(), 100, {0.1f, 0, 0});
  FramePacket p = Build();
  ASSERT_EQ(p.ui.size(), 2u);
  EXPECT_FLOAT_EQ(Red(p.ui[0]), 0.1f);
  EXPECT_FLOAT_EQ(Red(p.ui[1]), 0.9f);
}

TEST_F(UiPacketTest, DisabledButtonLooksDifferent) {
  engine::Image* image = Panel(root(), 100, engine::Color::White());
  auto* button = image->gameObject()->AddComponent<engine::Button>();
  // The colour is copied because the temporary packet is gone once this statement ends.
  const glm::vec4 normal = std::get<UiQuad>(Build().ui[0]).color;
  button->SetInteractable(false);
  EXPECT_NE(std::get<UiQuad>(Build().ui[0]).color, normal);
}

TEST_F(UiPacketTest, SliderFillsItsShareOfTheBar) {
  auto* slider = Box(root(), {540, 500}, {400, 40})->gameObject()->AddComponent<engine::Slider>();
  slider->SetRange(10, 20);
  slider->SetValue(12.5f);
  FramePacket p = Build();
  ASSERT_EQ(p.ui.size(), 2u);
  // The value lies (12.5 - 10) / (20 - 10) = 0.25 along the range, and a quarter of the 400-wide
  // bar is 100. Item 0 is the bar itself, which stays when the fill is empty.
  EXPECT_FLOAT_EQ(std::get<UiQuad>(p.ui[1]).rect.z, 100.0f);
  slider->SetValue(5);  // clamped to empty: no fill quad
  EXPECT_EQ(Build().ui.size(), 1u);
}

TEST_F(UiPacketTest, SteadyRebuildReusesThePacket) {
  for (int i = 0; i < 20; ++i) Panel(root(), 50.0f * static_cast<float>(i), engine::Color::White());
  FramePacket packet;
  engine::BuildUiPacket(scene(), packet);
  const auto* data = packet.ui.data();
  const auto version = engine::RectTransform::LayoutVersion();
  for (int frame = 0; frame < 5; ++frame) {
    Frames(1);
    // Reset must empty the list but keep its storage. The unchanged data pointer below shows that
    // refilling it with the same 20 items allocated no new buffer.
    packet.Reset();
    engine::BuildUiPacket(scene(), packet);
  }
  EXPECT_EQ(packet.ui.size(), 20u);
  EXPECT_EQ(packet.ui.data(), data);
  EXPECT_EQ(engine::RectTransform::LayoutVersion(), version);  // nothing was laid out again
}

}  // namespace
