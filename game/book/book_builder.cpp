/*
 * Builds the collection book's object tree in code and wires it up: prefabs for cards, rows and
 * headers, a full-screen sheet with two main tabs, three part tabs with scrolling pages, and a
 * manager on an object of its own. Click handlers keep Refs to the panel and manager and resolve
 * them at click time. Opening and closing switch the panel's object, the same root that BuildBook
 * leaves inactive, so they work on the pair BuildBook returns. Positions are written for a page
 * 1080 wide and 1920 high, with y running down.
 */
#include "game/book/book_builder.h"

#include <array>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/prefab.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout.h"
#include "game/book/book_manager.h"
#include "game/book/book_panel.h"
#include "game/ui/global_ui.h"
#include "game/ui/rarity_mark.h"
#include "game/ui/ui_build.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::render::HAlign;
using engine::render::VAlign;

using namespace ui_build::look;
// A card is a row of the book's sheet.
const Color kCard = kRow;
// Also given to the panel as its unselected colour, so a new tab already looks unselected before
// the panel touches it.
const Color kTabOff = Color(1.0f, 1.0f, 1.0f, 0.14f);
// A closed species shows its shape, darkened: enough to want it, not enough to know it.
const Color kUnopenedAnimal = Color(0.12f, 0.09f, 0.18f, 1.0f);

const Color kPlanPlate = Color(0.10f, 0.07f, 0.16f, 0.88f);

constexpr Vector2 kAnimalCard{316, 400};
constexpr Vector2 kPartCard{232, 280};
// The 1080-wide column less 40 on each side. Card gaps are derived from it, so changing it moves
// them too.
constexpr float kPageWidth = 1000.0f;

using ui_build::At;
using ui_build::Label;
using ui_build::Rect;
// Book plates let the press through to the card or scroll view under them unless told otherwise.
engine::Image* Plate(RectTransform* rt, const Color& colour, float radius, bool takesPointer = false) {
  return ui_build::Plate(rt, colour, radius, takesPointer);
}
// A red "!" on the top-right corner of `parent`, hidden.
GameObject* Mark(engine::Scene& scene, Transform* parent, float size) {
  // Anchored at the corner by its centre, then shifted inwards: size 72 moves it 32.4 left and
  // 14.4 down, so the disc straddles the edge.
  auto* mark = Rect(scene, "Exclam", parent, {1.0f, 0.0f}, {0.5f, 0.5f}, {size, size}, {-size * 0.45f, size * 0.2f});
  Plate(mark, kRed, size * 0.5f);
  Label(mark, "!", size * 0.75f, Color::White());
  mark->gameObject()->SetActive(false);
  return mark->gameObject();
}

// ---- templates ------------------------------------------------------------------------------------

const engine::Prefab& AnimalCardTemplate() {
  // The function-local static is made on the first call and lives until the program ends, so the
  // panel can keep its address. The lambda builds one card under the given parent, with every text
  // empty until the card is filled.
  static const engine::Prefab prefab("BookAnimalCard", [](engine::Scene& scene, Transform* parent) {
    auto* rt = At(scene, "BookAnimalCard", parent, {0, 0}, kAnimalCard);
    Plate(rt, kCard, 40);
    Transform* c = &rt->transform();
    auto* disc = Rect(scene, "PictureDisc", c, {0.5f, 0.0f}, {0.5f, 0.0f}, {280, 280}, {0, 14});
    // A radius of half the side turns the square into a circle; the 272 picture inside leaves a
    // rim of 4 all round.
    Plate(disc, kDisc, 140);
    auto* picture = Rect(scene, "Picture", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {272, 272}, {0, 0});
    engine::Image* image = Plate(picture, kUnopenedAnimal, 0);
    engine::Text* name = Label(At(scene, "NameText", c, {8, 300}, {kAnimalCard.x - 16, 90}), "", 38, kCream);
    name->wrap = true;
    // The planner's line sits on the foot of the picture, on a dark plate of its own.
    auto* plan = At(scene, "PlanLine", c, {10, 196}, {kAnimalCard.x - 20, 104});
    // This plate takes the pointer because it carries a button. Without that, a press here would
    // fall through to what lies beneath and the button would miss it.
    Plate(plan, kPlanPlate, 20, true);
    auto* planButton = plan->gameObject()->AddComponent<engine::Button>();
    engine::Text* planText = Label(At(scene, "PlanText", &plan->transform(), {8, 4}, {kAnimalCard.x - 36, 96}), "", 25, kCream);
    planText->wrap = true;
    // Starts hidden; the card receives the object, its text and its button below so that it can
    // show and fill them.
    plan->gameObject()->SetActive(false);
    GameObject* mark = Mark(scene, c, 72);
    // Added after the children, since SetWidgets and SetPlanWidgets need pointers to them.
    auto* card = rt->gameObject()->AddComponent<BookAnimalPanel>();
    card->SetWidgets(image, name, mark, kUnopenedAnimal);
    card->SetPlanWidgets(plan->gameObject(), planText, planButton);
    return rt->gameObject();
  });
  return prefab;
}

