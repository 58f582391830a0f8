#pragma once
// The game's scenes in build order: the boot scene (index 0) and "Main".
namespace game {

inline constexpr const char* kBootScene = "Boot";
inline constexpr const char* kMainScene = "Main";

// Registers every scene builder with engine::SceneManager. Safe to call again (tests do).
void RegisterScenes();

}  // namespace game
