/*
 * Checks how a script's text becomes calls on the game, without running a game. RunScript parses
 * the text and plays it into a Recorder, which turns each call into a line, so many tests just
 * compare lists of strings. The tests of bad input stop at Parse or Load and look for a fragment
 * of the message. Parse has to succeed before Run, because a rejected script is left empty.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Writes down what the script asked for, one line per call.
class Recorder : public app::ScriptTarget {
 public:
  std::vector<std::string> calls;
  bool quit = false;

  void RunFrames(int n) override { calls.push_back("frames " + std::to_string(n)); }
  void PointerDown(engine::Vector2 p) override { calls.push_back("down " + Xy(p)); }
  void PointerMove(engine::Vector2 p) override { calls.push_back("move " + Xy(p)); }
  void PointerUp(engine::Vector2 p) override { calls.push_back("up " + Xy(p)); }
  void KeyTap(engine::Key k) override { calls.push_back("key " + std::to_string(static_cast<int>(k))); }
  void Focus(bool has) override { calls.push_back(has ? "focus gained" : "focus lost"); }
  void Quit() override {
    calls.push_back("quit");
    quit = true;
  }
  bool QuitRequested() const override { return quit; }

 private:
  // Drops the fraction, so 10.5 is recorded as 10; a test that needs exact coordinates has to keep
  // the points themselves.
  static std::string Xy(engine::Vector2 p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
};

std::vector<std::string> RunScript(const std::string& text) {
  app::Script script;
  std::string error;
  // EXPECT, because ASSERT returns without a value and does not compile in a function that returns
  // one.
  EXPECT_TRUE(script.Parse(text, "test.txt", error)) << error;
  Recorder r;
  script.Run(r);
  return r.calls;
}

TEST(Script, GoodLinesBecomeCallsInOrder) {
  struct Case {
    const char* line;
    std::string call;
  };
  auto key = [](engine::Key k) { return "key " + std::to_string(static_cast<int>(k)); };
  // A wait is turned into frames at 60 a second: 0.5 gives 30, and 0.01, which is 0.6 of a frame,
  // still gives 1.
  const Case cases[] = {
      {"frames 10", "frames 10"},
      {"frames 0", "frames 0"},
      {"wait 1", "frames 60"},
      {"wait 0.5", "frames 30"},
      {"wait 0.01", "frames 1"},
      {"press 270 480", "down 270,480"},
      {"move 10.5 20", "move 10,20"},
      {"release 0 0", "up 0,0"},
      {"key space", key(engine::Key::Space)},
      {"key A", key(engine::Key::A)},
      {"focus lost", "focus lost"},
      {"focus gained", "focus gained"},
      {"  frames\t3   # padded, tabbed and commented", "frames 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunScript(c.line), std::vector<std::string>{c.call}) << c.line;
  }
}

TEST(Script, CommentsAndBlankLinesAreSkippedAndQuitStopsTheRun) {
  // The carriage return before a newline does not become part of the last argument, and `frames
  // 99` is parsed but never played.
  EXPECT_EQ(RunScript("# start\n\nframes 2\r\n   \npress 1 2\nquit\nframes 99\n"),
            (std::vector<std::string>{"frames 2", "down 1,2", "quit"}));
}

TEST(Script, BadLinesNameTheFileLineAndText) {
  struct Case {
    const char* text;
    const char* mention;
  };
  // Blank lines count towards the line number, and the quoted text is trimmed at its ends but
  // keeps its inner spaces. "nan" and 1e30 can be read as numbers and are refused all the same.
  // The drag limit of 216000 frames is one hour at 60 a second.
  const Case cases[] = {
      {"frames 1\njump 3", "test.txt:2: unknown command 'jump' (commands: frames, wait, press, move, release, drag, key, focus, quit)"},
      {"frames", "test.txt:1: 'frames'"},
      {"   wait  later  ", "test.txt:1: 'wait  later':"},
      {"frames -1", "'frames -1'"},
      {"frames 1.5", "'frames 1.5'"},
      {"frames 2 3", "'frames 2 3'"},
      {"wait soon", "'wait soon'"},
      {"wait -1", "'wait -1'"},
      {"wait 1e30", "'wait 1e30'"},
      {"press 10", "'press 10'"},
      {"move 1 y", "'move 1 y'"},
      {"release nan 3", "'release nan 3'"},
      {"drag 1 2 3 4", "'drag 1 2 3 4'"},
      {"drag 1 2 3 4 0", "'drag 1 2 3 4 0'"},
      {"drag 1 2 x 4 5", "'drag 1 2 x 4 5'"},
      {"drag 1 2 3 4 2.5", "'drag 1 2 3 4 2.5'"},
      {"drag -3e38 2 3e33 0 1222222222", "a drag lasts at most 216000 frames"},
      {"key", "'key'"},
      {"key hyperdrive", "unknown key 'hyperdrive' (keys: a-z, 0-9, space, enter, escape,"},
      {"focus", "'focus'"},
      {"focus maybe", "'focus maybe'"},
      {"quit now", "'quit now'"},
      {"\n\n  Frames 3", "test.txt:3: unknown command 'Frames'"},
  };
  for (const Case& c : cases) {
    app::Script script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, "test.txt", error)) << c.text;
    EXPECT_NE(error.find(c.mention), std::string::npos) << "error '" << error << "' should contain " << c.mention;
    // The first case opens with a good `frames 1`, which must be dropped along with the bad line
    // after it.
    EXPECT_EQ(script.lineCount(), 0u) << "a bad script runs nothing";
  }
}

TEST(Script, DragPressesMovesInEvenStepsAndReleasesEachSeenByAFrame) {
  // Each move adds (50-10)/4 = 10 to x and (100-20)/4 = 20 to y. The press, every move and the
  // release are each followed by a frame, so 4 steps take 6 frames.
  EXPECT_EQ(RunScript("drag 10 20 50 100 4"),
            (std::vector<std::string>{"down 10,20", "frames 1", "move 20,40", "frames 1", "move 30,60", "frames 1",
                                      "move 40,80", "frames 1", "move 50,100", "frames 1", "up 50,100", "frames 1"}));
  EXPECT_EQ(RunScript("drag 0 0 7 3 1"),
            (std::vector<std::string>{"down 0,0", "frames 1", "move 7,3", "frames 1", "up 7,3", "frames 1"}));
}

TEST(Script, DragStepsBetweenFarApartPointsStayBetweenThem) {
  // Both ends are valid coordinates; their difference is not a float.
  app::Script script;
  std::string error;
  // The ends are 6e38 apart, above the largest float of about 3.4e38, so end minus start in float
  // would be infinite. After one step of four, x should be -3e38 + 6e38/4 = -1.5e38.
  ASSERT_TRUE(script.Parse("drag -3e38 3e38 3e38 -3e38 4", "test.txt", error)) << error;
  struct Moves : Recorder {
    std::vector<engine::Vector2> points;
    void PointerMove(engine::Vector2 p) override { points.push_back(p); }
  } target;
  script.Run(target);
  ASSERT_EQ(target.points.size(), 4u);
  EXPECT_FLOAT_EQ(target.points[0].x, -1.5e38f);
  EXPECT_FLOAT_EQ(target.points[1].x, 0.0f);
  EXPECT_FLOAT_EQ(target.points[2].y, -1.5e38f);
  for (const engine::Vector2& p : target.points) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << "," << p.y;
    EXPECT_LE(std::fabs(p.x), 3e38f);
  }
}

TEST(Script, ANewCommandJoinsTheTable) {
  app::Script script;
  ASSERT_FALSE(script.HasCommand("tap"));
  // The handler gets the words after the command's name and returns an empty string for success or
  // the reason for refusing them.
  script.AddCommand({"tap", "tap WIDGET", [](std::span<const std::string_view> args, app::Script::Action& out) {
                       if (args.size() != 1) return std::string("expected a widget name");
                       // The arguments are only views, while the action runs later, so it keeps
                       // its own copy of the name. "Shop" has 4 letters, hence `down 4,0`.
                       out = [name = std::string(args[0])](app::ScriptTarget& t) {
                         t.PointerDown({static_cast<float>(name.size()), 0});
                       };
                       return std::string();
                     }});
  std::string error;
  ASSERT_TRUE(script.Parse("tap Shop\nframes 1", "s", error)) << error;
  Recorder r;
  script.Run(r);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"down 4,0", "frames 1"}));

  EXPECT_FALSE(script.Parse("tap", "s", error));
  EXPECT_NE(error.find("expected a widget name (usage: tap WIDGET)"), std::string::npos) << error;
}

TEST(Script, MissingFileIsAnError) {
  app::Script script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/patchlings/script.txt", error));
  EXPECT_NE(error.find("/nonexistent/patchlings/script.txt: no such file"), std::string::npos) << error;
}

}  // namespace
