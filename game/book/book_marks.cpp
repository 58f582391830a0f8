#include "game/book/book_marks.h"

#include <algorithm>
#include <string>

#include "engine/log/log.h"
#include "game/core/split_text.h"

namespace game {

std::vector<bool> ReadSpeciesMarks(std::string_view text, std::size_t species) {
  const std::vector<std::string_view> marks = SplitText(text, '_');
  // The marks that overlap today's catalogue count; a catalogue that grew starts its new species
  // closed, and marks beyond its end are left alone.
  const std::size_t count = std::min(marks.size(), species);
  if (!text.empty() && marks.size() != species)
    engine::LogWarning("book", "the stored species marks do not fit the catalogue; reading the " +
                                   std::to_string(count) + " that overlap");
  std::vector<bool> opened(count);
  for (std::size_t i = 0; i < count; ++i) opened[i] = marks[i] == "1";
  return opened;
}

std::vector<PartMark> ReadPartMarks(std::string_view key, std::string_view text,
                                    std::span<const std::size_t> groupSizes) {
  std::vector<PartMark> read;
  if (text.empty()) return read;
  const std::vector<std::string_view> fields = SplitText(text, '!');
  if (fields.size() != groupSizes.size())
    engine::LogWarning("book", std::string(key) + " holds " + std::to_string(fields.size()) + " rarity groups for " +
                                   std::to_string(groupSizes.size()) + "; reading the overlap");
  const std::size_t groups = std::min(fields.size(), groupSizes.size());
  for (std::size_t g = 0; g < groups; ++g) {
    // An empty field is an empty group (or a group of which nothing is known): it opens nothing.
    if (fields[g].empty()) continue;
    const std::vector<std::string_view> marks = SplitText(fields[g], '_');
    const std::size_t count = std::min(marks.size(), groupSizes[g]);
    for (std::size_t j = 0; j < count; ++j)
      read.push_back({static_cast<int>(g), static_cast<int>(j), marks[j] == "1"});
  }
  return read;
}

}  // namespace game
