#pragma once
// The few steps every screen built in code takes: a rect placed in its parent, a rounded plate, a
// label. The HUD, the upgrade window and the book build with them, so a change of look (a label's
// alignment, how a plate takes the pointer) is made once.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game::ui_build {

// The look the HUD, the upgrade window and the book share: plum sheets, faint rows and discs on
// them, cream labels, gold for what is selected or new, green to go ahead, red for what is missing.
// Screens bring `using namespace ui_build::look;` and keep their own shades beside these.
namespace look {
inline constexpr engine::Color kSheet = engine::Color(0.17f, 0.13f, 0.26f, 1.0f);
inline constexpr engine::Color kRow = engine::Color(1.0f, 1.0f, 1.0f, 0.09f);
inline constexpr engine::Color kDisc = engine::Color(1.0f, 1.0f, 1.0f, 0.16f);
inline constexpr engine::Color kCream = engine::Color::FromHex(0xFFF6E8);
inline constexpr engine::Color kGold = engine::Color::FromHex(0xFFD34D);
inline constexpr engine::Color kGreen = engine::Color::FromHex(0x5CC26A);
inline constexpr engine::Color kRed = engine::Color::FromHex(0xF2474B);
}  // namespace look

// A rect anchored at `anchor` of its parent with its `pivot` there, `offset` away.
inline engine::RectTransform* Rect(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                                   engine::Vector2 anchor, engine::Vector2 pivot, engine::Vector2 size,
                                   engine::Vector2 offset) {
  auto* rt = scene.CreateObject(name, parent)->AddComponent<engine::RectTransform>();
  rt->SetAnchor(anchor);
  rt->SetPivot(pivot);
  rt->SetSize(size);
  rt->SetOffset(offset);
  return rt;
}

// A rect placed by its top-left corner inside its parent.
inline engine::RectTransform* At(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                                 engine::Vector2 topLeft, engine::Vector2 size) {
  return Rect(scene, name, parent, {0.0f, 0.0f}, {0.0f, 0.0f}, size, topLeft);
}

// A solid rounded plate; `takesPointer` decides whether a press on it stops at the interface.
inline engine::Image* Plate(engine::RectTransform* rt, const engine::Color& colour, float radius, bool takesPointer) {
  auto* image = rt->gameObject()->AddComponent<engine::Image>();
  image->color = colour;
  image->cornerRadius = radius;
  image->raycastTarget = takesPointer;
  return image;
}

// A text filling its rect, centred vertically.
inline engine::Text* Label(engine::RectTransform* rt, std::string text, float size, const engine::Color& colour,
                           engine::render::HAlign align = engine::render::HAlign::Center) {
  auto* label = rt->gameObject()->AddComponent<engine::Text>();
  label->text = std::move(text);
  label->size = size;
  label->color = colour;
  label->hAlign = align;
  label->vAlign = engine::render::VAlign::Middle;
  return label;
}

}  // namespace game::ui_build
