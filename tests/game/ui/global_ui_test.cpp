/*
 * Exercises the HUD through the commands the game gives it and reads the results back from its
 * widgets. It covers time and number formatting, the egg and hatching panels, the animal part
 * lines and the info panel. The shared fixture supplies a built HUD, its widgets and helpers that
 * make animal records, and most commands take effect without running a frame. The part-line tests
 * share helpers that tell a highlighted name from a plain one, and the last test checks that the
 * per-frame commands do not allocate.
 */
#include "game/ui/global_ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/icon_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/core/game_properties.h"
#include "game/ui/animal_info_panel.h"
#include "game/ui/new_animal_panel.h"
#include "game/ui/part_panel.h"
#include "game/ui/rarity_mark.h"
#include "tests/game/ui/hud_fixture.h"
#include "tests/support/allocation_counter.h"

namespace game {
namespace {

using testing_support::HudTest;

// An empty reference counts as not shown. The hierarchy check also catches a panel that is active
// itself but sits in a hidden container.
bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

TEST(FloatToStringTime, MinutesAndSecondsTruncatedAndPaddedToTwoDigits) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Minutes and seconds are truncated separately, so -61 gives -1 and -1 and both carry a sign.
  // For 1e12 the minutes stop at the largest int, and 07 is 2147483647 modulo 60; the negative end
  // gives -08 in the same way.
  struct Case {
    float time;
    const char* text;
  } cases[] = {{0.0f, "00:00"},      {59.9f, "00:59"},   {61.0f, "01:01"},         {3599.99f, "59:59"},
               {6000.0f, "100:00"},  {-0.02f, "00:00"},  {-5.0f, "00:-05"},        {-61.0f, "-01:-01"},
               {nan, "00:00"},       {1e12f, "2147483647:07"}, {-1e12f, "-2147483648:-08"}};
  for (const auto& c : cases) EXPECT_EQ(GlobalUI::FloatToStringTime(c.time), c.text) << c.time;
}

TEST(SaturatingTruncate, NeverLeavesTheIntRange) {
  const float inf = std::numeric_limits<float>::infinity();
  // Converting NaN or an out-of-range float to int is undefined in C++, so these inputs need
  // results of their own. 2147483648 is 2^31, the first value too large, while -2^31 still fits
  // exactly.
  struct Case {
    float value;
    int result;
  } cases[] = {{10.9f, 10},
               {-0.5f, 0},
               {-10.9f, -10},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {2147483520.0f, 2147483520},  // the largest float below 2^31
               {2147483648.0f, std::numeric_limits<int>::max()},
               {inf, std::numeric_limits<int>::max()},
               {-2147483648.0f, std::numeric_limits<int>::min()},
               {-inf, std::numeric_limits<int>::min()}};
  for (const auto& c : cases) EXPECT_EQ(SaturatingTruncate(c.value), c.result) << c.value;
}

TEST_F(HudTest, RegistersItselfAndANewerHudOnlyTakesTheReference) {
  EXPECT_EQ(GlobalUI::instance, ui);
  GlobalUI* newer = BuildHud(scene(), {storage});
  EXPECT_EQ(GlobalUI::instance, newer);
  Frames(1);
  EXPECT_FALSE(ui->IsDestroyed());  // unlike the other services, the older one stays
  // The older HUD is still alive at this point but does not take the reference back: removing the
  // registered one leaves it null.
  scene().Destroy(newer->gameObject());
  Frames(1);
  EXPECT_EQ(GlobalUI::instance, nullptr) << "a removed HUD must not stay reachable";
}

TEST_F(HudTest, TextsOfTheCounters) {
  ui->SetActiveSkipButton(false, 250);
  EXPECT_EQ(w()._costText->text, "Skip 250");
  EXPECT_FALSE(w()._skipButton->interactable());
  ui->SetActiveSkipButton(true, 10);
  EXPECT_EQ(w()._costText->text, "Skip 10");
  EXPECT_TRUE(w()._skipButton->interactable());

  ui->UpdateCountText(7, 20);
  EXPECT_EQ(w()._animalsCountText->text, "7/20");

  // Money is cut towards zero, not rounded, so 99.99 reads 99 and a player is not shown a coin
  // they lack. Huge amounts stop at the ends of the int range.
  struct Case {
    float money;
    const char* text;
  } cases[] = {{99.99f, "99"}, {10.9f, "10"}, {-0.5f, "0"}, {std::numeric_limits<float>::quiet_NaN(), "0"},
               {1e20f, "2147483647"}, {-1e20f, "-2147483648"}};
  for (const auto& c : cases) {
    ui->UpdateMoneyText(c.money);
    EXPECT_EQ(w()._moneyText->text, c.text) << c.money;
  }
}

TEST_F(HudTest, EggTimerShowsTheTimerWhileAWholeSecondIsLeftThenTheCrackButton) {
  // The switch happens at one whole second, not at zero: 0.99 would already read 00:00, so the
  // crack button replaces the timer there.
  struct Case {
    float timer;
    const char* text;
    bool timerShown;
  } cases[] = {{1.0f, "00:01", true}, {0.99f, "00:00", false}, {0.1f, "00:00", false}, {0.0f, "00:00", false},
               {-3.0f, "00:-03", false}, {75.5f, "01:15", true}};
  ui->SetActiveEggPanel(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timer);
    // The hatching stage hid the container; the timer brings it back.
    ui->SetActiveEggSpawnPanel(false);
    ASSERT_FALSE(w()._eggCrackPanel->transform().parent()->gameObject()->activeSelf());
    ui->SetEggTimer(c.timer);
    EXPECT_EQ(w()._eggTimerText->text, c.text);
    EXPECT_EQ(Shown(w()._eggTimerPanel), c.timerShown);
    EXPECT_EQ(Shown(w()._eggCrackPanel), !c.timerShown);
  }
}