const engine::Prefab& PartCardTemplate() {
  static const engine::Prefab prefab("BookPartCard", [](engine::Scene& scene, Transform* parent) {
    auto* rt = At(scene, "BookPartCard", parent, {0, 0}, kPartCard);
    Plate(rt, kCard, 32);
    Transform* c = &rt->transform();
    auto* disc = Rect(scene, "PictureDisc", c, {0.5f, 0.0f}, {0.5f, 0.0f}, {196, 196}, {0, 12});
    Plate(disc, kDisc, 98);
    auto* picture = Rect(scene, "Picture", &disc->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {188, 188}, {0, 0});
    // The picture starts opaque black, and unlike the species card this one is given no closed
    // colour.
    engine::Image* image = Plate(picture, Color(0, 0, 0, 1), 0);
    engine::Text* name = Label(At(scene, "NameText", c, {6, 212}, {kPartCard.x - 12, 64}), "", 30, kCream);
    name->wrap = true;
    GameObject* mark = Mark(scene, c, 60);
    rt->gameObject()->AddComponent<BookPartPanel>()->SetWidgets(image, name, mark);
    return rt->gameObject();
  });
  return prefab;
}

const engine::Prefab& RowTemplate() {
  static const engine::Prefab prefab("BookPartRow", [](engine::Scene& scene, Transform* parent) {
    auto* rt = At(scene, "BookPartRow", parent, {0, 0}, {kPageWidth, kPartCard.y});
    auto* grid = rt->gameObject()->AddComponent<engine::GridLayout>();
    // The column count comes from the panel, but the gap below is worked out for four cards: (1000
    // - 4 * 232) / 3 = 24, which puts the outer cards flush with the row's ends. Change the count
    // and that sum together.
    grid->SetColumns(BookPanel::kCardsPerRow);
    grid->SetCellSize(kPartCard);
    grid->SetSpacing({(kPageWidth - 4 * kPartCard.x) / 3.0f, 0});
    // A row that is not full starts at the left, so its cards line up with those of the rows
    // above.
    grid->SetChildAlignment(HAlign::Left);
    return rt->gameObject();
  });
  return prefab;
}

const engine::Prefab& RarityHeaderTemplate() {
  static const engine::Prefab prefab("BookRarityHeader", [](engine::Scene& scene, Transform* parent) {
    auto* rt = At(scene, "BookRarityHeader", parent, {0, 0}, {kPageWidth, 96});
    Transform* h = &rt->transform();
    BuildRarityMark(scene, h, 56, {36, 0});
    Label(At(scene, "RareText", h, {80, 0}, {600, 96}), "", 56, kCream, HAlign::Left);
    // Found over total, at the header's right end.
    Label(At(scene, "CountText", h, {kPageWidth - 260, 0}, {240, 96}), "", 50, kCream, HAlign::Right);
    return rt->gameObject();
  });
  return prefab;
}

// ---- the screens ----------------------------------------------------------------------------------

// A vertical scroll view at `topLeft` whose content grows with its children; returns the content.
RectTransform* ScrollPage(engine::Scene& scene, const char* name, Transform* parent, Vector2 topLeft, Vector2 size) {
  auto* view = At(scene, name, parent, topLeft, size);
  // Fully transparent, but it takes the pointer, so a drag that starts in a gap between cards
  // still reaches the scroll view.
  Plate(view, Color(0, 0, 0, 0), 0, true);
  auto* scroll = view->gameObject()->AddComponent<engine::ScrollView>();
  // Height starts at 0, so the caller must add a layout with SetFitHeight(true) to the returned
  // content; otherwise it keeps no height of its own to scroll through.
  auto* content = Rect(scene, "Content", &view->transform(), {0.0f, 0.0f}, {0.0f, 0.0f}, {size.x, 0}, {0, 0});
  scroll->content = content;
  return content;
}

// Borrowed pointers to parts of one tab; the scene's objects own them, and BuildBook passes them
// on to the panel's lists.
struct Tab {
  engine::Image* image = nullptr;
  engine::Button* button = nullptr;
  GameObject* mark = nullptr;
};
Tab MakeTab(engine::Scene& scene, const char* name, Transform* parent, Vector2 topLeft, Vector2 size,
            const char* label) {
  auto* rt = At(scene, name, parent, topLeft, size);
  Tab tab;
  // Half the height as radius gives rounded ends, 60 for a tab 120 high.
  tab.image = Plate(rt, kTabOff, size.y * 0.5f, true);
  tab.button = rt->gameObject()->AddComponent<engine::Button>();
  Label(At(scene, "Label", &rt->transform(), {0, 0}, size), label, 54, kCream);
  tab.mark = Mark(scene, &rt->transform(), 64);
  return tab;
}

}  // namespace

