#pragma once
// The one splitter of the save's texts: the farm's lists ("!", "_", "#") and the book's marks.
#include <string_view>
#include <vector>

namespace game {

// The pieces of `text` between `separator`s, empty ones included: "" is one empty piece, "a_" is
// "a" and "". The pieces point into `text`.
std::vector<std::string_view> SplitText(std::string_view text, char separator);

}  // namespace game
