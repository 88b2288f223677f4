/*
 * Checks that ParamText fills its format from a binary record. The helpers build records byte by
 * byte in the documented layout, and the tests pass them through setData, directly or through the
 * owning dialog, then compare the shown text. The last test damages a stored ParamText and expects
 * the load to fail.
 */
#include "tui/param_text.h"

#include "platform/bytes.h"
#include "tui/dialog.h"
#include "tui/framework_kinds.h"
#include "tui/objstream.h"
#include "tui/tui_test_fixture.h"

namespace calvora::tui {
namespace {

std::vector<uint8_t> Int(int32_t v) {
  std::vector<uint8_t> b(4);
  put_u32le(b.data(), static_cast<uint32_t>(v));
  return b;
}

// Length byte, then the characters, padded with zeros to the fixed 256 bytes that %s takes. The
// copy is unchecked, so t must be at most 255 bytes.
std::vector<uint8_t> Text(const std::string& t) {
  std::vector<uint8_t> b(256, 0);
  b[0] = static_cast<uint8_t>(t.size());
  std::copy(t.begin(), t.end(), b.begin() + 1);
  return b;
}

std::vector<uint8_t> Record(std::initializer_list<std::vector<uint8_t>> fields) {
  std::vector<uint8_t> out;
  for (const auto& f : fields) out.insert(out.end(), f.begin(), f.end());
  return out;
}

TEST(ParamText, FormatsEveryDirective) {
  struct Case {
    const char* format;
    std::vector<uint8_t> rec;
    const char* shown;
  };
  const Case cases[] = {
      {"%d records", Int(-42), "-42 records"},
      {"[%5d][%-5d][%05d]", Record({Int(-7), Int(7), Int(-7)}), "[   -7][7    ][-0007]"},
      {"%u %x", Record({Int(-1), Int(0xBEEF)}), "4294967295 BEEF"},
      {"%s: %-6s|%6s", Record({Text("Name"), Text("ab"), Text("cd")}), "Name: ab    |    cd"},
      {"%c%c", Record({{'o'}, {'k'}}), "ok"},
      {"100%% done", {}, "100% done"},
      // Not directives: shown as they stand, take nothing.
      {"%q %", {}, "%q %"},
      {"%-", {}, "%-"},
      // A width is bounded.
      {"%999d|", Int(1), nullptr},
  };
  for (const Case& c : cases) {
    ParamText t(Rect(0, 0, 40, 1), c.format);
    // The record's size must match before setData, which gets a bare pointer and no length.
    ASSERT_EQ(t.dataSize(), c.rec.size()) << c.format;
    if (!c.rec.empty()) t.setData(c.rec.data());
    std::string text = t.getText();
    if (c.shown) {
      EXPECT_EQ(text, c.shown) << c.format;
    } else {
      // Width 999 is held to 255 columns, and the '|' after it makes 256.
      EXPECT_EQ(text.size(), 256u) << c.format;
    }
    // getData must give back the same bytes, including the zero padding behind a short text.
    std::vector<uint8_t> back(t.dataSize());
    t.getData(back.data());
    EXPECT_EQ(back, c.rec) << c.format;
  }
}

TEST(ParamText, ParametersAreBounded) {
  std::string many;
  // 19 directives, of which 16 take 4 bytes each, so the record is 64 bytes.
  for (int i = 0; i < kMaxParams + 3; ++i) many += "%d,";
  ParamText t(Rect(0, 0, 40, 1), many);
  EXPECT_EQ(t.paramCount, kMaxParams);
  EXPECT_EQ(t.dataSize(), 4u * kMaxParams);
  // The directives past the bound stay as text.
  EXPECT_EQ(t.getText().substr(t.getText().size() - 9), "%d,%d,%d,");
  // A record shorter than the format asks: the rest stays as text.
  EXPECT_EQ(formatParams("%d and %d", Int(5).data(), 4), "5 and %d");
}

using ParamTextView = TuiTest;

TEST_F(ParamTextView, DrawsTheFilledInTextAndFollowsSetData) {
  auto d = std::make_unique<Dialog>(Rect(0, 0, 40, 6), "Count");
  auto* t = d->add<ParamText>(Rect(2, 2, 38, 3),
                              "\x03"
                              "%d of %d done");
  app->desktop->insert(std::move(d));
  auto rec = Record({Int(3), Int(12)});
  // A dialog's data record reaches the text through the group.
  t->owner->setData(rec.data());
  app->flush();
  EXPECT_TRUE(screen.find("3 of 12 done"));
  int x = 0;
  screen.find("3 of 12 done", &x);
  // The view is 36 columns wide from column 2 and the text has 12 characters, so it starts at 2 +
  // 12 = 14.
  EXPECT_EQ(x, 2 + (36 - 12) / 2);  // centred
}

TEST(ParamTextStream, CountOrRecordThatDisagreesWithTheFormatIsDamage) {
  StreamRegistry reg;
  RegisterFrameworkKinds(reg);
  ParamText t(Rect(0, 0, 20, 1), "%d/%d");
  MemoryStream m;
  ObjStream out(m, reg);
  out.writeObject<View>(&t);
  auto bytes = m.takeBytes();
  // Number (2), view (22), format (2 + 5), then the count and the record.
  const size_t count = 31;
  // The first damage claims 3 parameters where the format has 2. The second cuts the record from 8
  // bytes to 7 and corrects its stored length to match, so the stream itself is consistent and
  // only the check against the format's layout can reject it.
  for (auto damage : {+[](std::vector<uint8_t>& b) { put_u16le(b.data() + count, 3); },
                      +[](std::vector<uint8_t>& b) {
                        put_u16le(b.data() + count + 2, 7);
                        b.resize(b.size() - 1);
                      }}) {
    auto damaged = bytes;
    damage(damaged);
    MemoryStream in(damaged);
    ObjStream s(in, reg);
    EXPECT_EQ(s.readObject<View>(), nullptr);
    EXPECT_EQ(s.errorInfo(), siBadValue);
  }
}

}  // namespace
}  // namespace calvora::tui
