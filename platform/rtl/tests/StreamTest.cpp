#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/ce/DevicePaths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "testing/DeviceRootTest.h"

namespace fs = std::filesystem;

namespace {

struct Plain : TObject {};

TEST(Object, ClassName) {
  Plain p;
  EXPECT_EQ(p.ClassName(), "Plain");
}

TEST(MemoryStream, ReadWriteSeek) {
  TMemoryStream s;
  s.WriteString("hello world");
  EXPECT_EQ(s.Size(), 11);
  s.SetPosition(6);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 16), 5);  // plain reads may deliver less
  EXPECT_STREQ(buf, "world");
  s.SetPosition(8);
  EXPECT_THROW(s.ReadBuffer(buf, 4), EStreamError);
  s.SetSize(5);
  EXPECT_EQ(s.DataString(), "hello");
  EXPECT_EQ(s.Position(), 5);
}

TEST(MemoryStream, SeeksFarOutsideStopAtTheEndsOfTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  TMemoryStream s;
  s.WriteString("abc");
  EXPECT_EQ(s.Seek(kMax, TSeekOrigin::soEnd), kMax);
  EXPECT_EQ(s.Seek(kMax, TSeekOrigin::soCurrent), kMax);
  EXPECT_EQ(s.Write("x", 1), 0);  // nothing written, nothing resized
  EXPECT_EQ(s.Size(), 3);
  EXPECT_EQ(s.Seek(-kMax, TSeekOrigin::soCurrent), 0);
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::soEnd), 0);
  EXPECT_EQ(s.ReadRest(), "abc");
}

TEST(MemoryStream, GrowingLeavesZerosNotOldBytes) {
  TMemoryStream s;
  s.WriteString("abcdef");
  s.SetSize(2);
  s.SetSize(4);  // the bytes "cd" are gone, not back
  EXPECT_EQ(s.DataString(), std::string("ab\0\0", 4));
  s.SetSize(1);
  s.SetPosition(3);  // a write behind the end
  s.WriteString("z");
  EXPECT_EQ(s.DataString(), std::string("a\0\0z", 4));
}

class FileStreamTest : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    fs::create_directories(root_ / "DataFlash");
  }
};

TEST_F(FileStreamTest, DevicePathsAndErrors) {
  {
    TFileStream f("\\DataFlash\\a.txt", fmCreate);
    f.WriteString("abc");
    f.Close();
  }
  EXPECT_TRUE(fs::exists(root_ / "DataFlash" / "a.txt"));
  TFileStream r("\\dataflash\\A.TXT", fmOpenRead);
  EXPECT_EQ(r.ReadRest(), "abc");
  EXPECT_THROW(TFileStream("\\DataFlash\\missing.txt", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("\\..\\outside.txt", fmCreate), EFOpenError);
  EXPECT_THROW(TFileStream("\\DataFlash", fmOpenRead), EFOpenError);
  // A named pipe is no file; the test holds its other end open so that an open that took it
  // would not block but succeed.
  ASSERT_EQ(::mkfifo((root_ / "DataFlash" / "pipe").c_str(), 0600), 0);
  const int other = ::open((root_ / "DataFlash" / "pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(other, 0);
  EXPECT_THROW(TFileStream("\\DataFlash\\pipe", fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("\\DataFlash\\pipe", fmOpenReadWrite), EFOpenError);
  ::close(other);

  TStringList l;
  l.Add("x");
  l.Add("y");
  l.SaveToFile("\\DataFlash\\l.txt");
  TStringList back;
  back.LoadFromFile("\\DataFlash\\l.txt");
  EXPECT_EQ(back.Text(), "x\r\ny\r\n");
}

TEST(StringList, SortedDuplicatesAndValues) {
  TStringList l;
  l.SetSorted(true);
  EXPECT_EQ(l.Add("b"), 0);
  EXPECT_EQ(l.Add("a"), 0);
  EXPECT_EQ(l.Add("B"), 1);  // ignored duplicate (case-insensitive): the existing index
  EXPECT_EQ(l.Count(), 2);
  l.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(l.Add("a"), Exception);
  EXPECT_THROW(l.Insert(0, "z"), Exception);

  TStringList v;
  v.Add("Key=1");
  v.Add("Other=two=2");
  EXPECT_EQ(v.Values("key"), "1");
  EXPECT_EQ(v.Values("Other"), "two=2");
  v.SetValues("New", "3");
  EXPECT_EQ(v.IndexOfName("new"), 2);
  EXPECT_THROW(v.Get(3), Exception);
}

}  // namespace
