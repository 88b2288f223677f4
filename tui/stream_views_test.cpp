/*
 * Builds a sample of each registered view kind, sends it through a memory stream and checks that
 * the copy stores the same bytes, holds the same data and draws the same cells. Samples() supplies
 * the factories, Write() and Read() are the two halves of the trip, and Steady() and Drawn() make
 * the pictures comparable. Further tests follow collections, references and menus through the same
 * trip, then damage stored bytes and expect the reader to answer with a status. The round trips
 * share one registry, built on first use.
 */
#include "tui/framework_kinds.h"
#include "tui/stream_kinds.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/bytes.h"
#include "platform/temp_dir.h"
#include "tui/background.h"
#include "tui/button.h"
#include "tui/check_boxes.h"
#include "tui/collection.h"
#include "tui/desktop.h"
#include "tui/dialog.h"
#include "tui/help_window.h"
#include "tui/history.h"
#include "tui/input_line.h"
#include "tui/label.h"
#include "tui/list_box.h"
#include "tui/menu_bar.h"
#include "tui/menu_box.h"
#include "tui/param_text.h"
#include "tui/radio_buttons.h"
#include "tui/scroll_bar.h"
#include "tui/scroller.h"
#include "tui/static_text.h"
#include "tui/status_line.h"
#include "tui/std_calculator.h"
#include "tui/std_calendar.h"
#include "tui/std_chdir_dialog.h"
#include "tui/std_clock.h"
#include "tui/std_color_dialog.h"
#include "tui/std_file_dialog.h"
#include "tui/std_file_viewer.h"
#include "tui/std_heap_view.h"
#include "tui/std_mouse_dialog.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

const StreamRegistry& Registry() {
  static StreamRegistry r = [] {
    StreamRegistry reg;
    RegisterFrameworkKinds(reg);
    RegisterFrameworkKinds(reg);  // a second registration changes nothing
    return reg;
  }();
  return r;
}

// EXPECT only records a failure, so after a failed write the caller still gets whatever bytes were
// stored.
std::vector<uint8_t> Write(const View* v) {
  MemoryStream m;
  ObjStream s(m, Registry());
  s.writeObject(v);
  EXPECT_TRUE(s.ok()) << s.status() << ":" << s.errorInfo();
  return m.takeBytes();
}

// The two pointers are optional outputs, filled whether or not a view came back.
std::unique_ptr<View> Read(const std::vector<uint8_t>& bytes, int* status = nullptr, int* info = nullptr) {
  MemoryStream m(bytes);
  ObjStream s(m, Registry());
  auto v = s.readObject<View>();
  if (status) *status = s.status();
  if (info) *info = s.errorInfo();
  // A loader that reads less than its writer stored leaves bytes over here. After a failed read
  // the position says nothing, so it is checked only when there is a view.
  if (v) {
    EXPECT_EQ(m.remaining(), 0u);
  }
  return v;
}

// Searches the direct sub-views only, in list order, without entering nested groups. A class
// derived from T matches too; the result is null when there is no match.
template <class T>
T* First(const Group& g) {
  for (View* v : g.subviews()) {
    if (auto* t = dynamic_cast<T*>(v)) return t;
  }
  return nullptr;
}

// Controls that others point to are added first: the label needs the input line, the list box its
// scroll bar. These pointers become the peer references that later tests follow or redirect.
std::unique_ptr<Dialog> EveryControl() {
  auto d = std::make_unique<Dialog>(Rect(2, 1, 52, 18), "Every control");
  auto* name = d->add<InputLine>(Rect(12, 2, 32, 3), 30);
  name->setText("Calvora");
  d->add<Label>(Rect(2, 2, 11, 3), "~N~ame", name);
  auto* checks = d->add<CheckBoxes>(Rect(3, 5, 20, 7), std::vector<std::string>{"~B~old", "~I~talic"});
  checks->value = 2;
  auto* radios =
      d->add<RadioButtons>(Rect(22, 5, 40, 8), std::vector<std::string>{"~L~eft", "~C~entre", "~R~ight"});
  radios->value = 1;
  auto* bar = d->add<ScrollBar>(Rect(20, 9, 21, 13));
  d->add<ListBox>(Rect(3, 9, 20, 13), 1, bar);
  // The text is two adjacent literals because a hex escape takes in every hex digit after it:
  // written as one, \x03 would run on into the C and e of Centred.
  d->add<StaticText>(Rect(22, 9, 46, 12),
                     "\x03"
                     "Centred static text that wraps over lines");
  d->add<Button>(Rect(28, 14, 38, 16), "~O~K", cmOK, bfDefault);
  d->add<Button>(Rect(39, 14, 49, 16), "Cancel", cmCancel, bfNormal);
  // Done once every control is in place; ReferencesAndDataRecordSurvive compares the dialog's
  // current view by index.
  radios->select();
  return d;
}

