#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/services/ContextHelp.h"
#include "testing/DeviceRootTest.h"

namespace {

using namespace std::chrono_literals;

class ContextHelpTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    harness::DeviceRootTest::SetUp();
    // The viewer notes each location it is asked to show, then stays open.
    const std::filesystem::path script = root_ / "viewer";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (root_ / "shown.txt").string()
                          << "'\nexec /bin/sleep 30\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(root_ / "Help");
    Make("Help/Author.CHM", "book");
  }

  // The locations shown so far, once the viewer has written the expected count.
  std::vector<std::string> Shown(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::vector<std::string> lines;
    do {
      lines.clear();
      std::ifstream in(root_ / "shown.txt");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
  }

  static bool Alive(uint32_t id) { return ::kill(static_cast<pid_t>(id), 0) == 0; }
};

TEST_F(ContextHelpTest, WithoutABookNothingIsStarted) {
  SetHelpViewer("\\viewer");
  EXPECT_FALSE(ShowHelpContext(1));  // base paths empty, as delivered
  SetHelpBookBasePath(0, "\\Help\\Student");
  EXPECT_FALSE(ShowHelpContext(1));
  EXPECT_FALSE(ShowHelpContext(0));
  EXPECT_EQ(HelpViewerProcessId(), 0u);
  EXPECT_TRUE(ShowHelp(0, 0, helpClose, 0));  // nothing to close
  EXPECT_FALSE(std::filesystem::exists(root_ / "shown.txt"));
}

TEST_F(ContextHelpTest, TheViewerShowsTheTopicAndOnlyOneViewerIsOpen) {
  SetHelpBookBasePath(1, "\\Help\\Author");
  SetHelpViewer("\\viewer");

  ASSERT_TRUE(ShowHelpContext(10058));
  const uint32_t first = HelpViewerProcessId();
  ASSERT_NE(first, 0u);
  ASSERT_EQ(Shown(1).size(), 1u);
  // A context without a topic opens the book itself; the viewer before it is closed first.
  ASSERT_TRUE(ShowHelpContext(10999));
  const uint32_t second = HelpViewerProcessId();
  EXPECT_NE(second, first);
  EXPECT_FALSE(Alive(first));
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"mk:@MSITStore:\\Help\\Author.CHM::/Kesto_Author_Help\\Preferences.htm",
                                                "mk:@MSITStore:\\Help\\Author.CHM"}));

  EXPECT_TRUE(ShowHelp(0, 0, helpClose, 0));
  EXPECT_EQ(HelpViewerProcessId(), 0u);
  EXPECT_FALSE(Alive(second));
}

TEST_F(ContextHelpTest, AViewerThatCannotStartGivesFalse) {
  SetHelpBookBasePath(1, "\\Help\\Author");
  EXPECT_FALSE(ShowHelpContext(10004));  // no viewer set
  SetHelpViewer("\\no-viewer");
  EXPECT_FALSE(ShowHelpContext(10004));
  SetHelpViewer("\\..\\..\\bin\\sh");  // outside the device
  EXPECT_FALSE(ShowHelpContext(10004));
  EXPECT_EQ(HelpViewerProcessId(), 0u);
}

TEST(ContextHelpTopics, TablesHoldTheContextsInTheirOrder) {
  const std::vector<int32_t> student = {1,    3,    4,    5,    264,  157,  20,   156,  21,   24,   154,  22,
                                        155,  23,   6,    12,   13,   14,   15,   16,   501,  498,  499,  500,
                                        36,   33,   37,   34,   30,   38,   2034, 31,   1001, 1002, 9,    10,
                                        11,   151,  152,  2006, 153,  1003, 1016, 1017, 1004, 1005, 1006, 1007,
                                        1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1018, 1019, 1020};
  const std::vector<int32_t> author = {51, 52, 53, 54, 55, 56, 57, 58, 59, 4, 3, 6, 8, 5, 40, 29, 28, 26, 27, 60, 61};
  std::vector<int32_t> got;
  for (const auto& e : HelpTopics(0)) got.push_back(e.Context);
  EXPECT_EQ(got, student);
  got.clear();
  for (const auto& e : HelpTopics(1)) got.push_back(e.Context);
  EXPECT_EQ(got, author);
  EXPECT_TRUE(HelpTopics(2).empty());
}

}  // namespace
