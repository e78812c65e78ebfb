// Throughput of replaceAll() on large inputs: our engine against PCRE2 with
// its JIT and RE2, all given the name pattern and its template.
//
//   regex_bench [--benchmark_...]
//       Runs every engine on every input of inputs.hpp. Before an engine's
//       time counts, its output is checked equal to ours. An engine that
//       stops with an error, writes other output, or whose time grows so
//       fast that the input would take more than kBudgetSeconds, is reported
//       failing on that row with the reason.
//   regex_bench --once ENGINE INPUT MIB
//       Compiles the pattern and rewrites that input once, and prints one
//       JSON line: the seconds it took and the peak memory the process
//       reached above what it held once the input was made. Nothing guards
//       the time here: the caller sets a limit.

#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/engines.hpp"
#include "bench/inputs.hpp"

namespace bench {
namespace {

constexpr double kBudgetSeconds = 30;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

std::string format(const char* fmt, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

// Times the engine on growing prefixes of the input, up to an eighth of it,
// and throws when its time grows faster than the size and the growth seen
// so far projects more than kBudgetSeconds for the whole input.
void checkGrowth(Engine& engine, InputKind kind, std::size_t bytes) {
  double lastSeconds = 0;
  std::size_t lastBytes = 0;
  for (std::size_t probe = 4096; probe <= bytes / 8; probe *= 2) {
    const std::string text = makeInput(kind, probe);
    const auto start = std::chrono::steady_clock::now();
    engine.replaceAll(text);
    const double seconds = secondsSince(start);
    if (lastSeconds > 0 && seconds > 0.01) {
      const double exponent = std::log(seconds / lastSeconds) /
                              std::log(static_cast<double>(probe) / lastBytes);
      const double projected =
          seconds *
          std::pow(static_cast<double>(bytes) / probe, std::max(exponent, 1.0));
      if (exponent > 1.25 && projected > kBudgetSeconds) {
        throw std::runtime_error(format(
            "superlinear: %.3f s for %zu KiB, %.3f s for %zu KiB; about %.0f "
            "s projected for the whole input",
            lastSeconds, lastBytes >> 10, seconds, probe >> 10, projected));
      }
    }
    lastSeconds = seconds;
    lastBytes = probe;
  }
}

// A short, readable excerpt of `text` around `offset`, cut at characters.
std::string excerpt(std::string_view text, std::size_t offset) {
  const auto continuation = [&](std::size_t i) {
    return i < text.size() &&
           (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  std::size_t begin = offset < 16 ? 0 : offset - 16;
  while (continuation(begin)) --begin;
  std::size_t end = std::min(text.size(), offset + 24);
  while (continuation(end)) ++end;
  std::string out;
  for (const char c : text.substr(begin, end - begin)) {
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out;
}

std::string difference(std::string_view ours, std::string_view theirs) {
  const auto mismatch =
      std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
  const std::size_t at = mismatch.first - ours.begin();
  return format(
      "output differs from ours at byte %zu (ours %zu bytes \"%s\""
      ", this engine %zu bytes \"%s\")",
      at, ours.size(), excerpt(ours, at).c_str(), theirs.size(),
      excerpt(theirs, at).c_str());
}

// What the benchmarks share, each made once and kept for the whole run, so
// that repetitions may run in any order: the compiled engines, every input
// with our output for it, and each row's verdict.
class Lab {
 public:
  Engine* engine(const std::string& name, std::string* error) {
    auto [it, added] = engines_.try_emplace(name);
    if (added) {
      try {
        it->second.engine = makeEngine(name);
      } catch (const std::exception& e) {
        it->second.error = "the pattern does not compile: ";
        it->second.error += e.what();
      }
    }
    *error = it->second.error;
    return it->second.engine.get();
  }

  const std::string& input(const Workload& workload, std::size_t mib) {
    return prepared(workload, mib).input;
  }

  // Empty when the engine's output on that input is ours and it finished in
  // time; otherwise why it fails there.
  const std::string& verdict(const std::string& name, const Workload& workload,
                             std::size_t mib) {
    const std::string key =
        format("%s/%zu/%s", workload.name, mib, name.c_str());
    auto [it, added] = verdicts_.try_emplace(key);
    if (added) it->second = check(name, prepared(workload, mib));
    return it->second;
  }

 private:
  struct Compiled {
    std::unique_ptr<Engine> engine;
    std::string error;
  };

  struct Prepared {
    InputKind kind;
    std::string input;
    std::string reference;  // our output
    std::string referenceError;
  };

  const Prepared& prepared(const Workload& workload, std::size_t mib) {
    auto [it, added] =
        prepared_.try_emplace(format("%s/%zu", workload.name, mib));
    Prepared& p = it->second;
    if (!added) return p;
    p.kind = workload.kind;
    p.input = makeInput(workload.kind, mib << 20);
    std::string error;
    Engine* ours = engine("ours", &error);
    try {
      if (!ours) throw std::runtime_error(error);
      checkGrowth(*ours, p.kind, p.input.size());
      p.reference = ours->replaceAll(p.input);
    } catch (const std::exception& e) {
      p.referenceError = e.what();
    }
    return p;
  }

  std::string check(const std::string& name, const Prepared& p) {
    if (name == "ours") return p.referenceError;
    std::string error;
    Engine* peer = engine(name, &error);
    if (!peer) return error;
    if (!p.referenceError.empty()) {
      return "nothing to check against: ours failed (" + p.referenceError + ")";
    }
    try {
      checkGrowth(*peer, p.kind, p.input.size());
      const std::string_view out = peer->replaceAll(p.input);
      if (out != p.reference) return difference(p.reference, out);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::map<std::string, Compiled> engines_;
  std::map<std::string, Prepared> prepared_;
  std::map<std::string, std::string> verdicts_;
};

Lab& lab() {
  static Lab instance;
  return instance;
}

void rewrite(benchmark::State& state, const Workload& workload, std::size_t mib,
             const std::string& name) {
  const std::string& verdict = lab().verdict(name, workload, mib);
  if (!verdict.empty()) {
    state.SkipWithError(verdict.c_str());
    return;
  }
  std::string error;
  Engine& engine = *lab().engine(name, &error);
  const std::string& text = lab().input(workload, mib);
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(engine.replaceAll(text).data());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void registerAll() {
  for (const Workload& workload : workloads()) {
    for (const std::size_t mib : workload.sizesMiB) {
      for (const char* name : engineNames()) {
        const std::string label =
            format("%s/%zuMiB/%s", workload.name, mib, name);
        benchmark::RegisterBenchmark(label.c_str(), rewrite, workload, mib,
                                     std::string(name))
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.2)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

void addContext() {
  char version[64] = "";
  char target[128] = "";
  pcre2_config(PCRE2_CONFIG_VERSION, version);
  pcre2_config(PCRE2_CONFIG_JITTARGET, target);
  benchmark::AddCustomContext("pcre2",
                              std::string(version) + ", JIT " + target);
}

// A figure of /proc/self/status in KiB, or -1 where there is none.
long statusKiB(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() &&
        line[field.size()] == ':') {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

std::string jsonString(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += format("\\u%04x", c);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

int runOnce(const std::string& name, std::string_view inputName,
            std::size_t mib) {
  const auto workload =
      std::find_if(workloads().begin(), workloads().end(),
                   [&](const Workload& s) { return s.name == inputName; });
  if (workload == workloads().end()) {
    std::fprintf(stderr, "no input named %.*s\n",
                 static_cast<int>(inputName.size()), inputName.data());
    return 2;
  }
  const std::string text = makeInput(workload->kind, mib << 20);
  const long baseline = statusKiB("VmRSS");
  // Resets the high-water mark to the present size (Linux 4.0 and later).
  const bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs")
                                       << "5" << std::flush);
  std::string error;
  double seconds = 0;
  long peak = -1;
  try {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<Engine> engine = makeEngine(name);
    engine->replaceAll(text);
    seconds = secondsSince(start);
    peak = statusKiB("VmHWM");
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::printf(
      "{\"engine\": %s, \"input\": %s, \"text_bytes\": %zu, \"seconds\": %.6f, "
      "\"baseline_kib\": %ld, \"peak_kib\": %ld, \"peak_reset\": %s, "
      "\"error\": %s}\n",
      jsonString(name).c_str(), jsonString(inputName).c_str(), text.size(),
      seconds, baseline, peak, reset ? "true" : "false",
      jsonString(error).c_str());
  return error.empty() ? 0 : 1;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--once") {
    if (argc != 5) {
      std::fprintf(stderr, "usage: %s --once ENGINE INPUT MIB\n", argv[0]);
      return 2;
    }
    return bench::runOnce(argv[2], argv[3], std::stoul(argv[4]));
  }
  bench::registerAll();
  bench::addContext();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