// Nests three menus (bar, File, More), so the stored form has to recurse. MenusKeepEveryField
// reads items by position: inside File, 0 is Open, 1 the separator, 2 More and 3 Exit.
std::shared_ptr<Menu> SampleMenu() {
  auto m = std::make_shared<Menu>();
  m->items.push_back(subMenu("~F~ile", {menuItem("~O~pen...", 1000, 0x3D00, 5, "F3"), menuSeparator(),
                                        subMenu("~M~ore", {menuItem("~D~eep", 1001)}),
                                        menuItem("E~x~it", cmQuit, 0x2D00, 0, "Alt+X")}));
  m->items.push_back(menuItem("~H~elp", cmHelp));
  m->defaultIndex = 1;
  return m;
}

// A text file for the file viewer's samples, made once per process (its
// directory goes when the process ends).
const std::string& SampleFile() {
  // Must be declared before path, whose initializer writes into this directory.
  static TempDir dir;
  static const std::string path = [] {
    std::string p = dir / "sample.txt";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before a
    // viewer opens it. The content mixes a tab, a CR LF ending, a 120-character line wider than
    // the sample views and a last line without a newline.
    std::ofstream(p) << "first line\n\tindented\r\n" << std::string(120, 'x') << "\nlast";
    return p;
  }();
  return path;
}

