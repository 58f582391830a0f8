#pragma once
// The scene layers the game uses. Cameras cull by them and ray casts filter by them (as masks:
// 1u << layer).
namespace game {

inline constexpr int kDefaultLayer = 0;
// The farm's grass: pointer rays find where on the farm a drag is.
inline constexpr int kGroundLayer = 8;
// Animals stand on a layer of their own: the farm behaviour stops bodies on it pushing each other,
// so animals sharing the ground's layer would sink through the grass.
inline constexpr int kAnimalLayer = 9;

inline constexpr unsigned LayerMask(int layer) { return 1u << layer; }

}  // namespace game
