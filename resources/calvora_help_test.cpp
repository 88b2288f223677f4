#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <vector>

#include "setup/setup_help_contexts.h"
#include "shell/help_contexts.h"
#include "tui/help_file.h"

namespace calvora::resources {
namespace {

TEST(CalvoraHelp, EveryHelpContextHasATopic) {
  std::vector<uint16_t> declared(std::begin(shell::kPlannerHelpContexts), std::end(shell::kPlannerHelpContexts));
  ASSERT_GE(declared.size(), 40u);
  // The printer setup's contexts, in the same file.
  ASSERT_GE(std::size(setup::kSetupHelpContexts), 11u);
  declared.insert(declared.end(), std::begin(setup::kSetupHelpContexts), std::end(setup::kSetupHelpContexts));
  // One number a context: two views sharing one would share its topic.
  EXPECT_EQ(std::set<uint16_t>(declared.begin(), declared.end()).size(), declared.size());
  auto help = tui::HelpFile::open(CALVORA_HLP);
  ASSERT_TRUE(help->ok()) << CALVORA_HLP;
  for (uint16_t c : declared) {
    std::optional<tui::HelpTopic> t = help->topic(c);
    ASSERT_TRUE(t.has_value()) << "context " << c << " has no topic";
    EXPECT_FALSE(t->title.empty()) << c;
    EXPECT_FALSE(t->paragraphs.empty()) << c;
  }
  // "No context" opens the overview, and the index lists the rest.
  EXPECT_TRUE(help->has(0));
  EXPECT_TRUE(help->has(help->indexContext()));
}

TEST(CalvoraHelp, EveryCrossReferenceLeadsToATopic) {
  auto help = tui::HelpFile::open(CALVORA_HLP);
  ASSERT_TRUE(help->ok());
  std::set<uint16_t> reached;
  for (uint16_t c : help->contexts()) {
    std::optional<tui::HelpTopic> t = help->topic(c);
    ASSERT_TRUE(t.has_value()) << c;
    for (const tui::HelpCrossRef& r : t->refs) {
      EXPECT_TRUE(help->has(r.target)) << "topic " << c << " refers to " << r.target;
      if (c != help->indexContext()) reached.insert(r.target);
    }
  }
  // Apart from the index, every topic but the entry points is referred to
  // by another, so nothing is only reachable through F1 on its view.
  for (uint16_t c : {100, 101, 102, 103, 104}) EXPECT_TRUE(reached.count(c)) << c;
}

}  // namespace
}  // namespace calvora::resources
