// Small files read whole: a file costs what it holds, not the limit it is
// read under (a kept run of 8 KB once took a zeroed buffer of 4 MiB).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/os/platform.h"
#include "console/os/read_at_most.h"
#include "console/runs/format.h"

namespace {

// What the file held when looked at, what it holds when read (a file may
// grow or shrink in between), the limit, and what comes of it.
TEST(SmallFile, ReadsWhatTheFileHoldsUpToOneByteOverTheLimit) {
  struct Case {
    uint64_t expected, holds;
    size_t max;
    size_t want;  // bytes read; max + 1 tells a file over the limit
  } cases[] = {
      {0, 0, 100, 0},     {10, 10, 100, 10},  {100, 100, 100, 100},
      {10, 60, 100, 60},  // grew since it was looked at: the buffer grows
      {10, 500, 100, 101},  // grew past the limit: one byte over is enough to tell
      {60, 10, 100, 10},  // shrank
      {1000, 1000, 100, 101},
  };
  for (const Case& c : cases) {
    size_t given = 0, largest_ask = 0;
    std::string text;
    const bool ok = con::ReadAtMost(text, c.expected, c.max, [&](char* to, size_t n) -> long long {
      largest_ask = std::max(largest_ask, n);
      const size_t k = std::min<size_t>(n, std::min<size_t>(7, c.holds - given));  // short reads
      std::memset(to, 'x', k);
      given += k;
      return static_cast<long long>(k);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(text.size(), c.want) << c.expected << " " << c.holds;
    EXPECT_EQ(text, std::string(c.want, 'x'));
    EXPECT_LE(largest_ask, std::max<uint64_t>(c.holds, c.expected) + 1) << "asked beyond what the file held";
  }
  std::string text;
  EXPECT_FALSE(con::ReadAtMost(text, 10, 100, [](char*, size_t) -> long long { return -1; }));
}

// Read through the system, under the run files' limit of 4 MiB: a run of
// 8 KB takes a buffer of its size.
TEST(SmallFile, AKeptRunsBufferIsTheSizeOfTheFile) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("flipside-small-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".run");
  for (size_t size : {size_t{0}, size_t{8192}, con::kMaxRunFileBytes, con::kMaxRunFileBytes + 1}) {
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << std::string(size, 'r');
    }
    const con::SmallFile f = con::ReadSmallFile(path.string(), con::kMaxRunFileBytes);
    if (size > con::kMaxRunFileBytes) {
      EXPECT_EQ(f.status, con::SmallFile::Status::Refused);
      EXPECT_EQ(f.what, "is larger than 4096 KiB");
      continue;
    }
    ASSERT_EQ(f.status, con::SmallFile::Status::Read) << size;
    EXPECT_EQ(f.text.size(), size);
    EXPECT_LE(f.text.capacity(), size + 64) << "a file of " << size << " bytes";
  }
  std::filesystem::remove(path);
}

}  // namespace
