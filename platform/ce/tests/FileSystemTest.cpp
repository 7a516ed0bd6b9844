#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

#include "testing/DeviceRootTest.h"
#include "platform/ce/FileSystem.h"
#include "testing/EndlessFiles.h"

namespace fs = std::filesystem;
using harness::DeviceRootTest;

using namespace platform;

namespace {

std::set<std::string> Found(std::string_view pattern, unsigned kinds = FindAll) {
  std::set<std::string> names;
  for (const FindData& e : FindEntries(pattern, kinds)) names.insert(e.name);
  return names;
}

bool HostKeepsUserAttributes(const fs::path& file) {
  return ::setxattr(file.c_str(), "user.kesto.probe", "1", 1, 0) == 0 &&
         ::removexattr(file.c_str(), "user.kesto.probe") == 0;
}

}  // namespace

TEST_F(DeviceRootTest, NewEntriesInAnExistingFolderOfAnotherCaseGoIntoIt) {
  fs::create_directories(Host("DataFlash/Projects"));
  WriteFileSafely("\\dataflash\\PROJECTS\\New.qxa", "new");
  EXPECT_TRUE(CreateDirectory("\\DATAFLASH\\Results"));
  EXPECT_TRUE(CreateDirectories("\\dataflash\\results\\2024\\May"));
  EXPECT_EQ(NamesIn(""), (std::set<std::string>{"DataFlash"}));
  EXPECT_EQ(NamesIn("DataFlash"), (std::set<std::string>{"Projects", "Results"}));
  EXPECT_EQ(Content("DataFlash/Projects/New.qxa"), "new");
  EXPECT_TRUE(fs::is_directory(Host("DataFlash/Results/2024/May")));
  EXPECT_TRUE(FileExists("\\DATAFLASH\\projects\\NEW.QXA"));
  EXPECT_FALSE(DirectoryExists("\\DATAFLASH\\projects\\NEW.QXA"));
  EXPECT_TRUE(DirectoryExists("\\dataflash"));
}

