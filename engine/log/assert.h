#pragma once

// ENGINE_ASSERT is for programming mistakes only (a broken invariant, a misused API). It is checked
// in every build type: on failure it prints "assert: <message> (<file>:<line>)" to stderr and aborts.
// Bad runtime data (a damaged save, a failed SQLite call) is logged instead and never asserted.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace engine::detail {

[[noreturn]] inline void AssertFailed(std::string_view message, const char* file, int line) {
  std::fprintf(stderr, "assert: %.*s (%s:%d)\n", static_cast<int>(message.size()), message.data(),
               file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail

#define ENGINE_ASSERT(cond, message)                                   \
  do {                                                                 \
    if (!(cond)) {                                                     \
      ::engine::detail::AssertFailed((message), __FILE__, __LINE__);   \
    }                                                                  \
  } while (false)
