// The rewrite of texts of 100 MB: each comes back as it must, computed here
// by plain string operations, and the matcher runs on a thread with an
// 8 MiB stack, the size a main thread gets by default, so that recursion or
// backtracking that grows with the text fails here instead of in use.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/regex.hpp"
#include "tests/peer_pattern.hpp"

namespace {

constexpr std::size_t kSize = 100'000'000;
constexpr std::size_t kStackSize = 8 << 20;

struct Job {
  const platform::Regex* rx;
  std::string_view text;
  std::string result;
};

// nameRx.replaceAll(text, template), run on a thread with a kStackSize stack.
std::string rewrite(std::string_view text) {
  const platform::Regex nameRx(peer::kNamePattern);
  Job job{&nameRx, text, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackSize);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attr,
      [](void* arg) -> void* {
        Job& j = *static_cast<Job*>(arg);
        j.result = j.rx->replaceAll(j.text, peer::kTemplate);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (created != 0) {
    ADD_FAILURE() << "pthread_create failed: " << created;
    return {};
  }
  pthread_join(thread, nullptr);
  return job.result;
}

// Compares without printing 100 MB: the sizes and the first difference.
::testing::AssertionResult sameText(const std::string& actual,
                                    const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const auto diff = std::mismatch(actual.begin(), actual.end(),
                                  expected.begin(), expected.end());
  const std::size_t at = static_cast<std::size_t>(diff.first - actual.begin());
  return ::testing::AssertionFailure()
         << "result has " << actual.size() << " bytes, expected "
         << expected.size() << "; first difference at byte " << at;
}

std::string repeat(std::string_view unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() + unit.size() <= size) out += unit;
  return out;
}

TEST(SizeTest, ChainOfWordsIsOneName) {
  // "a a ... a": one match; the last "a" is the surname.
  std::string text = repeat("a ", kSize);
  text += 'a';
  const std::string expected =
      "a, " + text.substr(0, text.size() - std::string_view(" a").size());
  EXPECT_TRUE(sameText(rewrite(text), expected));
}

TEST(SizeTest, LongWord) {
  const std::string word = repeat("Ж", kSize);
  // Alone it is no name and comes back unchanged.
  EXPECT_TRUE(sameText(rewrite(word), word));
  // After a forename it is the surname.
  EXPECT_TRUE(sameText(rewrite("Ab\t" + word), word + ", Ab"));
}

TEST(SizeTest, IllFormedBytes) {
  // Stray continuation bytes, overlong forms, a surrogate, a code point
  // past U+10FFFF, truncated sequences and bytes that never occur.
  const std::string text = repeat(
      "\x80\xBF\xC0\xAF\xC1\xBF\xE0\x80\x80\xED\xA0\x80\xF4\x90\x80\x80"
      "\xE2\x82\xF0\x9F\x98\xC3\xF5\xFE\xFF",
      kSize);
  EXPECT_TRUE(sameText(rewrite(text), text));
}

}  // namespace