// One sample of every registered view kind, built as a program would.
std::map<uint16_t, std::function<std::unique_ptr<View>()>> Samples() {
  // Holds factories, not views, so a sample is built only when its turn comes and belongs to the
  // caller. A newly registered view kind needs an entry here, or
  // EveryKindRoundTripsItsBytesDataAndDrawing stops before its first round trip.
  std::map<uint16_t, std::function<std::unique_ptr<View>()>> s;
  s[kViewKind] = [] { return std::make_unique<View>(Rect(1, 1, 5, 3)); };
  s[kFrameKind] = [] { return std::make_unique<Frame>(Rect(0, 0, 20, 6)); };
  s[kScrollBarKind] = [] {
    auto b = std::make_unique<ScrollBar>(Rect(0, 0, 1, 8));
    // Five different numbers, so a loader that mixed up two of the fields would write back
    // different bytes.
    b->setParams(3, 0, 10, 4, 1);
    return b;
  };
  s[kScrollerKind] = [] {
    auto v = std::make_unique<Scroller>(Rect(0, 0, 20, 5), nullptr, nullptr);
    v->setLimit(50, 30);
    v->scrollTo(3, 7);
    return v;
  };
  s[kHistoryKind] = [] { return std::make_unique<History>(Rect(0, 0, 3, 1), nullptr, 7); };
  s[kParamTextKind] = [] {
    auto t = std::make_unique<ParamText>(Rect(0, 0, 30, 2), "%-5s|%03d|%X%x|%c|%%");
    // The record starts with a length byte, 2, and the characters "ok"; the next two values are
    // little-endian 32-bit numbers at 256 and 260, because the text field takes the first 256
    // bytes whatever its length.
    std::vector<uint8_t> rec(t->dataSize());
    rec[0] = 2;
    rec[1] = 'o';
    rec[2] = 'k';
    put_u32le(rec.data() + 256, 7);
    put_u32le(rec.data() + 260, 0xBEEF);
    rec[264] = '!';
    t->setData(rec.data());
    return t;
  };
  s[kDirListBoxKind] = [] {
    auto l = std::make_unique<DirListBox>(Rect(0, 0, 30, 8), nullptr);
    l->newDirectory(std::filesystem::current_path().string());
    return l;
  };
  s[kChDirDialogKind] = [] { return std::make_unique<ChDirDialog>(Point(2, 1)); };
  s[kGroupKind] = [] {
    auto g = std::make_unique<Group>(Rect(0, 0, 30, 5));
    g->add<StaticText>(Rect(0, 0, 10, 1), "in a group");
    return g;
  };
  s[kWindowKind] = [] {
    auto w = std::make_unique<Window>(Rect(3, 2, 40, 12), "A window", 3);
    w->standardScrollBar(true);
    return w;
  };
  s[kDialogKind] = [] { return EveryControl(); };
  s[kInputLineKind] = [] {
    auto l = std::make_unique<InputLine>(Rect(0, 0, 12, 1), 40);
    // These 31 characters do not fit the 12 columns of the view, so text outside the visible part
    // has to survive as well.
    l->setText("some text longer than the field");
    return l;
  };
  s[kButtonKind] = [] { return std::make_unique<Button>(Rect(0, 0, 10, 2), "~G~o", 1234, bfDefault); };
  s[kRadioButtonsKind] = [] {
    auto r = std::make_unique<RadioButtons>(Rect(0, 0, 14, 2), std::vector<std::string>{"~A~", "~B~"});
    r->value = 1;
    return r;
  };
  s[kCheckBoxesKind] = [] {
    auto c = std::make_unique<CheckBoxes>(Rect(0, 0, 14, 3), std::vector<std::string>{"~X~", "~Y~", "~Z~"});
    c->value = 5;
    return c;
  };
  s[kListBoxKind] = [] { return std::make_unique<ListBox>(Rect(0, 0, 12, 4), 2, nullptr); };
  // 300 characters are more than the 255 a length byte can count, so this text needs the 16-bit
  // length of a long text.
  s[kStaticTextKind] = [] { return std::make_unique<StaticText>(Rect(0, 0, 20, 3), std::string(300, 'w')); };
  s[kLabelKind] = [] { return std::make_unique<Label>(Rect(0, 0, 8, 1), "~L~abel", nullptr); };
  s[kBackgroundKind] = [] { return std::make_unique<Background>(Rect(0, 0, 10, 3), 0xB1); };
  s[kDesktopKind] = [] {
    auto d = std::make_unique<Desktop>(Rect(0, 0, 40, 10));
    d->insert(std::make_unique<Window>(Rect(1, 1, 20, 6), "Inside", 1));
    return d;
  };
  s[kMenuBarKind] = [] { return std::make_unique<MenuBar>(Rect(0, 0, 40, 1), SampleMenu()); };
  s[kMenuBoxKind] = [] {
    return std::make_unique<MenuBox>(Rect(0, 0, 1, 1), SampleMenu()->items[0].subMenu, nullptr,
                                     Rect(0, 0, 60, 20));
  };
  s[kStatusLineKind] = [] {
    // The two ranges meet without a gap, 0 to 99 and 100 to 0xFFFF, and each has its own items, so
    // both the list of definitions and the lists inside it are stored.
    std::vector<StatusDef> defs = {{0, 99, {{"~Alt+X~ Exit", 0x2D00, cmQuit}, {"", 0x3B00, cmHelp}}},
                                   {100, 0xFFFF, {{"~F10~ Menu", 0x4400, cmMenu}}}};
    return std::make_unique<StatusLine>(Rect(0, 0, 40, 1), defs);
  };
  s[kHelpViewerKind] = [] {
    return std::make_unique<HelpViewer>(Rect(0, 0, 30, 5), nullptr, nullptr, nullptr, 7);
  };
  s[kHelpWindowKind] = [] { return std::make_unique<HelpWindow>(nullptr, 3); };
  s[kClockViewKind] = [] { return std::make_unique<ClockView>(Rect(0, 0, 9, 1)); };
  s[kHeapViewKind] = [] { return std::make_unique<HeapView>(Rect(0, 0, 9, 1)); };
  s[kCalendarViewKind] = [] {
    auto c = std::make_unique<CalendarView>(Rect(0, 0, 22, 8));
    c->stepMonth(5);
    return c;
  };
  s[kCalendarWindowKind] = [] { return std::make_unique<CalendarWindow>(Point(4, 2)); };
  s[kCalcDisplayKind] = [] {
    auto d = std::make_unique<CalcDisplay>(Rect(0, 0, 22, 1));
    // The keys end on an operator, so the display is saved in the middle of a calculation and not
    // in its starting state.
    for (char k : std::string("12+0.5*")) d->calcKey(k);
    return d;
  };
  s[kCalculatorKind] = [] { return std::make_unique<Calculator>(Point(10, 3)); };
  s[kFileViewerKind] = [] {
    auto v = std::make_unique<FileViewer>(Rect(0, 0, 30, 3), nullptr, nullptr, SampleFile());
    v->scrollTo({4, 1});
    return v;
  };
  s[kFileWindowKind] = [] { return std::make_unique<FileWindow>(SampleFile(), Rect(0, 0, 40, 10)); };
  s[kMouseDialogKind] = [] { return std::make_unique<MouseDialog>(Point(5, 2)); };
  s[kClickTesterKind] = [] { return std::make_unique<ClickTester>(Rect(0, 0, 18, 1)); };
  s[kColorSelectorKind] = [] {
    auto c = std::make_unique<ColorSelector>(Rect(0, 0, 12, 4), ColorSelector::Kind::Foreground);
    c->setColor(9);
    return c;
  };
  s[kMonoSelectorKind] = [] { return std::make_unique<MonoSelector>(Rect(0, 0, 15, 4)); };
  s[kColorDisplayKind] = [] { return std::make_unique<ColorDisplay>(Rect(0, 0, 12, 2), "Text "); };
  s[kColorGroupListKind] = [] {
    return std::make_unique<ColorGroupList>(Rect(0, 0, 15, 8), nullptr, StandardColorGroups());
  };
  s[kColorItemListKind] = [] {
    return std::make_unique<ColorItemList>(Rect(0, 0, 15, 8), nullptr, StandardColorGroups()[5].items);
  };
  s[kFileDialogKind] = [] {
    // Opens on the sample's temporary directory, so the listing does not depend on where the tests
    // are run.
    return std::make_unique<FileDialog>(Point(3, 1), "*.txt", "Open a file",
                                        std::filesystem::path(SampleFile()).parent_path().string());
  };
  s[kFileInputLineKind] = [] { return std::make_unique<FileInputLine>(Rect(0, 0, 20, 1), 79); };
  s[kFileListKind] = [] { return std::make_unique<FileList>(Rect(0, 0, 20, 5), nullptr); };
  s[kFileInfoPaneKind] = [] { return std::make_unique<FileInfoPane>(Rect(0, 0, 40, 2)); };
  s[kColorDialogKind] = [] {
    auto d = std::make_unique<ColorDialog>(Point(2, 1), kAppPaletteSize, StandardColorGroups());
    std::vector<uint8_t> rec(d->dataSize());
    // The palette record is a count byte followed by the entries, so entry i sits at i + 1: entry
    // 5 gets 0x15 and goes to rec[6]. Differing neighbours make a shifted palette visible.
    rec[0] = kAppPaletteSize;
    for (int i = 0; i < kAppPaletteSize; ++i) rec[i + 1] = static_cast<uint8_t>(0x10 + i);
    d->setData(rec.data());
    return d;
  };
  return s;
}

