#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ce/Clock.h"
#include "testing/DeviceRootTest.h"
#include "platform/ce/NamedLock.h"

namespace fs = std::filesystem;
using harness::DeviceRootTest;

using platform::NamedLock;

TEST_F(DeviceRootTest, LocksOfOneNameExcludeEachOtherInOneProcess) {
  NamedLock a("Registry");
  NamedLock b("Registry");
  NamedLock other("Other");
  ASSERT_TRUE(a.TryAcquire());
  EXPECT_TRUE(a.TryAcquire());  // already held by it
  EXPECT_FALSE(b.TryAcquire());
  EXPECT_TRUE(other.TryAcquire());
  a.Release();
  EXPECT_TRUE(b.Acquire(0));
  {
    NamedLock c("Registry");
    EXPECT_FALSE(c.TryAcquire());
    b.Release();
    EXPECT_TRUE(c.Acquire());
  }
  EXPECT_TRUE(a.TryAcquire());  // c's destruction released it
}

TEST_F(DeviceRootTest, LockNamesStayInsideTheLockFolder) {
  for (const char* name : {"../../escape", "/etc/x", "..", "a\\b"}) {
    NamedLock lock(name);
    EXPECT_TRUE(lock.TryAcquire()) << name;
  }
  EXPECT_EQ(NamesIn(""), (std::set<std::string>{".kesto"}));
  EXPECT_EQ(NamesIn(".kesto"), (std::set<std::string>{"locks"}));
  EXPECT_EQ(NamesIn(".kesto/locks").size(), 4u);
  EXPECT_THROW(NamedLock(""), std::invalid_argument);
  EXPECT_THROW(NamedLock(std::string(300, 'x')), std::invalid_argument);
}

TEST_F(DeviceRootTest, ATimedAcquireOnTheVirtualClockGivesUpInVirtualTime) {
  NamedLock holder("Busy");
  ASSERT_TRUE(holder.TryAcquire());
  platform::VirtualClock clock;
  platform::ScopedClock installed(clock);
  NamedLock waiter("Busy");
  EXPECT_FALSE(waiter.Acquire(5000));
  EXPECT_GE(clock.Microseconds(), 5'000'000u);
}

TEST_F(DeviceRootTest, ALockHeldByAnotherProcessIsReleasedWhenItDies) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    NamedLock lock("Registry");
    char byte = lock.Acquire(5000) ? 1 : 0;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 1);

  NamedLock lock("Registry");
  EXPECT_FALSE(lock.TryAcquire());
  EXPECT_FALSE(lock.Acquire(30));
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(lock.Acquire(10'000));

  // And the other way round: a child cannot take what this process holds.
  const pid_t second = ::fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    NamedLock other("Registry");
    ::_exit(other.TryAcquire() ? 1 : 0);
  }
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