TEST(Wildcards, MatchLikeTheDeviceDoes) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "readme", true},     {"*.*", "a.qxa", true},      {"*", "a.b.c", true},
      {"*.qxa", "LAB.QXA", true},  {"*.qxa", "a.qxa.bak", false}, {"*.qx?", "a.qxr", true},
      {"?.qxa", "ab.qxa", false},  {"?", "\xC3\xA9", true},     {"??", "\xC3\xA9", false},
      {"a*b?c", "aXXbYc", true},   {"a*b?c", "aXXbc", false},   {"readme.*", "README", true},
      {"*.txt", "txt", false},     {"lab*", "Lab 1.qxa", true}, {"*1", "lab1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST_F(DeviceRootTest, EnumerationFiltersByPatternAndKind) {
  Make("Data/a.qxa", "abc");
  Make("Data/B.QXA");
  Make("Data/readme");
  Make("Data/notes.txt");
  fs::create_directories(Host("Data/sub"));
  fs::create_directories(Host("Data/Old.qxa"));
  const struct {
    const char* pattern;
    unsigned kinds;
    std::set<std::string> names;
  } cases[] = {
      {"\\Data\\*.*", FindAll, {"a.qxa", "B.QXA", "readme", "notes.txt", "sub", "Old.qxa"}},
      {"\\data\\*.qxa", FindFiles, {"a.qxa", "B.QXA"}},
      {"\\Data\\*.qxa", FindDirectories, {"Old.qxa"}},
      {"/Data/*", FindDirectories, {"sub", "Old.qxa"}},
      {"\\Data\\README", FindAll, {"readme"}},
      {"\\Data\\nothing*", FindAll, {}},
      {"\\Missing\\*.*", FindAll, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.pattern, c.kinds), c.names) << c.pattern;
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  const auto entries = FindEntries("\\Data\\a.*");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attributes, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_NE(entries[0].lastWriteTime, 0u);
  EXPECT_EQ(FindEntries("\\Data\\sub")[0].attributes, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(DeviceRootTest, TheHostStateFolderIsNotPartOfTheDevice) {
  fs::create_directories(Host(".kesto/locks"));
  Make("AppFlash/x");
  EXPECT_EQ(Found("\\*.*"), (std::set<std::string>{"AppFlash"}));
  EXPECT_THROW(FindEntries("\\.kesto\\*"), PathError);
  EXPECT_THROW(DeleteFile("\\.Kesto\\locks"), PathError);
}

TEST_F(DeviceRootTest, AttributesFollowTypeAndPermission) {
  Make("a.txt", "old");
  fs::create_directories(Host("Folder"));
  EXPECT_EQ(GetFileAttributes("\\A.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes("\\folder"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes("\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(SetFileAttributes("\\a.txt", FILE_ATTRIBUTE_READONLY));
  const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  EXPECT_EQ(fs::status(Host("a.txt")).permissions() & writable, fs::perms::none);
  EXPECT_EQ(GetFileAttributes("\\a.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  // A read-only file is neither deleted nor replaced.
  EXPECT_FALSE(DeleteFile("\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_THROW(WriteFileSafely("\\a.txt", "new"), FileError);
  EXPECT_EQ(Content("a.txt"), "old");

  ASSERT_TRUE(SetFileAttributes("\\a.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes("\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_TRUE(DeleteFile("\\a.txt"));

  Make("h.txt", "old");
  if (!HostKeepsUserAttributes(Host("h.txt"))) GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_TRUE(SetFileAttributes("\\h.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(GetFileAttributes("\\h.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  // A safe replacement keeps them.
  WriteFileSafely("\\h.txt", "new");
  EXPECT_EQ(GetFileAttributes("\\h.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributes("\\h.txt", 0));
  EXPECT_EQ(GetFileAttributes("\\h.txt"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(DeviceRootTest, FileTimesAreHundredsOfNanosecondsSince1601) {
  Make("t.txt");
  // 2001-02-03 04:05:06.7 UTC and 1999-12-31 23:59:59 UTC.
  const FileTime write = (981173106LL + 11644473600LL) * 10'000'000 + 7'000'000;
  const FileTime access = (946684799LL + 11644473600LL) * 10'000'000;
  ASSERT_TRUE(SetFileTime("\\T.TXT", nullptr, &access, &write));

  struct stat st;
  ASSERT_EQ(::stat(Host("t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 981173106);
  EXPECT_EQ(st.st_mtim.tv_nsec, 700'000'000);
  EXPECT_EQ(st.st_atim.tv_sec, 946684799);

  FileTime gotWrite = 0, gotAccess = 0, gotCreation = 0;
  ASSERT_TRUE(GetFileTime("\\t.txt", &gotCreation, &gotAccess, &gotWrite));
  EXPECT_EQ(gotWrite, write);
  EXPECT_EQ(gotAccess, access);
  EXPECT_NE(gotCreation, 0u);
  EXPECT_EQ(FindEntries("\\t.txt")[0].lastWriteTime, write);

  // Only the last write given: the access time stays.
  const FileTime later = write + 10'000'000;
  ASSERT_TRUE(SetFileTime("\\t.txt", nullptr, nullptr, &later));
  ASSERT_TRUE(GetFileTime("\\t.txt", nullptr, &gotAccess, &gotWrite));
  EXPECT_EQ(gotWrite, later);
  EXPECT_EQ(gotAccess, access);
  EXPECT_FALSE(GetFileTime("\\missing", nullptr, nullptr, &gotWrite));
}

TEST_F(DeviceRootTest, SafeWriteReplacesAndKeepsThePermission) {
  Make("Data/s.ini", "old content");
  fs::permissions(Host("Data/s.ini"), fs::perms(0640));
  WriteFileSafely("\\data\\S.INI", "new");
  EXPECT_EQ(Content("Data/s.ini"), "new");
  EXPECT_EQ(fs::status(Host("Data/s.ini")).permissions(), fs::perms(0640));
  EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"s.ini"}));

  {
    SafeFileWriter writer("\\Data\\stream.bin");
    writer.Write("part 1, ");
    writer.Write("part 2");
    EXPECT_FALSE(fs::exists(Host("Data/stream.bin")));  // nothing shows before the commit
    writer.Commit();
    EXPECT_THROW(writer.Write("more"), FileError);
  }
  EXPECT_EQ(Content("Data/stream.bin"), "part 1, part 2");
}

TEST_F(DeviceRootTest, AnUncommittedOrRefusedSafeWriteLeavesEverythingAsItWas) {
  Make("Data/s.ini", "old");
  fs::create_directories(Host("Data/Folder"));
  {
    SafeFileWriter writer("\\Data\\s.ini");
    writer.Write("half of the new");
  }
  {
    SafeFileWriter writer("\\Data\\s.ini");
    writer.Write("discarded");
    writer.Discard();
    EXPECT_THROW(writer.Commit(), FileError);
  }
  EXPECT_EQ(Content("Data/s.ini"), "old");

  const struct {
    const char* path;
    std::uint32_t code;
  } refused[] = {{"\\Data\\Missing\\x.ini", ERROR_PATH_NOT_FOUND}, {"\\Data\\Folder", ERROR_ACCESS_DENIED}};
  for (const auto& r : refused) {
    try {
      WriteFileSafely(r.path, "x");
      ADD_FAILURE() << r.path;
    } catch (const FileError& e) {
      EXPECT_EQ(e.Code(), r.code) << r.path;
      EXPECT_EQ(e.Path(), r.path);
    }
  }
  EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"s.ini", "Folder"}));
}

TEST_F(DeviceRootTest, InjectedWriteAndCommitFaultsKeepTheOldFile) {
  Make("Data/s.ini", "old");
  struct Case {
    SafeWriteFaults faults;
    int failingWrite;  // 0: the commit fails
  } cases[] = {{{1, false}, 1}, {{2, false}, 2}, {{0, true}, 0}};
  for (const Case& c : cases) {
    SetSafeWriteFaults(c.faults);
    int writes = 0;
    try {
      SafeFileWriter writer("\\Data\\s.ini");
      for (; writes < 3; ++writes) writer.Write("new ");
      writer.Commit();
      ADD_FAILURE() << "no fault";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Code(), ERROR_DISK_FULL);
    }
    EXPECT_EQ(writes, c.failingWrite == 0 ? 3 : c.failingWrite - 1);
    EXPECT_EQ(Content("Data/s.ini"), "old");
    EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"s.ini"}));
  }
  // A write fault fires once; the default record turns the commit fault off.
  SetSafeWriteFaults({});
  WriteFileSafely("\\Data\\s.ini", "new");
  EXPECT_EQ(Content("Data/s.ini"), "new");
}

// The writes run in a child process so that the host's limits and signals hit only it.
TEST_F(DeviceRootTest, AFailingWriteKeepsTheOldFileAndReachesTheCaller) {
  Make("Data/r.qxr", "old result");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int status = 1;
    try {
      WriteFileSafely("\\Data\\r.qxr", std::string(100'000, 'n'));
    } catch (const FileError& e) {
      status = e.Code() == ERROR_DISK_FULL ? 0 : 2;
    }
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as success, 2: wrong error";
  EXPECT_EQ(Content("Data/r.qxr"), "old result");
  EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"r.qxr"}));
}

TEST_F(DeviceRootTest, AWriterKilledBeforeItsCommitKeepsTheOldFile) {
  Make("Data/r.qxr", "old result");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SafeFileWriter writer("\\Data\\r.qxr");
    writer.Write(std::string(256 * 1024, 'n'));
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(Content("Data/r.qxr"), "old result");
  EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"r.qxr"}));
}

TEST_F(DeviceRootTest, KilledSavesLeaveNothingBehindTheNextSaveIntoTheFolder) {
  // A writer killed between naming its temporary file and the rename left it for good.
  const std::string leftover = "~kesto-0123456789abcdef.tmp";
  const std::string held = "~kesto-fedcba9876543210.tmp";
  const std::set<std::string> others = {"~kesto-0123456789ABCDEF.tmp", "~kesto-1.tmp", "kesto-0123456789abcdef.tmp",
                                        "~kesto-0123456789abcdef.tmp.bak", "notes.tmp"};
  Make("Data/" + leftover, "half");
  Make("Data/" + held, "in progress");
  for (const std::string& name : others) Make("Data/" + name, "other");
  fs::create_directories(Host("Data/~kesto-aaaaaaaaaaaaaaaa.tmp"));
  fs::create_symlink(Host("Data/notes.tmp"), Host("Data/~kesto-bbbbbbbbbbbbbbbb.tmp"));
  // A live writer holds its temporary file locked.
  const int live = ::open(Host("Data/" + held).c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Make("Elsewhere/" + leftover, "half");

  WriteFileSafely("\\Data\\s.ini", "new");
  std::set<std::string> expected = others;
  expected.insert({"s.ini", held, "~kesto-aaaaaaaaaaaaaaaa.tmp", "~kesto-bbbbbbbbbbbbbbbb.tmp"});
  EXPECT_EQ(NamesIn("Data"), expected);
  EXPECT_EQ(NamesIn("Elsewhere"), (std::set<std::string>{leftover})) << "only the folder saved into";
  ::close(live);

  // The program's own folders are cleared at start without a save.
  RemoveSafeWriteLeftovers("\\Elsewhere");
  EXPECT_TRUE(NamesIn("Elsewhere").empty());
}

TEST_F(DeviceRootTest, FolderOperations) {
  EXPECT_TRUE(CreateDirectory("\\A"));
  EXPECT_FALSE(CreateDirectory("\\a"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory("\\Missing\\B"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  Make("A/f.txt");
  EXPECT_FALSE(CreateDirectories("\\A\\f.txt\\x"));
  EXPECT_FALSE(RemoveDirectory("\\a"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectory("\\A\\F.TXT"));
  EXPECT_FALSE(DeleteFile("\\A"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFile("\\a\\F.TXT"));
  EXPECT_TRUE(RemoveDirectory("\\a"));
  EXPECT_FALSE(RemoveDirectory("\\"));
  EXPECT_TRUE(fs::exists(root_));
}

TEST_F(DeviceRootTest, MoveAndCopy) {
  Make("Data/a.txt", "aaa");
  Make("Data/b.txt", "bbb");
  EXPECT_FALSE(MoveFile("\\Data\\a.txt", "\\Data\\B.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(MoveFile("\\Data\\none.txt", "\\Data\\c.txt"));
  EXPECT_TRUE(MoveFile("\\data\\A.TXT", "\\Data\\A.txt"));  // case only
  EXPECT_EQ(NamesIn("Data"), (std::set<std::string>{"A.txt", "b.txt"}));
  // Another name of the same file is an existing target, not a case-only rename.
  fs::create_hard_link(Host("Data/A.txt"), Host("Data/link.txt"));
  EXPECT_FALSE(MoveFile("\\Data\\A.txt", "\\Data\\LINK.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  fs::remove(Host("Data/link.txt"));
  EXPECT_TRUE(MoveFile("\\Data", "\\Moved"));
  EXPECT_EQ(Content("Moved/A.txt"), "aaa");

  const FileTime stamp = (981173106LL + 11644473600LL) * 10'000'000;
  ASSERT_TRUE(SetFileTime("\\Moved\\A.txt", nullptr, nullptr, &stamp));
  EXPECT_FALSE(CopyFile("\\Moved\\A.txt", "\\Moved\\b.txt", true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Content("Moved/b.txt"), "bbb");
  EXPECT_TRUE(CopyFile("\\Moved\\a.txt", "\\Moved\\b.txt", false));
  EXPECT_TRUE(CopyFile("\\Moved\\a.txt", "\\Moved\\c.txt", true));
  for (const char* copy : {"\\Moved\\b.txt", "\\Moved\\c.txt"}) {
    std::string data;
    ASSERT_TRUE(ReadWholeFile(copy, data));
    EXPECT_EQ(data, "aaa");
    FileTime written = 0;
    ASSERT_TRUE(GetFileTime(copy, nullptr, nullptr, &written));
    EXPECT_EQ(written, stamp);
    EXPECT_EQ(GetFileSize(copy), 3);
  }
  EXPECT_FALSE(CopyFile("\\Moved", "\\Copy", false));
  std::string data = "kept";
  EXPECT_FALSE(ReadWholeFile("\\Moved\\none", data));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(data, "kept");
  EXPECT_EQ(GetFileSize("\\Moved"), -1);
}

TEST_F(DeviceRootTest, WholeFilesAreReadFromPlainFilesOnlyAndUpToTheLimit) {
  Make("big.txt", std::string(100000, 'x'));
  std::string data;
  ASSERT_TRUE(ReadWholeFile("\\big.txt", data, 70001));
  EXPECT_EQ(data.size(), 70001u);
  const auto made = MakeEndlessFiles(Host("pipe"), Host("zero"));
  ASSERT_FALSE(made.empty());
  for (const char* name : {"\\pipe", "\\zero"}) {
    if (std::string(name) == "\\zero" && made.size() < 2) continue;
    data = "kept";
    EXPECT_FALSE(ReadWholeFile(name, data)) << name;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << name;
    EXPECT_EQ(data, "kept");
  }
}