// The gadgets show the time and the free memory, which move on between
// two drawings: both copies are given the same fixed sources.
void Steady(View* v) {
  if (auto* c = dynamic_cast<ClockView*>(v)) {
    c->now = [] {
      std::tm t{};
      t.tm_hour = 12;
      return t;
    };
    // Must follow the change of source, so that the gadget picks up 12:00:00 before it is drawn.
    c->update();
  }
  if (auto* h = dynamic_cast<HeapView*>(v)) {
    h->available = [] { return std::optional<uint64_t>(4096); };
    h->update();
  }
  // Fixed for the same reason: midnight could pass between the two drawings.
  if (auto* c = dynamic_cast<CalendarView*>(v)) c->today = {2024, 2, 14};
  // Goes down through nested groups, since a calendar or gadget may sit inside a window.
  if (auto* g = dynamic_cast<Group*>(v)) {
    for (View* sub : g->subviews()) Steady(sub);
  }
}

class StreamViewsTest : public TuiTest {
 public:
  // What the view draws: windows on the desktop, other views inside a
  // dialog (so that every palette index maps).
  CellBuffer Drawn(std::unique_ptr<View> v) {
    // Kept because v is empty after the move; the desktop or the host owns the view from then on.
    View* raw = v.get();
    if (dynamic_cast<Window*>(raw) != nullptr) {
      app->desktop->insert(std::move(v));
    } else {
      auto host = std::make_unique<Dialog>(Rect(0, 0, 70, 20), "Host");
      // Both copies get the same place inside the host, clear of its top left border. Windows keep
      // their own origin, so a wrongly loaded one shows as a difference.
      raw->origin = {1, 1};
      host->insert(std::move(v));
      raw = app->desktop->insert(std::move(host));
    }
    app->flush();
    // A copy, taken while the view is still on the screen; the removal and flush below change the
    // screen's cells.
    CellBuffer cells = screen.cells();
    auto back = app->desktop->remove(raw);
    // Repaints the desktop without the view, so the next drawing starts from the same background.
    app->flush();
    return cells;
  }
};

