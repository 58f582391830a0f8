#pragma once

// Turns a scene into the renderer's frame packet. Headless: it only reads the scene and fills data,
// so tests check what would be drawn without a GPU.
//
// One CameraPass per active camera of the scene, in ascending camera depth: its matrices, viewport,
// clear colour and the scene's first active DirectionalLight; then, for the layers in the camera's
// culling mask, every active MeshRenderer piece, every active Outline (the meshes of its object and
// its children), BlobShadow discs, live particles of active ParticleEffects and SpriteRenderers as
// billboards, and WorldText labels. After the passes come the scene's canvases (BuildUiPacket).

#include "engine/core/mesh_renderer.h"
#include "engine/core/scene.h"
#include "engine/frame/frame_packet.h"

namespace engine::render {

// Resets `packet` and fills it from `scene` for the current Screen size. Keep one packet alive and
// pass it every frame: the lists keep their capacity, so a steady scene allocates nothing here.
// Texts in the packet point into the scene's components: draw before the scene changes.
void BuildScenePacket(Scene& scene, FramePacket& packet);

// The packet's colour for a piece: its material slot's colour, or slot 0's when the slot does not
// exist (a model with fewer materials than its pieces ask for).
glm::vec4 PieceColor(const MeshRenderer& renderer, int slot);

}  // namespace engine::render
