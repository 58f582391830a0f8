#pragma once
// The pictures of species and parts, drawn from their models and registered in
// engine::IconRegistry under their icon ids (AnimalData::AnimalSprite, PartTemplate::PartSprite):
// all at once (BakeCatalogue), or registered at once and drawn later (QueueCatalogue), as the game
// does so that its first frame need not wait for them.
//
// Each model is built as a throwaway copy in a scratch scene of its own (a species assembled with
// its head, legs and colour; a part on its own), framed from the front at three quarters under a
// soft light, and rendered into a texture with a transparent background. Without a render device
// (headless runs) the same ids are registered with kNoTexture, so game code sees the same icons.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/frame_packet.h"

namespace engine {
class Prefab;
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
  // several species, or a right leg whose picture is its left one's, is drawn once), all drawn now.
  IconBakeResult BakeCatalogue(const game::Catalogue& catalogue);

  // The same ids registered at once, each with a blank (transparent) picture of its own, and their
  // drawing queued: the first screen needs none of them, and drawing them all costs more than the
  // rest of a start. BakeQueued and BakeShown then draw them into those very textures, so widgets
  // that took an id early show the picture once it is drawn. Headless: like BakeCatalogue.
  // Bodies are drawn as bare models whatever decorators the catalogue has by then (see
  // Catalogue::PlainBodies).
  IconBakeResult QueueCatalogue(const game::Catalogue& catalogue);
  // One more picture queued the same way: `prefab` on its own, under `id` (the egg panel's picture
  // of each rarity's egg). `what` names it in log lines. Headless: registered without pixels.
  void QueuePicture(const std::string& id, const engine::Prefab& prefab, const std::string& what);
  // Draws up to `count` queued pictures, in catalogue order, the extra pictures last.
  void BakeQueued(int count);
  // Draws at once every queued picture a UI quad of `packet` shows, so none is ever seen blank.
  // Looks at the packet only while something is queued.
  void BakeShown(const engine::render::FramePacket& packet);
  bool HasQueued() const { return !queue_.empty(); }
  // Pictures registered, and drawn so far (with pixels), and the time spent drawing them.
  const IconBakeResult& Result() const { return result_; }
  double BakeMs() const { return bakeMs_; }

  // One picture each; kNoTexture without a device or when the model draws nothing (logged). With
  // `into`, drawn into that texture (see RenderDevice::RenderIcon).
  engine::render::TextureId RenderSpecies(const game::AnimalData& species,
                                          engine::render::TextureId into = engine::render::kNoTexture);
  engine::render::TextureId RenderPart(const game::PartTemplate& part,
                                       engine::render::TextureId into = engine::render::kNoTexture);
  engine::render::TextureId RenderPrefab(const engine::Prefab& prefab, const std::string& what,
                                         engine::render::TextureId into = engine::render::kNoTexture);

  // Points the pass's camera at everything in pass.meshes: from the front and a little to the
  // side and above, the model's projected bounds centred in a square picture with a small margin.
  // Sets the view, the projection and the lights; false when there is nothing to frame.
  static bool FramePass(engine::render::CameraPass& pass);

 private:
  struct Queued {
    engine::render::TextureId texture;
    const game::AnimalData* species;  // or
    const engine::Prefab* prefab;
    std::string what;  // the prefab's name in log lines
  };

  // Draws what `build` puts in the scratch scene, then removes it again.
  template <class Build>
  engine::render::TextureId RenderModel(const std::string& what, engine::render::TextureId into, Build&& build);
  // Calls `visit(id, what, species, part)` for every picture of `catalogue`, each id once.
  template <class Visit>
  static void ForEachPicture(const game::Catalogue& catalogue, Visit&& visit);
  void Bake(const Queued& entry);
  // Registers `id` with a blank texture of its own and queues what to draw in it; false headless
  // (registered without a texture, nothing queued).
  bool Enqueue(const std::string& id, Queued entry);

  engine::render::RenderDevice* device_;
  int size_;
  const game::Catalogue* catalogue_ = nullptr;
  std::unique_ptr<engine::Scene> scratch_;
  engine::render::FramePacket packet_;
  std::vector<Queued> queue_;           // drawn from the back
  std::vector<std::uint8_t> queuedIds_;  // texture id -> 1 while its picture is queued
  IconBakeResult result_;
  double bakeMs_ = 0.0;
};

}  // namespace app
