#pragma once
// Entries that look like files but may never end: a named pipe, whose open waits for a writer,
// and a character device like the zero device, which reads without end. Made where a device
// file is expected, to show that readers take only plain files.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <vector>

// The kinds that could be made here: a pipe always; a device node only with the right to make
// one (a test skips that kind otherwise).
inline std::vector<const char*> MakeEndlessFiles(const std::filesystem::path& pipe, const std::filesystem::path& device) {
  std::vector<const char*> made;
  if (::mkfifo(pipe.c_str(), 0644) == 0) made.push_back("named pipe");
  if (::mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) made.push_back("zero device");
  return made;
}
