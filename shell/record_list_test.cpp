#include "shell/record_list.h"

#include <gtest/gtest.h>

#include "shell/shell_streams.h"
#include "shell/shell_test_support.h"
#include "tui/objstream.h"

namespace calvora::shell {
namespace {

TEST(RecordListTest, DefaultHooks) {
  RecordList list;
  list.insert(std::make_unique<tui::TextItem>("a"));
  EXPECT_EQ(list.limit(), kRecordListLimit);
  EXPECT_EQ(list.delta(), kRecordListDelta);
  EXPECT_EQ(list.NewItem(tui::Point(1, 1)), nullptr);
  list.EditItem(tui::Point(1, 1), list.at(0));
  list.LoadItems();
  EXPECT_EQ(list.count(), 1);
  EXPECT_THROW(list.ItemText(list.at(0), 10), std::logic_error);
  // The address is kept before the removal, so the test can tell that the very same object comes
  // back.
  tui::Object* item = list.at(0);
  std::unique_ptr<tui::Object> taken = list.RemoveItem(item);
  EXPECT_EQ(taken.get(), item);  // taken out, not destroyed
  EXPECT_EQ(list.count(), 0);
}

TEST(RecordListTest, ItemTextsAreCutToTheWidthAsked) {
  TextRecordList list({"abcdef", "xy"});
  EXPECT_EQ(list.itemText(0, 3), "abc");
  EXPECT_EQ(list.LongestText(), 6);
  EXPECT_EQ(TextRecordList().LongestText(), 0);
}

TEST(RecordListTest, ReloadRequestIsTakenOnce) {
  TextRecordList list;
  EXPECT_FALSE(list.TakeReloadRequest());
  list.RequestReload();
  EXPECT_TRUE(list.TakeReloadRequest());
  EXPECT_FALSE(list.TakeReloadRequest());
}

TEST(RecordListTest, CollectionErrorText) {
  EXPECT_EQ(CollectionErrorText(-1, 7), "Collection Error -1:7");
  EXPECT_EQ(CollectionErrorText(-2, 16380), "Collection Error -2:16380");
}

TEST(RecordListDeathTest, IndexErrorEndsWith213) {
  // Index 5 in a list of one item raises code -1, and 212 - (-1) is 213.
  EXPECT_EXIT(
      {
        TextRecordList list({"a"});
        list.at(5);
      },
      ::testing::ExitedWithCode(213), "");
}

TEST(RecordListDeathTest, OverflowEndsWith214) {
  // The overflow is raised directly instead of by filling a list: code -2 gives 212 - (-2) = 214.
  EXPECT_EXIT(
      {
        TextSortedList list;
        list.error(tui::coOverflow, 16380);
      },
      ::testing::ExitedWithCode(214), "");
}

TEST(RecordListTest, SortedListKeepsOrderAndSearchesByText) {
  // Sorted, this is apple, apple, fig, pear. "f" sorts after both apples and before "fig", hence
  // position 2 below.
  TextSortedList list({"pear", "apple", "fig", "apple"});
  EXPECT_EQ(list.itemText(0, 9), "apple");
  EXPECT_EQ(list.itemText(1, 9), "apple");  // equal keys are kept
  EXPECT_EQ(list.itemText(3, 9), "pear");
  EXPECT_EQ(list.SearchText("f"), 2);
  EXPECT_EQ(list.SearchText("zzz"), 3);  // past the end: the last
  EXPECT_EQ(TextSortedList().SearchText("a"), 0);
}

// Kind 201 read bare has no ItemText to order its items by. Two items (bare
// lists of kind 200) load in the stream's order, with either duplicates flag;
// checking their order once threw out of the load and ended the program.
TEST(RecordListTest, BareSortedListFromAStreamKeepsTheStreamsOrder) {
  tui::StreamRegistry registry;
  RegisterShellStreams(registry);
  tui::RegisterCollectionKinds(registry);
  //                          kind 201  count  limit  delta  item: kind 200, 0 items, 10, 10
  std::vector<uint8_t> bytes = {0xC9, 0, 2, 0, 10, 0, 10, 0, 0xC8, 0, 0, 0, 10, 0, 10, 0,
                                0xC8, 0, 0, 0, 10, 0, 10, 0, 1};
  for (uint8_t duplicates : {1, 0}) {
    bytes.back() = duplicates;
    tui::MemoryStream in(bytes);
    tui::ObjStream s(in, registry);
    std::unique_ptr<tui::Object> object = s.readObject<tui::Object>();
    ASSERT_TRUE(s.ok()) << int(duplicates);
    auto* list = dynamic_cast<SortedRecordList*>(object.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_NE(dynamic_cast<RecordList*>(list->at(0)), nullptr);
    EXPECT_EQ(list->duplicates(), duplicates == 1);
  }
  // Cut short: the stream's error status, no object.
  bytes.pop_back();
  tui::MemoryStream in(bytes);
  tui::ObjStream s(in, registry);
  EXPECT_EQ(s.readObject<tui::Object>(), nullptr);
  EXPECT_FALSE(s.ok());
}

}  // namespace
}  // namespace calvora::shell
