// The manual pages against the programs: each lists the exit statuses its program ends
// with, as platform/kit/exit_status.h names them, and no other; the runner's tags every
// option of its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/runner_command_line.h"
#include "platform/kit/exit_status.h"
#include "tests/support/manual_page.h"

namespace qm {
namespace {

std::vector<int> StatusesOf(unsigned program) {
  std::vector<int> statuses;
  for (const ExitStatusUse& use : kExitStatuses) {
    if ((use.programs & program) != 0) statuses.push_back(use.status);
  }
  return statuses;
}

TEST(ManualPages, EachListsTheExitStatusesOfItsProgram) {
  struct Page {
    const char* name;
    unsigned program;
  };
  for (const Page& page : {Page{"quillenmarsh.6.in", kWindowGame},
                           Page{"quillenmarsh-headless.6.in", kRunner}}) {
    const std::string section = ManualSection(ReadManualPage(page.name), "EXIT STATUS");
    ASSERT_FALSE(section.empty()) << page.name;
    EXPECT_EQ(TaggedNumbers(section), StatusesOf(page.program)) << page.name;
  }
}

TEST(ManualPages, TheRunnersListsTheOptionsOfItsTable) {
  const std::vector<std::string> in_manual =
      TaggedOptions(ManualSection(ReadManualPage("quillenmarsh-headless.6.in"), "OPTIONS"));
  std::set<std::string> manual(in_manual.begin(), in_manual.end());
  manual.erase("-h");  // --help's other name
  std::set<std::string> table;
  for (const OptionName& option : RunnerOptionNames()) table.emplace(option.name);
  EXPECT_EQ(manual, table);
  const auto tags = std::count_if(in_manual.begin(), in_manual.end(),
                                  [](const std::string& name) { return name != "-h"; });
  EXPECT_EQ(static_cast<size_t>(tags), manual.size()) << "an option tagged twice";
}

}  // namespace
}  // namespace qm