TEST_F(StreamViewsTest, EveryKindRoundTripsItsBytesDataAndDrawing) {
  auto samples = Samples();
  std::vector<uint16_t> missing;
  Registry().forEach([&](const StreamKind& k) {
    // Only kinds rooted in View need a sample here; those rooted in Object are covered by
    // CollectionKindsRoundTrip.
    if (k.root == typeid(View) && !samples.count(k.number)) missing.push_back(k.number);
  });
  ASSERT_TRUE(missing.empty()) << "kinds without a sample, first " << missing.front();
  for (auto& [number, make] : samples) {
    SCOPED_TRACE("kind " + std::to_string(number));
    auto original = make();
    const View& o = *original;
    // typeid on a reference gives the class of the actual object, so a sample filed under another
    // kind's number is caught here.
    ASSERT_EQ(Registry().byType(typeid(o))->number, number);
    auto bytes = Write(original.get());
    // A stored object begins with its kind number, which is how the reader finds the loader.
    ASSERT_EQ(get_u16le(bytes.data()), number);
    int status = 0;
    int info = 0;
    auto loaded = Read(bytes, &status, &info);
    ASSERT_TRUE(loaded) << status << ":" << info;
    const View& l = *loaded;
    EXPECT_EQ(typeid(l), typeid(o));
    // Storing the copy again exposes a field that the loader dropped or changed, without comparing
    // the fields one by one.
    EXPECT_EQ(Write(loaded.get()), bytes);
    // ASSERT, because each getData below fills a buffer sized from its own view, and the
    // comparison makes sense only for equal sizes.
    ASSERT_EQ(loaded->dataSize(), original->dataSize());
    std::vector<uint8_t> a(original->dataSize()), b(loaded->dataSize());
    original->getData(a.data());
    loaded->getData(b.data());
    EXPECT_EQ(a, b);
    // Left until the bytes and data have been compared, so those checks see the views as built and
    // as loaded.
    Steady(original.get());
    Steady(loaded.get());
    // The two calls may run in either order; each takes its view off the desktop again, so neither
    // picture depends on the other. Both views are gone afterwards.
    EXPECT_TRUE(Drawn(std::move(original)) == Drawn(std::move(loaded)));
  }
}

