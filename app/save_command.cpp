/*
 * Opens the save and runs the one-shot commands on it. RunSaveCommand works in a fixed order: take
 * the lock, check an import file, turn on the log, open the store, do one command, checkpoint,
 * close the store, turn off the log. The lock is held until the function returns, so it covers all
 * the work on the store.
 */
#include "app/save_command.h"

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "engine/log/log.h"
#include "engine/store/save_lock.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/farm/animal_save_system.h"

namespace app {
namespace {

// "2024-05-01T12:00:00Z  level  level=3 money=120": the parameters as key=value, texts bare.
std::string OutboxLine(const engine::OutboxRow& row) {
  std::string line = row.at + "  " + row.name;
  // With these arguments bad JSON gives a discarded value instead of an exception; that is no
  // object, so the text is shown as stored.
  const nlohmann::json params = nlohmann::json::parse(row.params, nullptr, false);
  if (params.is_object()) {
    for (const auto& [key, value] : params.items()) {
      line += "  " + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
    }
  } else if (!row.params.empty()) {
    line += "  " + row.params;  // not an object: shown as stored
  }
  // Applied to the finished line, so the name and parameters shown as stored go through it too.
  return engine::EscapeInvalidUtf8(line);
}

}  // namespace

std::filesystem::path BackupDir(const std::filesystem::path& dataDir) { return dataDir / "backups"; }

std::unique_ptr<engine::Store> OpenSave(const std::filesystem::path& dataDir) {
  // Without the animals a salvaged save is not the player's farm; a backup that has it is better.
  return engine::Store::Open(dataDir / "save.db", [] { return engine::WallClock::NowUtc(); },
                             engine::Store::Recovery{BackupDir(dataDir), game::AnimalSaveSystem::kAnimalsKey});
}

int RunSaveCommand(const Options& o) {
  // Declared outside the store's block so that it outlives the store on every path.
  std::unique_ptr<engine::SaveLock> lock;
  std::string error;
  if (engine::SaveLock::Acquire(o.dataDir / "save.lock", lock, error) != engine::SaveLock::Result::kHeld) {
    // The prefix hangs on the words "in use" in SaveLock's message; rewording that message would
    // drop it.
    std::cerr << "patchlings: " << (error.find("in use") != std::string::npos ? "the save in " : "") << error << "\n";
    return kExitFailure;
  }
  // Checked before the log and the save are touched: a bad file changes nothing.
  if (o.importFile) {
    const std::string problem = engine::Store::CheckSaveFile(*o.importFile);
    if (!problem.empty()) {
      std::cerr << "patchlings: --import: " << problem << "; the save is unchanged\n";
      return kExitUsage;
    }
  }
  engine::SetLogFile(o.dataDir / "game.log");
  int status = kExitOk;
  {
    // The block ends the store's life before the log file is switched off below, so whatever
    // closing it logs still reaches game.log.
    std::unique_ptr<engine::Store> store = OpenSave(o.dataDir);
    if (const auto& problem = store->SaveProblem()) {
      std::cerr << "patchlings: " << *problem << " (" << (o.dataDir / "save.db").string() << ")\n";
      status = kExitFailure;
    } else if (o.exportFile) {
      if (!store->BackupTo(*o.exportFile, error)) {
        std::cerr << "patchlings: --export: " << error << "\n";
        status = kExitFailure;
      }
    } else if (o.importFile) {
      // The current save goes into the backups before it is replaced; an empty path means that
      // failed, and the import stops there.
      const std::filesystem::path kept = store->RollBackup(BackupDir(o.dataDir));
      if (kept.empty()) {
        std::cerr << "patchlings: --import: the current save cannot be backed up first; nothing imported\n";
        status = kExitFailure;
      } else if (!store->ReplaceWith(*o.importFile, error)) {
        std::cerr << "patchlings: --import: " << error << "; the save is unchanged\n";
        status = kExitFailure;
      } else {
        // Logs the last two parts of the path, the backup folder and the file name in it.
        engine::LogInfo("store", "imported " + o.importFile->string() + ", the previous save is " +
                                     kept.parent_path().filename().string() + "/" + kept.filename().string());
      }
    } else if (o.analytics) {
      for (const engine::OutboxRow& row : store->ReadOutbox()) std::cout << OutboxLine(row) << "\n";
      // Output may sit in a buffer until now; without the flush a full disk or closed pipe could
      // go unnoticed by the test below.
      std::cout.flush();
      if (!std::cout) {
        engine::LogError("app", "cannot write the analytics to stdout");
        status = kExitFailure;
      }
    }
    // Reached from every branch, failed commands included.
    store->Checkpoint();
  }
  engine::SetLogFile({});
  return status;
}

}  // namespace app
