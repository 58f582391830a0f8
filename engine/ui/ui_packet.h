#pragma once

// Turns the scene's canvases into the renderer's UI list. Headless: only fills data.

#include "engine/core/scene.h"
#include "engine/frame/frame_packet.h"

namespace engine {

// Appends every active widget of every active canvas in `scene` to `packet.ui`, in hierarchy order
// (parents before children, siblings in order), so later items draw on top. Text items point at
// strings owned by the widgets: keep the scene unchanged until the packet has been drawn. Does not
// clear the packet; the caller resets it once per frame.
void BuildUiPacket(Scene& scene, render::FramePacket& packet);

}  // namespace engine
