#include "engine/ui/ui_packet.h"

namespace engine {

void BuildUiPacket(Scene& scene, render::FramePacket& packet) {
  (void)scene;
  (void)packet;
}

}  // namespace engine
