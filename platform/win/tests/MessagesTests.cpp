/*
 * Checks that RegisterWindowMessage maps a name to a stable number between
 * REGISTERED_MESSAGE_FIRST and REGISTERED_MESSAGE_LAST, ignoring ASCII case, and refuses an empty
 * name with 0.
 */
#include "platform/win/Messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace platform;

namespace {

TEST(RegisterWindowMessage, SameNameSameNumberWithoutCase) {
  const UINT bridge = RegisterWindowMessage("KESTOCE_BridgeStarted");
  EXPECT_GE(bridge, REGISTERED_MESSAGE_FIRST);
  EXPECT_LE(bridge, REGISTERED_MESSAGE_LAST);
  EXPECT_EQ(RegisterWindowMessage("KESTOCE_BridgeStarted"), bridge);
  EXPECT_EQ(RegisterWindowMessage("kestoce_bridgestarted"), bridge);
  EXPECT_EQ(RegisterWindowMessage("KESTOCE_BRIDGESTARTED"), bridge);
}

TEST(RegisterWindowMessage, DistinctNamesDistinctNumbers) {
  std::set<UINT> seen;
  // The trailing space counts as part of a name, and the last two entries, UTF-8 for Ä and ä, must
  // stay distinct.
  for (const char* name : {"commdlg_help", "commdlg_help ", "KESTOCE_BridgeStarted_", "a", "b", "\xC3\x84", "\xC3\xA4"}) {
    const UINT n = RegisterWindowMessage(name);
    EXPECT_GE(n, REGISTERED_MESSAGE_FIRST) << name;
    EXPECT_LE(n, REGISTERED_MESSAGE_LAST) << name;
    EXPECT_TRUE(seen.insert(n).second) << name;
  }
}

TEST(RegisterWindowMessage, EmptyNameIsRefused) { EXPECT_EQ(RegisterWindowMessage(""), 0u); }

}  // namespace
