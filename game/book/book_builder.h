#pragma once
// Builds the collection book into the HUD: the book's screens (hidden until the book button opens
// them) on the HUD's book layer, the card, row and header templates, and the book manager that
// fills them from the catalogue and opens them on every hatch. Controls have stable object names:
//   BookButton (on the HUD), CloseBook, PartsTab, AnimalsTab, HeadsTab, LegsTab, BodiesTab,
// and the pages Book, PartsPage, AnimalsPage, HeadsPage, LegsPage, BodiesPage.
// Opening the book reports it, stops the button's attention call and hides its badge; closing it
// clears the marks, which have been seen by then.
namespace engine {
class Scene;
}

namespace game {

class AnimalManager;
class AnimalStorage;
class BookManager;
class BookPanel;
class GlobalUI;

struct BookSetup {
  AnimalStorage* animalStorage = nullptr;
  AnimalManager* animalManager = nullptr;
  GlobalUI* hud = nullptr;  // the book goes on its book layer; none: the screens sit on a canvas of their own
};

struct Book {
  BookManager* manager = nullptr;
  BookPanel* panel = nullptr;
};

Book BuildBook(engine::Scene& scene, const BookSetup& setup);

// Opens and closes the book as its controls do.
void OpenBook(const Book& book);
void CloseBook(const Book& book);

}  // namespace game
