#pragma once
// The save as the command line sees it: how the game opens it (with the backups that can replace a
// damaged one), and the one-shot commands that work on it without playing: --export, --import and
// --analytics.
#include <filesystem>
#include <memory>

#include "app/options.h"

namespace engine {
class Store;
}

namespace app {

// Rolling backups live here, the last three of them.
std::filesystem::path BackupDir(const std::filesystem::path& dataDir);
inline constexpr float kBackupEverySeconds = 600.0f;
// How often writes the disk refused are tried again while nothing else writes.
inline constexpr float kRetryUnsavedSeconds = 5.0f;

// Opens <dataDir>/save.db. A damaged save that yields no readable farm is replaced by the newest
// good backup.
std::unique_ptr<engine::Store> OpenSave(const std::filesystem::path& dataDir);

// Runs --export, --import or --analytics and returns the exit status: 0 done, 1 the save cannot be
// used or the output cannot be written, 2 a file given to --import that is not a good save.
int RunSaveCommand(const Options& options);

}  // namespace app
