#include "game/ui/rarity_mark.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {
namespace {

using engine::Vector2;

// Outlines in a unit square, (0, 0) top-left.
std::vector<Vector2> Diamond() { return {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}}; }

std::vector<Vector2> Star() {
  std::vector<Vector2> points;
  constexpr float kPi = 3.14159265f;
  for (int i = 0; i < 10; ++i) {
    const float radius = i % 2 == 0 ? 0.5f : 0.21f;
    const float angle = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
    // A five-pointed star's points reach 0.5 up but only about 0.4 down: nudge it to the middle.
    points.push_back({0.5f + radius * std::cos(angle), 0.55f + radius * std::sin(angle)});
  }
  return points;
}

// Fills the polygon with one image per horizontal run of each of `rows` rows: the toolkit has no
// rotated or textured shapes of its own, and at the few dozen pixels a mark takes the steps do not
// show.
void Rasterise(engine::Scene& scene, engine::Transform* parent, const std::vector<Vector2>& polygon, int rows,
               float size, std::vector<engine::Ref<engine::Image>>& out) {
  const float rowHeight = 1.0f / static_cast<float>(rows);
  std::vector<float> crossings;
  for (int row = 0; row < rows; ++row) {
    const float y = (static_cast<float>(row) + 0.5f) * rowHeight;
    crossings.clear();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      const Vector2 a = polygon[i];
      const Vector2 b = polygon[(i + 1) % polygon.size()];
      if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) crossings.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      auto* rt = scene.CreateObject("Run", parent)->AddComponent<engine::RectTransform>();
      rt->SetAnchor({0.0f, 0.0f});
      rt->SetPivot({0.0f, 0.0f});
      // A hair taller than the row, so neighbouring runs never leave a seam between them.
      rt->SetSize({(crossings[i + 1] - crossings[i]) * size, rowHeight * size + 1.0f});
      rt->SetOffset({crossings[i] * size, static_cast<float>(row) * rowHeight * size});
      auto* image = rt->gameObject()->AddComponent<engine::Image>();
      image->raycastTarget = false;
      out.emplace_back(image);
    }
  }
}

}  // namespace

void RarityMark::Show(int rarity, const engine::Color& colour) {
  _shown = rarity >= 0 && rarity < kRareTypeCount ? rarity : -1;
  for (int i = 0; i < kRareTypeCount; ++i) {
    if (engine::GameObject* shape = Shapes[static_cast<std::size_t>(i)].get()) shape->SetActive(i == _shown);
    if (i != _shown) continue;
    for (const auto& piece : Pieces[static_cast<std::size_t>(i)])
      if (piece) piece->color = colour;
  }
}

RarityMark* BuildRarityMark(engine::Scene& scene, engine::Transform* parent, float size, engine::Vector2 offset) {
  auto* rt = scene.CreateObject("RarityMark", parent)->AddComponent<engine::RectTransform>();
  rt->SetAnchor({0.0f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSize({size, size});
  rt->SetOffset(offset);
  auto* mark = rt->gameObject()->AddComponent<RarityMark>();

  static const char* const kNames[kRareTypeCount] = {"Circle", "Diamond", "Star"};
  for (int i = 0; i < kRareTypeCount; ++i) {
    auto* shape = scene.CreateObject(kNames[i], &rt->transform())->AddComponent<engine::RectTransform>();
    shape->Stretch();
    auto& pieces = mark->Pieces[static_cast<std::size_t>(i)];
    if (i == 0) {
      // The circle is one rounded image, smaller than the square it sits in, so it never reads as the diamond.
      auto* dot = scene.CreateObject("Run", &shape->transform())->AddComponent<engine::RectTransform>();
      dot->SetSize({size * 0.7f, size * 0.7f});
      auto* image = dot->gameObject()->AddComponent<engine::Image>();
      image->cornerRadius = size * 0.35f;
      image->raycastTarget = false;
      pieces.emplace_back(image);
    } else {
      Rasterise(scene, &shape->transform(), i == 1 ? Diamond() : Star(), i == 1 ? 12 : 16, size, pieces);
    }
    mark->Shapes[static_cast<std::size_t>(i)] = shape->gameObject();
    shape->gameObject()->SetActive(false);
  }
  return mark;
}

}  // namespace game
