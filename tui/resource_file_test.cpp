/*
 * Checks resource files by building them with Writer and reading them back, mostly in memory.
 * Build makes a good file from a list of keys, and the damage tests alter copies of its bytes and
 * expect a status instead of a wrong object. The disk tests cover what memory cannot show: the
 * temporary file, the rename and a write that fails halfway.
 */
#include "tui/resource_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/bytes.h"
#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "platform/temp_dir.h"
#include "tui/collection.h"
#include "tui/stream_file.h"

namespace calvora::tui {
namespace {

const StreamRegistry& Registry() {
  static StreamRegistry r;
  // The size test lets the kinds be registered on the first call only.
  if (r.size() == 0) RegisterCollectionKinds(r);
  return r;
}

std::unique_ptr<TextCollection> Texts(std::initializer_list<std::string> texts) {
  auto c = std::make_unique<TextCollection>();
  for (const auto& t : texts) c->add(t);
  return c;
}

// The object under each key is a collection of two texts, the key and "value of " plus the key, so
// a test can tell whose object it got.
std::vector<uint8_t> Build(const std::vector<std::string>& keys) {
  ResourceFile::Writer w(Registry());
  for (const auto& k : keys) {
    auto c = Texts({k, "value of " + k});
    EXPECT_EQ(w.put<Object>(k, c.get()), stOk);
  }
  MemoryStream m;
  EXPECT_EQ(w.write(m), stOk);
  return m.takeBytes();
}

ResourceFile Open(std::vector<uint8_t> bytes) {
  return ResourceFile(std::make_unique<MemoryStream>(std::move(bytes)), Registry());
}

TEST(ResourceFile, ManyKeysComeBackInKeyOrder) {
  std::vector<std::string> keys;
  // 7919 and 1000 share no factor, so the 600 numbers are all different and no key replaces
  // another.
  for (int i = 0; i < 600; ++i) keys.push_back("Key" + std::to_string(i * 7919 % 1000));
  keys.push_back("MenuBar");
  keys.push_back("ApptDialog");
  // A fixed seed makes the shuffled order the same on each run.
  std::mt19937 rng(5);
  std::shuffle(keys.begin(), keys.end(), rng);
  ResourceFile f = Open(Build(keys));
  ASSERT_TRUE(f.ok());
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(f.keys(), keys);
  auto menu = f.get<Object>("MenuBar");
  auto* texts = dynamic_cast<TextCollection*>(menu.get());
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->textAt(1), "value of MenuBar");
  EXPECT_EQ(f.get<Object>("NoSuchKey"), nullptr);
  EXPECT_EQ(f.get<Object>("menubar"), nullptr);  // keys are case-sensitive
  EXPECT_TRUE(f.ok());                           // a missing key is no failure
}

TEST(ResourceFile, EmptyFileAndReplacedKey) {
  ResourceFile::Writer w(Registry());
  MemoryStream empty;
  w.write(empty);
  // With no objects and no index entries, only the header and the checksum remain, 16 + 4 = 20
  // bytes.
  EXPECT_EQ(empty.size(), kResourceHeaderSize + kResCrcSize);
  EXPECT_EQ(Open(empty.bytes()).count(), 0);
  auto a = Texts({"a"});
  auto b = Texts({"b"});
  w.put<Object>("K", a.get());
  w.put<Object>("K", b.get());
  // 256 is one more than the length byte of an index entry can hold. Neither refused put may add a
  // key, which the count of 1 below confirms.
  EXPECT_EQ(w.put<Object>(std::string(256, 'k'), a.get()), stError);
  EXPECT_EQ(w.put<Object>("", a.get()), stError);
  MemoryStream m;
  w.write(m);
  ResourceFile f = Open(m.takeBytes());
  ASSERT_EQ(f.count(), 1);
  auto got = f.getAs<Object, TextCollection>("K");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->textAt(0), "b");
  EXPECT_EQ((f.getAs<Object, Collection>("K")) != nullptr, true);  // a base kind will do
  // Other is not a base of the stored collection, so the read must fail. This comes last because
  // the error stays on the stream.
  struct Other : Object {};
  EXPECT_EQ((f.getAs<Object, Other>("K")), nullptr);
  EXPECT_EQ(f.errorInfo(), siWrongKind);
}