TEST_F(HudTest, TimerBarEmptiesAsTheEggRipensAndIsFullWithoutARipeningTime) {
  engine::Slider& bar = *w()._timerSlider;
  // The bar shows the time left as a share of the ripening time: 15 of 60 seconds is 0.25, and an
  // egg with nothing left reads 0.
  ui->SetEggSliderValue(15.0f, 60.0f);
  EXPECT_FLOAT_EQ(bar.maxValue(), 60.0f);
  EXPECT_FLOAT_EQ(bar.normalizedValue(), 0.25f);
  ui->SetEggSliderValue(0.0f, 60.0f);
  EXPECT_FLOAT_EQ(bar.normalizedValue(), 0.0f);
  // Tutorial eggs (no time at all) and eggs that ripened while the game was closed (below zero).
  for (float max : {0.0f, -12.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // With a maximum that is zero, negative or NaN there is no share to compute, so the bar reads
    // full whatever the time left is.
    ui->SetEggSliderValue(-3.0f, max);
    EXPECT_FLOAT_EQ(bar.normalizedValue(), 1.0f) << max;
  }
}

TEST_F(HudTest, PanelsThatShareTheBottomOfTheScreenReplaceEachOther) {
  engine::GameObject* info = w()._animalInfoPanel->gameObject();
  const AnimalData& cow = Species("Moo Moo Cow");

  ui->SetActiveEggPanel(true);
  ui->SetActiveAnimalInfoPanel(true, &cow);
  EXPECT_FALSE(Shown(w()._eggPanel));
  EXPECT_TRUE(info->activeSelf());
  ui->SetActiveEggPanel(true);
  EXPECT_FALSE(info->activeSelf());
  EXPECT_TRUE(Shown(w()._eggPanel));

  // Crack, then the baby: the crack panels' container and the stage overlay go as the baby comes.
  ui->SetEggTimer(0.0f);
  ui->SetActiveEggSpawnPanel(true);
  EXPECT_FALSE(Shown(w()._eggCrackPanel));
  EXPECT_TRUE(Shown(w()._eggSpawnPanel));
  ui->SetActiveEggAnimalPanel(true);
  EXPECT_FALSE(Shown(w()._eggSpawnPanel));
  EXPECT_TRUE(Shown(w()._eggAnimalPanel));
  ui->SetActiveEggAnimalPanel(false);
  EXPECT_FALSE(Shown(w()._eggAnimalPanel));

  ui->SetActiveUpgradeAttention(true);
  EXPECT_TRUE(Shown(w()._upgradeExclam));
  ui->SetActiveUpgradeAttention(false);
  EXPECT_FALSE(Shown(w()._upgradeExclam));
}

TEST_F(HudTest, QuestionMarksStandInForUnknownParents) {
  ui->SetActiveEggPanel(true);
  ASSERT_EQ(w()._questions.size(), 2u);
  ui->SetAnimalsImage(true);
  for (const auto& q : w()._questions) EXPECT_FALSE(Shown(q));
  ui->SetAnimalsImage(false);
  for (const auto& q : w()._questions) EXPECT_TRUE(Shown(q));
}

TEST_F(HudTest, EggRarityReadsByNameColourAndShape) {
  for (int rarity = 0; rarity < kRareTypeCount; ++rarity) {
    const RareTypeClass& type = Properties().GetType(rarity);
    ui->SetEggRare(type.TypeName, type.TextColor);
    EXPECT_EQ(w()._rareText->text, type.TypeName);
    EXPECT_EQ(w()._rareText->color, type.TextColor);
    EXPECT_EQ(w()._rareMark->Shown(), rarity);
    // Pieces is indexed by rarity, so the shape on show must also take the colour of the rarity's
    // text.
    EXPECT_EQ(w()._rareMark->Pieces[static_cast<std::size_t>(rarity)].front()->color, type.TextColor);
  }
  ui->SetEggRare("Mystery", engine::Color::White());
  EXPECT_EQ(w()._rareMark->Shown(), -1) << "a name outside the table has no shape";
}

// Whatever the screen's shape, the egg sheet and its parents row lie whole on it and clear of the
// counters along the top (a 9:20 phone once lost the sheet's sides, a landscape window its top).
TEST_F(HudTest, TheEggPanelFitsOnEveryScreenShape) {
  ui->SetActiveEggPanel(true);
  for (auto [width, height] : {std::pair{540, 960}, std::pair{720, 1600}, std::pair{1280, 720}, std::pair{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    engine::Screen::SetSize(width, height);
    // The frame after the resize lets the layout settle before the rectangles are read.
    Frames(1);
    const engine::UiRect sheet = w()._eggPanel->GetComponent<engine::RectTransform>()->rect();
    EXPECT_GE(sheet.x, 0.0f);
    EXPECT_LE(sheet.x + sheet.w, static_cast<float>(width));
    EXPECT_LE(sheet.y + sheet.h, static_cast<float>(height));
    engine::UiRect slot;
    ASSERT_TRUE(ui->ParentSlotRect(0, slot));
    const engine::UiRect counter = w()._animalsCountText->gameObject()->GetComponent<engine::RectTransform>()->rect();
    // Screen y grows downwards, so the top of the parents row must lie below the bottom edge of
    // the counter.
    EXPECT_GT(slot.y, counter.y + counter.h) << "the parents row runs into the top row";
  }
  // The screen size is global, so it goes back to the portrait size for whatever runs next.
  engine::Screen::SetSize(540, 960);
}

// The egg's picture stands alone once it has pixels; the drawn shell stands in while it has none.
TEST_F(HudTest, EggPictureReplacesTheDrawnShellOnceItHasPixels) {
  ui->SetActiveEggPanel(true);
  engine::IconRegistry::Register("egg_test_drawn", 7);
  ui->SetEggSprite("egg_test_drawn");
  EXPECT_EQ(w()._eggSprite->texture, 7u);
  // Visibility of the picture is carried by its alpha: 1 with a registered texture, 0 without one,
  // when the shell appears instead.
  EXPECT_EQ(w()._eggSprite->color.a, 1.0f);
  EXPECT_FALSE(Shown(w()._eggShell));
  ui->SetEggSprite("egg_nobody_drew");
  EXPECT_EQ(w()._eggSprite->color.a, 0.0f);
  EXPECT_TRUE(Shown(w()._eggShell));
  // The registry is shared by the whole program, so the test icon must not remain in it.
  engine::IconRegistry::Clear();
}

TEST_F(HudTest, NewAnimalPanelShowsItselfWithTheName) {
  NewAnimalPanel* panel = ui->NewAnimalPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  panel->Show("animal_cow", "Moo Moo Cow");
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->AnimalNameText()->text, "Moo Moo Cow");
}

// The part lines, on records made of three catalogue species.
class PartLinesTest : public HudTest {
 protected:
  PartPanel& Line(int i) { return *w()._partPanels[static_cast<std::size_t>(i)]; }
  // Colour and animation must agree. Highlighted and Plain each test both, so a line with only one
  // of them changed satisfies neither, and that is why tests check the two separately.
  static bool Highlighted(const PartPanel& line) {
    return line.NameText->color == kSameOriginColor && line.NameAnimator()->enabled();
  }
  static bool Plain(const PartPanel& line) {
    return line.NameText->color == kPartNameColor && !line.NameAnimator()->enabled();
  }
};

TEST_F(PartLinesTest, BabyPanelNamesEachPartsAnimalWithItsRarityAndMarks) {
  // Head Rare, body Usual, legs Legendary.
  const AnimalData baby = Mix("Chill Capybara", "Starlight Unicorn", "Pudding Pig", PartRare(1, 0, 2));
  ui->SetActiveEggAnimalPanel(true);
  ui->UpdateAnimalParts(baby, {-1, 1, -1}, {2});

  struct Expected {
    const char* name;
    int rarity;
    bool fresh, mutated;
  } expected[] = {{"Chill Capybara", 1, false, false}, {"Starlight Unicorn", 2, true, false},
                  {"Pudding Pig", 0, false, true}};
  for (int i = 0; i < kPartLineCount; ++i) {
    SCOPED_TRACE(i);
    const PartPanel& line = Line(i);
    const RareTypeClass& type = Properties().GetType(expected[i].rarity);
    EXPECT_EQ(line.NameText->text, expected[i].name);
    EXPECT_EQ(line.RareText->text, type.TypeName);
    EXPECT_EQ(line.RareText->color, type.TextColor);
    EXPECT_EQ(line.RareMark->Shown(), expected[i].rarity);
    EXPECT_EQ(Shown(line.NewPartPanel), expected[i].fresh);
    EXPECT_EQ(Shown(line.MutationPanel), expected[i].mutated);
    EXPECT_TRUE(Plain(line)) << "three different animals: nothing to highlight";
  }

  // The next baby starts from clean marks; a line named twice is simply marked.
  ui->UpdateAnimalParts(baby, {}, {0, 0});
  EXPECT_TRUE(Shown(Line(0).MutationPanel));
  EXPECT_FALSE(Shown(Line(2).MutationPanel));
  EXPECT_FALSE(Shown(Line(1).NewPartPanel));
  // Lines named outside the panel are ignored.
  ui->UpdateAnimalParts(baby, {3, -2}, {7, -1});
  for (int i = 0; i < kPartLineCount; ++i) EXPECT_FALSE(Shown(Line(i).NewPartPanel) || Shown(Line(i).MutationPanel));
}

TEST_F(PartLinesTest, NamesFromTheSameAnimalLightUpTogether) {
  // The flags follow the lines: head, legs, body. A name lights up when at least one other line
  // carries the same name, which is why the odd one out stays plain.
  struct Case {
    const char* what;
    AnimalData record;
    bool highlighted[3];
  } cases[] = {
      {"one animal", Mix("Pudding Pig", "Pudding Pig", "Pudding Pig", {}), {true, true, true}},
      {"head and body", Mix("Cotton Sheep", "Pudding Pig", "Cotton Sheep", {}), {true, false, true}},
      {"head and legs", Mix("Pudding Pig", "Pudding Pig", "Cotton Sheep", {}), {true, true, false}},
      {"three animals", Mix("Cotton Sheep", "Pudding Pig", "Moo Moo Cow", {}), {false, false, false}},
      // The goat walks on the cow's hooves: the legs are named after the first animal that has them.
      {"shared legs", Mix("Nibbly Goat", "Nibbly Goat", "Nibbly Goat", {}), {true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui->UpdateAnimalParts(c.record, {}, {});
    for (int i = 0; i < kPartLineCount; ++i) {
      EXPECT_EQ(Highlighted(Line(i)), c.highlighted[i]) << "line " << i;
      EXPECT_EQ(Plain(Line(i)), !c.highlighted[i]) << "line " << i;
    }
  }
  EXPECT_EQ(Line(1).NameText->text, "Moo Moo Cow");
}

TEST_F(PartLinesTest, AStoppedHighlightPutsTheNameBackToItsSize) {
  ui->SetActiveEggAnimalPanel(true);
  ui->UpdateAnimalParts(Mix("Pudding Pig", "Pudding Pig", "Pudding Pig", {}), {}, {});
  Frames(10);  // the pulse moves the size
  EXPECT_NE(Line(0).NameText->size, Line(0).NameSize);
  ui->UpdateAnimalParts(Mix("Cotton Sheep", "Pudding Pig", "Moo Moo Cow", {}), {}, {});
  // No frame runs between the second filling and this check, so the update itself must restore the
  // size; a stopped animation would otherwise leave the name at whatever size the pulse had
  // reached.
  EXPECT_EQ(Line(0).NameText->size, Line(0).NameSize);
}

TEST_F(PartLinesTest, InfoPanelFillsItsOwnLinesAndKeepsTheirMarks) {
  AnimalInfoPanel& info = *w()._animalInfoPanel;
  ASSERT_EQ(info.PartPanels().size(), 3u);
  PartPanel& first = *info.PartPanels()[0];
  ASSERT_NE(&first, &Line(0)) << "the info panel has part lines of its own";
  // Set by hand to show that filling the info panel leaves the marks alone, whereas filling the
  // baby panel resets them.
  first.MutationPanel->SetActive(true);  // left by an earlier filling

  const AnimalData pig = Species("Pudding Pig");
  ui->SetActiveAnimalInfoPanel(true, &pig);
  EXPECT_TRUE(info.gameObject()->activeSelf());
  for (const auto& line : info.PartPanels()) {
    EXPECT_EQ(line->NameText->text, "Pudding Pig");
    EXPECT_EQ(line->RareText->text, Properties().GetType(0).TypeName);
    EXPECT_TRUE(Highlighted(*line));
  }
  EXPECT_TRUE(first.MutationPanel->activeSelf());
  EXPECT_EQ(Line(0).NameText->text, "") << "the baby panel is untouched";

  // Reopened without a record (the showcase does), the content stays.
  ui->SetActiveAnimalInfoPanel(false, nullptr);
  // A null record means show the panel without refilling it, so the pig's names and their
  // highlight must survive the closing and reopening.
  ui->SetActiveAnimalInfoPanel(true, nullptr);
  EXPECT_EQ(info.PartPanels()[2]->NameText->text, "Pudding Pig");
  EXPECT_TRUE(Highlighted(*info.PartPanels()[2]));
}

TEST_F(HudTest, InfoPanelShowsOneSubPanelAtATime) {
  AnimalInfoPanel& info = *w()._animalInfoPanel;
  ASSERT_EQ(info.Panels().size(), 2u);
  ui->ActivateSubInfoPanel(1);
  EXPECT_FALSE(info.Panels()[0]->activeSelf());
  EXPECT_TRUE(info.Panels()[1]->activeSelf());
  ui->ActivateSubInfoPanel(0);
  EXPECT_TRUE(info.Panels()[0]->activeSelf());
  EXPECT_FALSE(info.Panels()[1]->activeSelf());
  // An index past the last sub-panel is accepted and hides both.
  info.ShowPanel(5);
  EXPECT_FALSE(info.Panels()[0]->activeSelf() || info.Panels()[1]->activeSelf());
}

// What the hatching view and the farm call every frame, with a pulsing name on screen.
TEST_F(PartLinesTest, EveryFrameCommandsAllocateNothing) {
  ui->SetActiveEggPanel(true);
  ui->SetActiveEggAnimalPanel(true);
  ui->UpdateAnimalParts(Mix("Pudding Pig", "Pudding Pig", "Pudding Pig", {}), {}, {});
  float timer = 0.0f;
  // Each run issues the commands once, moves the timer on by one frame and then runs that frame,
  // so allocations made while updating and drawing the pulsing name are counted too.
  auto frame = [&] {
    ui->SetEggTimer(timer);
    ui->SetEggSliderValue(timer, 30.0f);
    ui->UpdateMoneyText(1234.5f + timer);
    ui->UpdateCountText(7, 20);
    timer -= 1.0f / 60.0f;
    Frames(1);
  };
  // Both panels once, so the canvas's lists have room for either.
  frame();
  // After five warm-up frames the timer stands near 3.42 s. The 300 measured frames take 5 s, so
  // it passes one second about halfway and ends below zero, which puts both panels and negative
  // times in the count.
  timer = 3.5f;
  for (int i = 0; i < 5; ++i) frame();
  // The count is taken after the warm-up, so buffers that grow on first use are left out and only
  // steady running is measured.
  const auto before = testing_support::AllocationCount();
  for (int i = 0; i < 300; ++i) frame();  // through the switch from timer to crack button
  EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
  EXPECT_TRUE(Shown(w()._eggCrackPanel));
}

}  // namespace
}  // namespace game
