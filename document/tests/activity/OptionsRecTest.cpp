// The measurement options record as the drivers receive it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "document/activity/OptionsRec.h"
#include "document/tests/activity/ActivityFixture.h"

namespace {

using Options = ActivityFixture;

// Pins the memory layout of the options record, because drivers read it by byte offset and not
// through the structure. The record is copied into a plain array of 264 bytes and compared with a
// table of offsets and values, then read once more the way a driver would. The language field is
// tested apart, as it carries its own length byte and can arrive damaged from a file.
std::array<uint8_t, 264> Bytes(const toptionsrec& o) {
  std::array<uint8_t, 264> bytes;
  std::memcpy(bytes.data(), &o, sizeof o);
  return bytes;
}

TEST_F(Options, TheDefaultRecordByteForByte) {
  toptionsrec o;
  std::memset(&o, 0xA5, sizeof o);  // nothing of what was there may survive
  DefaultOptions(o);
  const struct {
    size_t offset;
    // In memory order, lowest byte first: 0x20, 0x4E is 0x4E20, or 20000.
    std::vector<uint8_t> bytes;
  } golden[] = {
      {0x00, {1}},                                  // Kind
      {0x08, {0, 0, 0, 0, 0, 0, 0x54, 0x40}},       // NumPoints 80.0
      {0x10, {0x20, 0x4E, 0, 0}},                   // DurationMs 20000
      {0x18, {0, 0, 0, 0, 0, 0, 0x34, 0x40}},       // Duration 20.0
      {0x20, {1}},                                  // DurationUnit s
      {0x27, {2}},                                  // PupilLevel
      {0x28, {2, 'E', 'N', 0}},                     // Language
      {0x38, {1}},                                  // PreTriggerTimeUnit s
      {0x6c, {30, 0}},                              // MonitorSpeed
      {0x6f, {1}},                                  // MeasureMode
      {0x74, {0xE8, 0x03, 0, 0}},                   // DelayMs 1000
      {0x78, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},       // Delay 1.0
      {0x80, {2}},                                  // DelayUnit s
      {0x96, {1}},                                  // FirstPointAtStart
      {0xca, {1}},                                  // DoubleClickType
      {0xcc, {100, 0, 0, 0}},                       // EventDrivenSamples
      {0xd0, {10, 0, 0, 0}},                        // ManualSamples
      {0xd6, {1}},                                  // RepeatUseCount
      {0xd8, {2, 0, 0, 0}},                         // RepeatCount
      {0xe0, {0, 0, 0, 0, 0, 0, 0x24, 0x40}},       // RepeatDelayUser 10.0
      {0xe8, {1}},                                  // RepeatDelayUnit s
      {0xf4, {4, 0, 0, 0}},                         // LongFrequency
      {0x100, {1}},                                 // reserved, never read
  };
  // Starts as zeros, so each byte the table does not name, padding included, must be 0 in the
  // record; the 0xA5 fill makes a byte left unwritten show up.
  std::array<uint8_t, 264> expected{};
  for (const auto& g : golden) std::copy(g.bytes.begin(), g.bytes.end(), expected.begin() + g.offset);
  const std::array<uint8_t, 264> actual = Bytes(o);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "byte 0x" << std::hex << i;

  // What a driver reads of it.
  int16_t trigger;
  int32_t frequency;
  // Offsets 58 and 244 are 0x3a and 0xf4. Copying avoids reading a number through a byte pointer,
  // which alignment and aliasing rules forbid.
  std::memcpy(&trigger, actual.data() + 58, 2);
  std::memcpy(&frequency, actual.data() + 244, 4);
  EXPECT_EQ(actual[0], 1);
  EXPECT_EQ(actual[36], 0);
  EXPECT_EQ(trigger, 0);
  EXPECT_EQ(frequency, 4);

  toptionsrec again;
  DefaultOptions(again);
  // This second record was not filled beforehand, so equality also shows that the defaults do not
  // depend on earlier contents.
  EXPECT_TRUE(SameOptions(o, again));
  EXPECT_EQ(OptionsLanguage(o), "EN");
  EXPECT_EQ(CurrentKeywordLanguage(), "EN");
}

TEST_F(Options, TheLanguageFieldHoldsAtMostThreeCharacters) {
  toptionsrec o;
  ClearOptions(o);
  SetOptionsLanguage(o, "ABCD");
  // The field is a length byte followed by three characters, so the fourth is cut off and the
  // length becomes 3.
  EXPECT_EQ(OptionsLanguage(o), "ABC");
  SetOptionsLanguage(o, "");
  EXPECT_EQ(OptionsLanguage(o), "");
  o.Language[0] = 200;  // a length from a file beyond the field
  o.Language[1] = 'X';
  // The stored length of 200 has to be limited on reading, or the text would run on into the
  // fields that follow.
  EXPECT_EQ(OptionsLanguage(o).size(), 3u);
}

}  // namespace
