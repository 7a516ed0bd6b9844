#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/ce/DebugOutput.h"

using namespace platform;

TEST(DebugOutput, ACapturingSinkGetsWholeTextsFromEveryThread) {
  CapturedDebugOutput captured;
  {
    ScopedDebugSink sink(captured);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 100; ++i)
          OutputDebugString("thread " + std::to_string(t) + " line " + std::to_string(i) + "\r\n");
      });
    }
    for (auto& t : threads) t.join();
  }
  OutputDebugString("after the scope\r\n");
  const std::string text = captured.Text();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 100; ++i) {
      const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + "\r\n";
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
  }
  EXPECT_EQ(text.find("after"), std::string::npos);
  captured.Clear();
  EXPECT_EQ(captured.Text(), "");
}

TEST(DebugOutput, WithoutASinkItGoesToStderrOnlyWhenKestoDebugIsSet) {
  const char* saved = std::getenv("KESTO_DEBUG");
  const std::string savedValue = saved ? saved : "";
  ::unsetenv("KESTO_DEBUG");
  testing::internal::CaptureStderr();
  OutputDebugString("quiet\r\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ::setenv("KESTO_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugString("sensor 2 ready\r\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "sensor 2 ready\r\n");
  if (saved) {
    ::setenv("KESTO_DEBUG", savedValue.c_str(), 1);
  } else {
    ::unsetenv("KESTO_DEBUG");
  }
}
