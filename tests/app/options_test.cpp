/*
 * Checks how a command line becomes app options: flags parsed into fields, the defaults when none
 * are given, the data folder chosen from the environment, and the refusal of bad input. Most tests
 * call ParseOptions on a list of arguments and look at either the options or the error text of its
 * result. The data folder test changes the process environment through a scoped guard, so its
 * settings do not leak into later tests.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using app::ParseOptions;

TEST(Options, EveryFlagLandsInItsField) {
  app::ParseResult r = ParseOptions({"--headless", "--frames", "120", "--seed", "42", "--now",
                                     "2024-05-01T12:00:00Z", "--data-dir", "/tmp/d", "--dump-store",
                                     "--script", "s.txt", "--screenshot", "shot.png", "--size", "270x480", "--ack", "acks.log"});
  // Parsed on its own because --autoplay together with --script is refused, and the list above
  // already has a script.
  EXPECT_EQ(ParseOptions({"--autoplay", "3"}).options.autoplay, 3);
  ASSERT_TRUE(r.ok()) << r.error;
  const app::Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.now, "2024-05-01T12:00:00Z");
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_TRUE(o.dumpStore);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.ack, "acks.log");
  EXPECT_EQ(o.width, 270);
  EXPECT_EQ(o.height, 480);
  // Asking for a screenshot does not by itself turn on offscreen drawing.
  EXPECT_FALSE(o.offscreen);
}

TEST(Options, NothingGivenMeansAPortraitWindowAndTheUserDataDir) {
  app::ParseResult r = ParseOptions({});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.options.headless);
  EXPECT_FALSE(r.options.frames);
  EXPECT_EQ(r.options.width, 540);
  EXPECT_EQ(r.options.height, 960);
  EXPECT_EQ(r.options.dataDir, app::DefaultDataDir());
}

// Restores an environment variable on scope exit.
class EnvVar {
 public:
  // A null value removes the variable, while "" sets it to an empty string. The name is kept as a
  // bare pointer, so it must outlive the guard; the tests pass literals.
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change below, since setenv or unsetenv may invalidate the
    // pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty old_ means the variable did not exist, so it is removed again rather than left as an
  // empty string.
  ~EnvVar() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Options, DataDirFollowsXdgThenHome) {
  {
    // The inner block ends both guards before the next pair reads the environment.
    EnvVar xdg("XDG_DATA_HOME", "/xdg");
    EnvVar home("HOME", "/home/p");
    EXPECT_EQ(app::DefaultDataDir(), std::filesystem::path("/xdg/patchlings"));
  }
  {
    EnvVar xdg("XDG_DATA_HOME", "");  // set but empty counts as unset
    EnvVar home("HOME", "/home/p");
    EXPECT_EQ(app::DefaultDataDir(), std::filesystem::path("/home/p/.local/share/patchlings"));
  }
}

TEST(Options, BadCommandLinesNameTheCulprit) {
  // The mention is a piece of text the error must contain: the flag, the rejected value, or the
  // advice for a clashing pair.
  struct Case {
    std::vector<std::string> args;
    std::string mention;
  };
  const Case cases[] = {
      {{"--fly"}, "--fly"},
      {{"--frames"}, "--frames"},
      {{"--frames", "ten"}, "ten"},
      {{"--frames", "-3"}, "-3"},
      {{"--frames", "12x"}, "12x"},
      {{"--seed", "-1"}, "--seed"},
      {{"--now", "yesterday"}, "yesterday"},
      {{"--now", "2024-13-01T12:00:00Z"}, "--now"},
      {{"--size", "540"}, "540"},
      {{"--size", "0x960"}, "0x960"},
      {{"--size", "540x"}, "--size"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--headless", "--script"}, "--script"},
      {{"frames"}, "frames"},
      {{"--dump-state", "--dump-store"}, "give one of them"},
      {{"--autoplay", "0"}, "--autoplay"},
      {{"--ack", ""}, "--ack"},
      {{"--autoplay", "ten"}, "ten"},
      {{"--autoplay", "99999999"}, "99999999"},
      {{"--autoplay", "3", "--script", "s.txt"}, "give one of them"},
  };
  // For {"--frames", "12x"} the parse must fail and the error contain "12x", so reading the
  // leading 12 and dropping the rest would not pass.
  for (const Case& c : cases) {
    app::ParseResult r = ParseOptions(c.args);
    EXPECT_FALSE(r.ok()) << c.args[0];
    EXPECT_NE(r.error.find(c.mention), std::string::npos) << "error '" << r.error << "' should name " << c.mention;
  }
}

TEST(Options, UsageListsEveryFlag) {
  const std::string usage = app::UsageText();
  for (const char* flag : {"--headless", "--frames", "--seed", "--now", "--data-dir", "--dump-store", "--dump-state", "--script",
                           "--autoplay", "--offscreen", "--screenshot", "--size", "--ack", "--help"}) {
    EXPECT_NE(usage.find(flag), std::string::npos) << flag;
  }
}

}  // namespace
