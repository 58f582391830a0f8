#pragma once
// The scene layers the game uses. Cameras cull by them and ray casts filter by them (as masks:
// 1u << layer).
namespace game {

inline constexpr int kDefaultLayer = 0;
// The farm's grass: pointer rays find where on the farm a drag is.
inline constexpr int kGroundLayer = 8;

inline constexpr unsigned LayerMask(int layer) { return 1u << layer; }

}  // namespace game
