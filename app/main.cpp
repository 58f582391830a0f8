#include <string>
#include <vector>

#include "app/app.h"

#if defined(__SANITIZE_ADDRESS__)
// Under a real X display SDL talks to the session bus, and libdbus keeps one buffer for the life of
// the process that nothing frees at exit. It is not ours; the leak check stays on for everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunPatchlings(args);
}
