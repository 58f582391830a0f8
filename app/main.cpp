#include <string>
#include <vector>

#include "app/app.h"

#if defined(__SANITIZE_ADDRESS__)
// Under a real X display SDL talks to the session bus, and libdbus keeps one buffer for the life of
// the process that nothing frees at exit. It is not ours; the leak check stays on for everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// Mesa keeps thread-local state in the drivers it loads at run time; with the sanitizer tracking
// every dynamic TLS block, the leak check at exit now and then meets one it cannot read ("Tracer
// caught signal 11") and fails a run that went well, as the test programs found first
// (tests/app/sanitizer_defaults.cpp). Stacks, static TLS and the heap are still checked.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunPatchlings(args);
}
