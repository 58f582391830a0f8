#pragma once
// Reading the book's stored marks, apart from the book so that it can be tested and fuzzed alone.
// "OpenedAnimals" holds one mark per species joined by "_"; "HeadsKit", "BodiesKit" and "LegsKit"
// one field per rarity joined by "!", each one mark per entry joined by "_". Only the exact text
// "1" reads as open. What overlaps today's catalogue is read; a text of another shape is logged
// ("book: ...") and the rest kept.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace game {

// The marks of the first min(marks, `species`) species. An empty text is one empty (closed) mark.
std::vector<bool> ReadSpeciesMarks(std::string_view text, std::size_t species);

// One entry of a part kit as read: its rarity group, its place in the group, and whether it is open.
struct PartMark {
  int group = 0;
  int index = 0;
  bool opened = false;
};

// The marks of a part kit text stored under `key`, for groups of `groupSizes` entries, in order
// (group by group). An empty text or an empty field reads nothing.
std::vector<PartMark> ReadPartMarks(std::string_view key, std::string_view text,
                                    std::span<const std::size_t> groupSizes);

}  // namespace game
