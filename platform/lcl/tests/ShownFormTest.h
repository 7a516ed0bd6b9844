#pragma once
// A borderless form over the whole 320 x 240 screen, shown for each test and freed after it.
#include <gtest/gtest.h>

#include "platform/lcl/Forms.h"
#include "testing/ScreenHarness.h"

class ShownFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = Create<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 240);
    form->Show();
  }
  void TearDown() override {
    FreeAndNil(form);
    harness::Settle();
  }
  TForm* form = nullptr;
};
