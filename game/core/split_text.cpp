/*
 * Cuts a text at each separator in one left-to-right pass, returning views instead of copies, so
 * the text must outlive the pieces.
 */
#include "game/core/split_text.h"

namespace game {

std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // After a trailing separator start equals the size, which substr allows, giving the empty
      // last piece.
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace game
