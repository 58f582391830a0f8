/*
 * Keeps a single map from icon id to texture, which the static methods all reach through Icons().
 */
#include "engine/ui/icon_registry.h"

#include <map>

#include "engine/log/log.h"

namespace engine {
namespace {

// Transparent comparison, so lookups by string_view build no temporary strings.
std::map<std::string, render::TextureId, std::less<>>& Icons() {
  // Constructed on first use, so it is ready even for a call made during static initialisation.
  static std::map<std::string, render::TextureId, std::less<>> icons;
  return icons;
}

}  // namespace

void IconRegistry::Register(std::string_view id, render::TextureId texture) {
  if (id.empty()) {
    LogWarning("ui", "an icon without an id was not registered");
    return;
  }
  auto& icons = Icons();
  // A std::string key is built only for a new id; replacing a texture reuses the existing entry.
  if (auto it = icons.find(id); it != icons.end()) {
    it->second = texture;
  } else {
    icons.emplace(std::string(id), texture);
  }
}

render::TextureId IconRegistry::Find(std::string_view id) {
  const auto& icons = Icons();
  auto it = icons.find(id);
  // An id registered with kNoTexture looks the same here as an unknown one; Contains tells them
  // apart.
  return it != icons.end() ? it->second : render::kNoTexture;
}

bool IconRegistry::Contains(std::string_view id) { return Icons().find(id) != Icons().end(); }

std::vector<std::string> IconRegistry::Ids() {
  std::vector<std::string> ids;
  ids.reserve(Icons().size());
  // The map iterates in key order, which is what sorts the result.
  for (const auto& [id, texture] : Icons()) ids.push_back(id);
  return ids;
}

void IconRegistry::Clear() { Icons().clear(); }

}  // namespace engine
