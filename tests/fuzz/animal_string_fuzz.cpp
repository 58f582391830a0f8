// One animal text ("3_0_7_7_1_0_2"): refused with a log line, or a record made of catalogue parts
// that saves as a text reading back to itself.
#include <cstdint>

#include "tests/fuzz/fuzz_farm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Farm& farm = fuzz::TheFarm();
  if (const auto record = farm.save().GetAnimalData(fuzz::AsText(data, size))) farm.CheckRecord(*record);
  return 0;
}
