// The --script file: any text either parses, and then runs only finite pointer positions and
// non-negative frame counts, or is refused with an error naming a line of the text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/script.h"
#include "tests/fuzz/fuzz_farm.h"

namespace {

// Holds a parsed script to its promises at the moment Run carries out each command, so a bad value
// is caught even if Parse accepted it.
class CheckingTarget : public app::ScriptTarget {
 public:
  void RunFrames(int count) override { FUZZ_CHECK(count >= 0, "a script ran a negative number of frames"); }
  void PointerDown(engine::Vector2 p) override { Check(p); }
  void PointerMove(engine::Vector2 p) override { Check(p); }
  void PointerUp(engine::Vector2 p) override { Check(p); }
  void KeyTap(engine::Key key) override { FUZZ_CHECK(key != engine::Key::Unknown, "a script tapped no key"); }
  void Focus(bool) override {}
  // Quit sets a flag that QuitRequested reports from then on, so a run can see that its own script
  // asked to quit.
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }

 private:
  static void Check(engine::Vector2 p) {
    FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y), "a script moved the pointer off the numbers");
  }
  bool quit_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  // Newlines plus one: an empty text has one line and "a\n" has two. The count bounds both the
  // number of steps and the line number an error may name.
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  app::Script script;
  std::string error;
  if (script.Parse(text, "fuzz.txt", error)) {
    FUZZ_CHECK(error.empty(), "a script that parsed left an error");
    FUZZ_CHECK(script.lineCount() <= lines, "a script has more steps than lines");
    CheckingTarget target;
    script.Run(target);
    return 0;
  }
  // A refusal must leave no steps behind, even when the lines before the bad one were good.
  FUZZ_CHECK(script.lineCount() == 0, "a refused script kept steps");
  const std::string prefix = "script fuzz.txt:";
  FUZZ_CHECK(error.rfind(prefix, 0) == 0, "a script error does not name the script");
  std::size_t at = prefix.size();
  std::size_t line = 0;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9') line = line * 10 + static_cast<std::size_t>(error[at++] - '0');
  // The first condition demands at least one digit, and the second keeps error[at] inside the text
  // when the message ends right after the number.
  FUZZ_CHECK(at > prefix.size() && at < error.size() && error[at] == ':', "a script error names no line");
  FUZZ_CHECK(line >= 1 && line <= lines, "a script error names a line the text does not have");
  return 0;
}
