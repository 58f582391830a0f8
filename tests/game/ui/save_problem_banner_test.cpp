// The player is told on screen when progress stops being saved, and the notice goes once saving
// works again: on the real Main scene over a real save file whose folder is taken away.
#include "game/ui/save_problem_banner.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/scenes/scene_list.h"

namespace {

class SaveProblemBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "banner_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "data" / "save.db";
    store_ = engine::Store::Open(file_);
    engine::SetActivePrefs(store_.get());
    engine::ResetTime();
    engine::Screen::SetSize(540, 960);
    game::RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::Load(game::kMainScene));
    engine::SceneManager::Frame(1.0f / 60.0f);
  }
  void TearDown() override {
    engine::SceneManager::Unload();
    engine::SetActivePrefs(nullptr);
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, file_;
  std::unique_ptr<engine::Store> store_;
};

TEST_F(SaveProblemBannerTest, ShowsWhileSavingFailsAndGoesWhenItWorksAgain) {
  engine::Scene& scene = *engine::SceneManager::Active();
  auto* banner = scene.FindComponent<game::SaveProblemBanner>();
  ASSERT_NE(banner, nullptr);
  engine::GameObject* strip = scene.FindObject("SaveProblemStrip");
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->activeInHierarchy()) << "nothing to tell while saving works";

  // The folder goes and something stands in its way: the store notices within its next writes.
  std::filesystem::remove_all(file_.parent_path());
  std::ofstream(file_.parent_path()) << "in the way";
  for (int i = 0; i < 200; ++i) store_->SetInt("Money", i);
  store_->Checkpoint();
  ASSERT_TRUE(store_->SaveProblem());
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_TRUE(strip->activeInHierarchy());
  auto* text = scene.FindObject("SaveProblemText")->GetComponent<engine::Text>();
  EXPECT_EQ(text->text, *store_->SaveProblem());
  EXPECT_EQ(text->text.rfind("Progress can't be saved", 0), 0u) << text->text;

  std::filesystem::remove(file_.parent_path());
  store_->SetInt("Money", 500);
  store_->Checkpoint();
  ASSERT_FALSE(store_->SaveProblem());
  engine::SceneManager::Frame(1.0f / 60.0f);
  EXPECT_FALSE(strip->activeInHierarchy()) << "saving works again";
}

}  // namespace
