#pragma once
// A device root whose program folder is the root itself, where tests write scrambled language
// and keyword files.
#include "testing/DeviceRootTest.h"

class LanguageFixture : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    UseProgramFolder("");
  }
};
