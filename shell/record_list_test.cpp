/*
 * Checks the default hooks, the cutting and measuring of texts, the reload flag, the sorted order
 * with its search, and the way a collection error ends the program. The death tests run their
 * block in a child process and look at its exit code, because the error path does not return to
 * the test.
 */
#include "shell/record_list.h"

#include <gtest/gtest.h>

#include "shell/shell_test_support.h"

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

}  // namespace
}  // namespace calvora::shell
