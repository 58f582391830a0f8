#pragma once
// The pictures of species and parts, drawn from their models at start-up and registered in
// engine::IconRegistry under their icon ids (AnimalData::AnimalSprite, PartTemplate::PartSprite).
//
// Each model is built as a throwaway copy in a scratch scene of its own (a species assembled with
// its head, legs and colour; a part on its own), framed from the front at three quarters under a
// soft light, and rendered into a texture with a transparent background. Without a render device
// (headless runs) the same ids are registered with kNoTexture, so game code sees the same icons.
#include <memory>
#include <string>

#include "engine/frame/frame_packet.h"

namespace engine {
class Scene;
namespace render {
class RenderDevice;
}
}  // namespace engine

namespace game {
class Catalogue;
class PartTemplate;
struct AnimalData;
}  // namespace game

namespace app {

inline constexpr int kIconSize = 128;

struct IconBakeResult {
  int registered = 0;  // ids registered, pictures or not
  int rendered = 0;    // of those, ids that got pixels
};

class IconBaker {
 public:
  // `device` may be null: ids are then registered without pixels.
  explicit IconBaker(engine::render::RenderDevice* device, int size = kIconSize);
  ~IconBaker();
  IconBaker(const IconBaker&) = delete;
  IconBaker& operator=(const IconBaker&) = delete;

  // Every species of `catalogue`, then every part template its species use (a template shared by
  // several species, or a right leg whose picture is its left one's, is drawn once).
  IconBakeResult BakeCatalogue(const game::Catalogue& catalogue);

  // One picture each; kNoTexture without a device or when the model draws nothing (logged).
  engine::render::TextureId RenderSpecies(const game::AnimalData& species);
  engine::render::TextureId RenderPart(const game::PartTemplate& part);

  // Points the pass's camera at everything in pass.meshes: from the front and a little to the
  // side and above, the model's projected bounds centred in a square picture with a small margin.
  // Sets the view, the projection and the lights; false when there is nothing to frame.
  static bool FramePass(engine::render::CameraPass& pass);

 private:
  // Draws what `build` puts in the scratch scene, then removes it again.
  template <class Build>
  engine::render::TextureId RenderModel(const std::string& what, Build&& build);

  engine::render::RenderDevice* device_;
  int size_;
  std::unique_ptr<engine::Scene> scratch_;
  engine::render::FramePacket packet_;
};

}  // namespace app
