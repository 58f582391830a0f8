/*
 * Brings each canvas's layout up to date, then lets its active widgets append their own items,
 * skipping those whose rect does not overlap their clip rect.
 */
#include "engine/ui/ui_packet.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"

namespace engine {

void BuildUiPacket(Scene& scene, render::FramePacket& packet) {
  UiSystem* system = UiSystem::Of(scene);
  if (!system || !system->isActiveAndEnabled()) return;
  for (Canvas* canvas : system->canvases()) {
    canvas->EnsureLayout();
    for (Widget* w : canvas->widgets())
      if (w->isActiveAndEnabled() && w->rect().Overlaps(w->clip())) w->AppendItems(packet.ui);
  }
}

}  // namespace engine
