// print() on POSIX: the bytes of any text reach standard output unchanged,
// and the result is the number of bytes written, or -1 when the write fails.
// Each case points standard output somewhere else for the length of one
// print() and then puts it back.

#include "platform/console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "gtest/gtest.h"

namespace {

// Standard output goes to `fd` (or is closed, for -1) while this lives.
class StdoutTo {
 public:
  explicit StdoutTo(int fd) : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);  // the test runner's own output stays its own
    if (fd < 0) {
      close(STDOUT_FILENO);
    } else {
      dup2(fd, STDOUT_FILENO);
    }
  }
  ~StdoutTo() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  StdoutTo(const StdoutTo&) = delete;
  StdoutTo& operator=(const StdoutTo&) = delete;

 private:
  int saved_;
};

std::string contents(std::FILE* file) {
  std::string out;
  std::rewind(file);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    out.append(buffer, n);
  }
  return out;
}

// The offset of the first byte where `a` and `b` differ, or npos; a message
// that a megabyte of output differs says nothing more.
std::size_t firstDifference(std::string_view a, std::string_view b) {
  const auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (i == a.end() && j == b.end()) return std::string_view::npos;
  return static_cast<std::size_t>(i - a.begin());
}

TEST(Print, PassesEveryByteUnchanged) {
  std::string large(1 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>(i * 7 % 251);
  }
  const std::string_view middle = std::string_view("[inside]").substr(1, 6);
  const struct {
    const char* name;
    std::string_view text;
  } cases[] = {
      {"empty", ""},
      {"NUL bytes", std::string_view("a\0b\0", 4)},
      {"format directives and escapes", "%s%n%d %% \\n \\0 \\x41"},
      {"carriage returns", "\r\n\r"},
      {"byte-order mark", "\xEF\xBB\xBF"},
      {"ill-formed UTF-8", "\xFF\xFE\xC0\x80\xED\xA0\x80\xD0"},
      {"a view inside a longer string", middle},
      {"1 MiB", large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::ptrdiff_t written;
    {
      StdoutTo redirect(fileno(file));
      written = platform::print(c.text);
    }
    EXPECT_EQ(written, static_cast<std::ptrdiff_t>(c.text.size()));
    const std::string got = contents(file);
    EXPECT_EQ(got.size(), c.text.size());
    EXPECT_EQ(firstDifference(got, c.text), std::string_view::npos);
    std::fclose(file);
  }
}

TEST(Print, ReportsAFailedWrite) {
  int brokenPipe[2];
  ASSERT_EQ(pipe(brokenPipe), 0);
  close(brokenPipe[0]);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const struct {
    const char* name;
    int fd;
  } cases[] = {
      {"closed", -1},
      {"/dev/full", full},
      // Survives only because the platform layer ignores SIGPIPE.
      {"pipe without reader", brokenPipe[1]},
  };
  for (const auto& c : cases) {
    std::ptrdiff_t written;
    {
      StdoutTo redirect(c.fd);
      written = platform::print("Зермов\n");
    }
    EXPECT_EQ(written, -1) << c.name;
  }
  close(full);
  close(brokenPipe[1]);
}

}  // namespace
