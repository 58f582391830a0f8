// Script files as --script reads them: any bytes either parse into commands or give one message
// naming the line, and a parsed script runs against a target that does nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/script.h"

namespace {

class Idle final : public app::ScriptTarget {
 public:
  void RunFrames(int) override {}
  void PointerDown(engine::Vector2) override {}
  void PointerMove(engine::Vector2) override {}
  void PointerUp(engine::Vector2) override {}
  void KeyTap(engine::Key) override {}
  void Focus(bool) override {}
  void Quit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }

 private:
  bool quit_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app::Script script;
  std::string error;
  if (script.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", error)) {
    Idle target;
    script.Run(target);
  } else if (error.rfind("script fuzz:", 0) != 0) {
    __builtin_trap();  // every refusal names the file and line
  }
  return 0;
}