TEST(ResourceFile, DamagedFilesGiveAStatus) {
  std::vector<uint8_t> good = Build({"Alpha", "Beta", "Gamma"});
  uint32_t index_at = get_u32le(good.data() + kResIndexOffsetOffset);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // In the index byte case, index_at + 2 is the second letter of the first key. Flipping 0x20
  // turns "Alpha" into "ALpha", which still sorts before "Beta", so it is the checksum that has to
  // notice.
  const Case cases[] = {
      {"too short", [](auto& b) { b.resize(10); }},
      {"magic", [](auto& b) { b[0] = 'X'; }},
      {"version", [](auto& b) { b[kResVersionOffset] = 2; }},
      {"index offset past end", [](auto& b) { put_u32le(b.data() + 8, 0xFFFFFFF0u); }},
      {"absurd count", [](auto& b) { put_u32le(b.data() + 12, 0x7FFFFFFFu); }},
      {"index byte", [&](auto& b) { b[index_at + 2] ^= 0x20; }},
      {"truncated", [](auto& b) { b.pop_back(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.damage(bytes);
    ResourceFile f = Open(bytes);
    EXPECT_FALSE(f.ok());
    EXPECT_EQ(f.count(), 0);
    EXPECT_EQ(f.get<Object>("Alpha"), nullptr);
  }
}

TEST(ResourceFile, EveryOneByteMutationIsAStatusOrAnObject) {
  std::vector<uint8_t> good = Build({"A", "B"});
  for (size_t i = 0; i < good.size(); ++i) {
    for (uint8_t x : {0x01, 0x80, 0xFF}) {
      auto bytes = good;
      bytes[i] ^= x;
      ResourceFile f = Open(bytes);
      for (const char* k : {"A", "B"}) {
        auto obj = f.get<Object>(k);
        // A changed byte inside a text may still load as an object, which is allowed. Once "A" has
        // failed the stream keeps its error, so "B" passes on the status.
        EXPECT_TRUE(obj != nullptr || !f.ok() || !f.contains(k)) << i;
      }
    }
  }
}

class ResourceFileDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = tmp_ / "TEST.REZ";
    FaultReset();
  }
  // Faults are cleared after the test as well, so one still armed cannot reach the next test.
  void TearDown() override { FaultReset(); }
  TempDir tmp_;
  std::string path_;
};

TEST_F(ResourceFileDisk, SaveOpenAndAFullDiskKeepsTheOldFile) {
  ResourceFile::Writer w(Registry());
  auto c = Texts({"one"});
  w.put<Object>("First", c.get());
  ASSERT_EQ(w.save(path_), stOk);
  auto f = ResourceFile::open(path_, Registry());
  ASSERT_TRUE(f->ok());
  EXPECT_EQ(f->keys(), std::vector<std::string>{"First"});

  // The writer still holds "First", so the second save would store both objects. The new one has
  // over 40,000 bytes of text.
  auto big = std::make_unique<TextCollection>(200, 10);
  for (int i = 0; i < 200; ++i)
    big->add(std::string(200, static_cast<char>('A' + i % 26)) + std::to_string(i));
  w.put<Object>("Second", big.get());
  FaultReset();  // counts from here
  FaultShortWriteNth(1, 100);
  int info = 0;
  EXPECT_EQ(w.save(path_, &info), stWriteError);
  EXPECT_EQ(info, kDosDiskFull);
  // The failed save must remove its temporary file and leave the old target readable with its
  // single key.
  EXPECT_FALSE(std::filesystem::exists(path_ + ".new"));
  auto again = ResourceFile::open(path_, Registry());
  EXPECT_EQ(again->keys(), std::vector<std::string>{"First"});

  // open returns an object even when the file cannot be opened; the constructor then skips the
  // index and the stream's status tells why.
  auto missing = ResourceFile::open(tmp_ / "NONE.REZ", Registry());
  EXPECT_EQ(missing->status(), stInitError);
  EXPECT_EQ(missing->errorInfo(), kDosFileNotFound);
}

}  // namespace
}  // namespace calvora::tui
