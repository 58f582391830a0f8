// The book's stored marks: "OpenedAnimals" and the part kits ("HeadsKit", "BodiesKit", "LegsKit"),
// read for a catalogue of any shape. The first byte is the number of species (0-31), the second the
// number of rarity groups (0-5), then one byte a group for its size (0-15); the rest is the species
// text, a newline, and the part kit text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/log.h"
#include "game/book/book_marks.h"
#include "tests/fuzz/fuzz_farm.h"

namespace {

// The pieces of `text` between `separator`s, counted the plain way: one more than the separators.
std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::SetLogToStderr(false);
    return true;
  }();
  (void)quiet;
  if (size < 2) return 0;
  const std::size_t species = data[0] % 32;
  const std::size_t groups = data[1] % 6;
  if (size < 2 + groups) return 0;
  std::vector<std::size_t> sizes;
  for (std::size_t g = 0; g < groups; ++g) sizes.push_back(data[2 + g] % 16);
  const std::string_view input = fuzz::AsText(data + 2 + groups, size - 2 - groups);
  const std::size_t newline = input.find('\n');
  const std::string_view speciesText = input.substr(0, newline);
  const std::string_view kitText = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  {
    engine::LogCapture capture;
    const std::vector<bool> marks = game::ReadSpeciesMarks(speciesText, species);
    const auto pieces = Pieces(speciesText, '_');
    FUZZ_CHECK(marks.size() == std::min(pieces.size(), species), "species marks beyond the overlap");
    for (std::size_t i = 0; i < marks.size(); ++i)
      FUZZ_CHECK(marks[i] == (pieces[i] == "1"), "a species mark read other than its text");
    const bool fits = speciesText.empty() || pieces.size() == species;
    FUZZ_CHECK(capture.Lines().size() == (fits ? 0u : 1u), "a species text of another shape not logged once");
  }

  {
    engine::LogCapture capture;
    const std::vector<game::PartMark> marks = game::ReadPartMarks("HeadsKit", kitText, sizes);
    const auto fields = kitText.empty() ? std::vector<std::string_view>{} : Pieces(kitText, '!');
    // Exactly the entries the overlapping non-empty fields name, in order, each as its text says.
    std::size_t at = 0;
    for (std::size_t g = 0; g < std::min(fields.size(), groups); ++g) {
      if (fields[g].empty()) continue;
      const auto pieces = Pieces(fields[g], '_');
      for (std::size_t j = 0; j < std::min(pieces.size(), sizes[g]); ++j, ++at) {
        FUZZ_CHECK(at < marks.size(), "an entry of the text was not read");
        FUZZ_CHECK(marks[at].group == static_cast<int>(g) && marks[at].index == static_cast<int>(j),
                   "a part mark out of place");
        FUZZ_CHECK(marks[at].opened == (pieces[j] == "1"), "a part mark read other than its text");
      }
    }
    FUZZ_CHECK(at == marks.size(), "a part mark the text does not hold");
    const bool fits = kitText.empty() || fields.size() == groups;
    FUZZ_CHECK(capture.Lines().size() == (fits ? 0u : 1u), "a kit text of another shape not logged once");
  }

  // What the book writes for a kit (the input's bits as its marks) reads back whole and silently.
  std::string written;
  std::vector<bool> state;
  for (std::size_t g = 0, bit = 0; g < groups; ++g) {
    if (g > 0) written += '!';
    for (std::size_t j = 0; j < sizes[g]; ++j, ++bit) {
      if (j > 0) written += '_';
      const bool open = bit / 8 < input.size() && (static_cast<unsigned char>(input[bit / 8]) >> (bit % 8)) & 1;
      state.push_back(open);
      written += open ? '1' : '0';
    }
  }
  engine::LogCapture capture;
  const std::vector<game::PartMark> back = game::ReadPartMarks("LegsKit", written, sizes);
  if (!written.empty()) {
    FUZZ_CHECK(back.size() == state.size(), "a written kit did not read back whole");
    for (std::size_t i = 0; i < back.size(); ++i) FUZZ_CHECK(back[i].opened == state[i], "a written mark changed");
    FUZZ_CHECK(capture.Lines().empty(), "a written kit was logged as another shape");
  }
  return 0;
}