// Does nothing without a panel, while a missing manager just skips the analytics and the planner.
// The panel is switched on first, so the planner refresh works on an active book. Calling it on an
// open book runs these steps again, including the analytics event.
void OpenBook(const Book& book) {
  if (!book.panel) return;
  book.panel->gameObject()->SetActive(true);
  if (engine::Animator* animator = book.panel->_achivementsButton.get()) {
    // Stops the animation on the HUD's book button and hides that button's first child. The child
    // is picked by position, so the order of children under that button matters.
    animator->SetEnabled(false);
    Transform& button = animator->gameObject()->transform();
    if (button.childCount() > 0) button.GetChild(0)->gameObject()->SetActive(false);
  }
  if (book.manager) {
    book.manager->AnalyticEvent();
    book.manager->RefreshPlanner();
  }
}

void CloseBook(const Book& book) {
  if (!book.panel) return;
  // Marks and planner outlines are cleared while the panel is still active, before the whole tree
  // is switched off.
  book.panel->DeactivateAllExclams();
  if (book.manager) book.manager->ClearPlannerOutlines();
  book.panel->gameObject()->SetActive(false);
}

Book BuildBook(engine::Scene& scene, const BookSetup& setup) {
  engine::Scene::Batch batch(scene);
  Transform* layer = nullptr;
  // Uses the HUD's book layer when there is one; otherwise the book gets a canvas of its own, so
  // it can also be built without a HUD.
  if (setup.hud && setup.hud->widgets()._bookLayer) {
    layer = setup.hud->widgets()._bookLayer.get();
  } else {
    GameObject* canvas = scene.CreateObject("BookCanvas");
    canvas->AddComponent<engine::Canvas>()->SetFitInside(true);
    layer = &canvas->transform();
  }

  auto* root = scene.CreateObject("Book", layer)->AddComponent<RectTransform>();
  root->Stretch();
  // The sheet takes the pointer across the whole screen, so presses beside the pages do not reach
  // the world behind the open book.
  Plate(root, kSheet, 0, true);
  // The pages are a column of the reference's width down the middle: the whole screen on a phone,
  // centred on the sheet in a landscape window.
  auto* column = Rect(scene, "Column", &root->transform(), {0.5f, 0.0f}, {0.5f, 0.0f}, {1080, 0}, {0, 0});
  // Splits the anchors between the top and bottom edges while both stay centred in x, so the
  // column follows the screen's height and keeps its width of 1080.
  column->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
  Transform* b = &column->transform();
  Label(At(scene, "Title", b, {0, 56}, {1080, 110}), "Collection book", 76, kGold);
  auto* close = Rect(scene, "CloseBook", b, {1.0f, 0.0f}, {1.0f, 0.0f}, {110, 110}, {-30, 56});
  Plate(close, kTabOff, 55, true);
  auto* closeButton = close->gameObject()->AddComponent<engine::Button>();
  Label(At(scene, "Label", &close->transform(), {0, 0}, {110, 110}), "x", 66, kCream);

  // Sits on the root itself, which is why switching panel->gameObject() shows or hides the entire
  // book.
  auto* panel = root->gameObject()->AddComponent<BookPanel>();
  panel->_selectedColor = kGold;
  panel->_unselectedColor = kTabOff;
  panel->_bookPanelPrefab = &AnimalCardTemplate();
  panel->_rarePanelPrefab = &RarityHeaderTemplate();
  panel->_partPanelPrefab = &PartCardTemplate();
  panel->_rowPartPanelPrefab = &RowTemplate();

  // Main tabs: 0 the part pages, 1 the species.
  const std::array<const char*, 2> mainNames = {"PartsTab", "AnimalsTab"};
  const std::array<const char*, 2> mainLabels = {"Parts", "Animals"};
  // Starts below the tabs, which end at 190 + 120 = 310, and reaches 330 + 1590 = 1920, the foot
  // of the page.
  auto* parts = At(scene, "PartsPage", b, {0, 330}, {1080, 1590});
  auto* animals = At(scene, "AnimalsPage", b, {0, 330}, {1080, 1590});
  const std::array<RectTransform*, 2> mainPages = {parts, animals};
  engine::Ref<BookPanel> panelRef = panel;
  for (int i = 0; i < 2; ++i) {
    // Tabs start at x 60 and 550 and are 470 wide, which leaves 20 between them and 60 at either
    // side.
    Tab tab = MakeTab(scene, mainNames[i], b, {60.0f + 490.0f * static_cast<float>(i), 190}, {470, 120},
                      mainLabels[i]);
    // Captures a Ref and the index by value: the loop variable is gone by the time of a click, and
    // a panel that no longer exists is skipped.
    tab.button->OnClick.Subscribe([panelRef, i] {
      if (BookPanel* p = panelRef.get()) p->SelectMainPanel(i);
    });
    // The three lists run in parallel, so entry i of each must belong to the tab that calls
    // SelectMainPanel(i).
    panel->_mainPanels.emplace_back(mainPages[i]->gameObject());
    panel->_mainButtons.emplace_back(tab.image);
    panel->_mainPanelExclams.emplace_back(tab.mark);
  }

  // Part tabs and pages: 0 heads, 1 legs, 2 bodies.
  const std::array<const char*, 3> partTabs = {"HeadsTab", "LegsTab", "BodiesTab"};
  const std::array<const char*, 3> partPages = {"HeadsPage", "LegsPage", "BodiesPage"};
  const std::array<const char*, 3> partLabels = {"Heads", "Legs", "Bodies"};
  std::array<RectTransform*, 3> contents{};
  for (int i = 0; i < 3; ++i) {
    // Starts at 60, 386 and 712 with a width of 306, again with 20 between tabs; the last ends at
    // 1018.
    Tab tab = MakeTab(scene, partTabs[i], &parts->transform(), {60.0f + 326.0f * static_cast<float>(i), 10},
                      {306, 104}, partLabels[i]);
    tab.button->OnClick.Subscribe([panelRef, i] {
      if (BookPanel* p = panelRef.get()) p->SelectPartPanel(i);
    });
    auto* page = At(scene, partPages[i], &parts->transform(), {40, 150}, {kPageWidth, 1420});
    RectTransform* content = ScrollPage(scene, "Scroll", &page->transform(), {0, 0}, {kPageWidth, 1420});
    auto* layout = content->gameObject()->AddComponent<engine::VerticalLayout>();
    layout->SetSpacing(18);
    // Grows the content from its height of 0 to fit its children: three part rows need 3 * 280 + 2
    // * 18 = 876 before padding.
    layout->SetFitHeight(true);
    layout->SetPadding({0, 0, 0, 40});
    contents[static_cast<std::size_t>(i)] = content;
    panel->_partPanels.emplace_back(page->gameObject());
    panel->_partButtons.emplace_back(tab.image);
    panel->_partPanelExclams.emplace_back(tab.mark);
  }
  // Relies on the loop's order of heads, legs, bodies; reordering the arrays above without these
  // lines would put cards on the wrong page.
  panel->_headsContent = &contents[0]->transform();
  panel->_legsContent = &contents[1]->transform();
  panel->_bodiesContent = &contents[2]->transform();

  RectTransform* animalContent = ScrollPage(scene, "Scroll", &animals->transform(), {40, 20}, {kPageWidth, 1550});
  auto* grid = animalContent->gameObject()->AddComponent<engine::GridLayout>();
  grid->SetColumns(3);
  grid->SetCellSize(kAnimalCard);
  // Three cards take 948 of the 1000, so the two gaps are 26 each. The 3 and 2 here go with
  // SetColumns(3).
  grid->SetSpacing({(kPageWidth - 3 * kAnimalCard.x) / 2.0f, 24});
  grid->SetFitHeight(true);
  grid->SetPadding({0, 0, 0, 40});
  panel->_animalsContent = &animalContent->transform();

  // Lives outside the book's root, so the manager's object stays active while the book is closed.
  GameObject* bookObject = scene.CreateObject("BookManager");
  auto* manager = bookObject->AddComponent<BookManager>();
  manager->SetAnimalStorage(setup.animalStorage);
  manager->SetAnimalManager(setup.animalManager);
  manager->SetBookPanel(panel);

  engine::Ref<BookManager> managerRef = manager;
  if (setup.hud) {
    // Without this button nothing here opens the book, and a caller has to use OpenBook directly.
    // A button without an animator leaves _achivementsButton null, which OpenBook checks for.
    if (GameObject* button = setup.hud->widgets()._bookButton.get()) {
      panel->_achivementsButton = button->GetComponent<engine::Animator>();
      if (auto* press = button->GetComponent<engine::Button>())
        press->OnClick.Subscribe([managerRef, panelRef] { OpenBook({managerRef.get(), panelRef.get()}); });
    }
  }
  // Builds the pair afresh on each click, so a manager or panel that has gone arrives as null and
  // CloseBook skips it.
  closeButton->OnClick.Subscribe([managerRef, panelRef] { CloseBook({managerRef.get(), panelRef.get()}); });
  // Comes last, once everything is built and wired, so the book starts closed until OpenBook
  // switches it on.
  root->gameObject()->SetActive(false);
  return {manager, panel};
}

}  // namespace game