// A view kind's registered name is the kind() of the objects it makes:
// every registered class names itself, and no two share a name.
TEST_F(StreamViewsTest, EveryViewKindIsNamedByItsKind) {
  std::set<std::string> names;
  Registry().forEach([&](const StreamKind& k) {
    // Comes before the root test, so names must be unique across collections as well as views.
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    if (k.root != typeid(View)) return;
    // create() returns the object as a pointer to its root, so this cast is valid only because
    // kinds with another root have returned above.
    std::unique_ptr<View> v(static_cast<View*>(k.create()));
    EXPECT_EQ(k.name, v->kind()) << k.number;
  });
  StreamRegistry r;
  r.add<View, Button>(kButtonKind, loadButton, storeButton);
  // Number 1012 is free in this registry and Label is not yet registered, so the name alone causes
  // the clash. The call sits in a lambda because the comma in the template arguments would split
  // the macro's argument.
  auto sameName = [&] { r.add<View, Label>(kButtonKind + 1000, "Button", nullptr, nullptr); };
  EXPECT_THROW(sameName(), std::logic_error);
}

TEST(StreamObjects, CollectionKindsRoundTrip) {
  TextCollection texts;
  texts.add("b");
  texts.add("a");
  FileCollection files;
  for (const char* n : {"zeta.txt", "..", "src", "alpha.txt"}) {
    auto e = std::make_unique<FileEntry>();
    e->name = n;
    // True for ".." and "src" only. The checks below expect those two ahead of alpha.txt, although
    // zeta.txt was inserted first.
    e->isDir = n[0] != 'z' && n[0] != 'a';
    // Too large for 32 bits, whose limit is 4294967295; the negative time below likewise tests the
    // sign.
    e->size = 5000000000ull;
    e->mtime = -5;
    files.insert(std::move(e));
  }
  EXPECT_EQ(files.entry(0)->name, "..");
  EXPECT_EQ(files.entry(1)->name, "src");
  EXPECT_EQ(files.entry(2)->name, "alpha.txt");
  DirCollection dirs;
  dirs.insert(std::make_unique<DirEntry>("/", "/"));
  dirs.insert(std::make_unique<DirEntry>("\xC0\xC4tmp", "/tmp"));
  // The list type is spelled out because the three addresses have different types and share only
  // the base Object.
  for (const Object* o : std::initializer_list<const Object*>{&texts, &files, &dirs}) {
    MemoryStream m;
    ObjStream out(m, Registry());
    out.writeObject(o);
    auto bytes = m.takeBytes();
    MemoryStream in(bytes);
    ObjStream s(in, Registry());
    auto back = s.readObject<Object>();
    ASSERT_TRUE(back);
    MemoryStream again;
    ObjStream w(again, Registry());
    w.writeObject(back.get());
    EXPECT_EQ(again.bytes(), bytes);
  }
}

TEST_F(StreamViewsTest, ReferencesAndDataRecordSurvive) {
  auto d = EveryControl();
  auto loaded = Read(Write(d.get()));
  auto* back = dynamic_cast<Dialog*>(loaded.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->subviews().size(), d->subviews().size());
  EXPECT_EQ(back->title, "Every control");
  // Pointers differ between the two dialogs, so references are compared by position: the copy's
  // frame must be its own sub-view at the index the original's frame has.
  EXPECT_EQ(back->frame, back->at(d->indexOf(d->frame)));
  EXPECT_EQ(back->indexOf(back->current), d->indexOf(d->current));
  auto* label = First<Label>(*back);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(First<Label>(*d), nullptr);
  EXPECT_EQ(back->indexOf(label->link), d->indexOf(First<Label>(*d)->link));
  // The link must lead into the loaded dialog, not back to the original, which is still alive
  // here.
  EXPECT_EQ(label->link->owner, back);
  ListBox* list = First<ListBox>(*back);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->vScrollBar, nullptr);
  EXPECT_EQ(list->vScrollBar->owner, back);
  EXPECT_EQ(list->list(), nullptr);
  // The data records agree but for the list box's (native) list pointer,
  // which is null in both.
  ASSERT_EQ(back->dataSize(), d->dataSize());
  std::vector<uint8_t> a(d->dataSize()), b(back->dataSize());
  d->getData(a.data());
  back->getData(b.data());
  EXPECT_EQ(a, b);
}

