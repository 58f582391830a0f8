#pragma once
// Counts global operator new calls in the test program, for tests that prove a per-frame path
// allocates nothing in steady state:
//
//   const auto before = testing_support::AllocationCount();
//   Frames(50);
//   EXPECT_EQ(testing_support::AllocationCount() - before, 0u);
#include <cstddef>

namespace testing_support {

std::size_t AllocationCount();

}  // namespace testing_support