TEST_F(StreamViewsTest, MenusKeepEveryField) {
  MenuBar bar(Rect(0, 0, 40, 1), SampleMenu());
  auto loaded = Read(Write(&bar));
  auto* back = dynamic_cast<MenuBar*>(loaded.get());
  ASSERT_NE(back, nullptr);
  const MenuItem& file = back->menu->items[0];
  EXPECT_EQ(file.name, "~F~ile");
  ASSERT_TRUE(file.subMenu);
  EXPECT_EQ(file.subMenu->items[0].param, "F3");
  EXPECT_EQ(file.subMenu->items[0].keyCode, 0x3D00);
  EXPECT_EQ(file.subMenu->items[0].helpCtx, 5);
  EXPECT_TRUE(file.subMenu->items[1].isSeparator());
  EXPECT_EQ(file.subMenu->items[2].subMenu->items[0].command, 1001);
  EXPECT_EQ(back->menu->defaultIndex, 1);
}

TEST_F(StreamViewsTest, DamagedViewsGiveAStatus) {
  auto good = Write(EveryControl().get());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int info;
  };
  // Offsets count from the start of the stored dialog: the width is at 6 and the height at 8.
  // 30000 is over kMaxViewCoord (1024), 0xFFFF reads as -1 in a signed 16-bit field, and 60000 is
  // over kMaxSubViews (1024). A change to the stored form moves these offsets.
  const Case cases[] = {
      {"huge width", [](auto& b) { put_u16le(b.data() + 6, 30000); }, siBadValue},
      {"negative height", [](auto& b) { put_u16le(b.data() + 8, 0xFFFF); }, siBadValue},
      {"sub-view count", [](auto& b) { put_u16le(b.data() + 24, 60000); }, siBadCount},
      {"truncated", [](auto& b) { b.resize(b.size() - 3); }, siPastEnd},
      {"current past the group",
       [](auto& b) {
         // The dialog's fields after its group part: flags, zoom rect (8),
         // number, palette, title "Every control" (14), frame reference.
         size_t current = b.size() - 2 - 14 - 2 - 2 - 8 - 1 - 2;
         // The sum puts the reference 31 bytes before the end, its own 2 bytes included. 200 is a
         // valid number but lies beyond the sub-views this dialog has.
         put_u16le(b.data() + current, 200);
       },
       siBadReference},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.damage(bytes);
    int status = 0;
    int info = 0;
    // Damage anywhere, even in the last bytes, must yield no view at all, not a partly loaded one.
    EXPECT_EQ(Read(bytes, &status, &info), nullptr);
    EXPECT_NE(status, stOk);
    EXPECT_EQ(info, c.info);
  }
  // Every one-byte change gives an object or a status, never a crash.
  for (size_t i = 0; i < good.size(); i += 3) {
    auto bytes = good;
    // Flips four bits, so the byte always changes. The loop visits every third offset, and a
    // changed byte may still be valid, which is why a loaded view is accepted too.
    bytes[i] ^= 0x5A;
    int status = 0;
    auto v = Read(bytes, &status);
    EXPECT_TRUE(v != nullptr || status != stOk);
  }
}

TEST_F(StreamViewsTest, AReferenceToAViewOfAnotherKindIsDamage) {
  auto d = EveryControl();
  auto bytes = Write(d.get());
  ListBox* list = First<ListBox>(*d);
  ASSERT_NE(list, nullptr);
  // Only the pointer is cleared; the scroll bar stays in the dialog, so positions and the stored
  // length do not shift.
  list->vScrollBar = nullptr;
  auto with_none = Write(d.get());
  // The bytes differ only at the list's scroll bar reference; point it at
  // the frame instead.
  size_t at = 0;
  while (at < bytes.size() && bytes[at] == with_none[at]) ++at;
  ASSERT_LT(at, bytes.size());
  // References are 1-based, hence the + 1. They are little-endian and this dialog has few
  // sub-views, so the low byte, the first to differ, is enough to change the target.
  with_none[at] = static_cast<uint8_t>(d->indexOf(d->frame) + 1);
  int status = 0;
  int info = 0;
  // The frame exists, so the reference itself resolves; it is the cast to the list's scroll bar
  // type that fails once the group is complete.
  EXPECT_EQ(Read(with_none, &status, &info), nullptr);
  EXPECT_EQ(info, siWrongKind);
}

}  // namespace
}  // namespace calvora::tui
