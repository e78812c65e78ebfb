// The pattern compiles to a small program of Thompson-style instructions,
// run in one of two ways, both giving the match a backtracking matcher that
// tries more repetitions first would give.
//
// Long texts: a deterministic automaton, built lazily and cached, whose
// transitions carry operations on capture registers (a tagged DFA). Running
// the program breadth first keeps an ordered list of threads, the first
// being the one a backtracker would try first; a thread that reaches an
// instruction another thread already holds is dropped, so the list never
// outgrows the program. A state is such a list together with where each
// thread's capture positions are kept; the transition on a class of
// character leads to the next list and says which registers to copy. To keep
// that cheap:
//  - registers are shared by the threads that hold the same position, and
//    a slot that every way to a match overwrites is not kept at all;
//  - a position saved on the way into a state is written to a register only
//    by the transition out of it, and only if the thread survives, so inside
//    a word the candidate ends of the word cost nothing;
//  - the best match so far rides along as a thread that never steps;
//  - a transition back to the same state with nothing to do skips the rest
//    of the run of that class without looking anything up.
// A search costs time linear in the text times the program's size, and
// memory bounded by the cache, which is dropped whole when it is full.
//
// Short texts: a backtracking search that marks each pair of instruction and
// position it has tried, so that none is tried twice. It builds nothing, and
// its time and memory are bounded by the program's size times the text's.
//
// Characters are classified first: each literal code point of the pattern
// is a class of its own, and every other code point falls in one of four
// classes by being a letter, white space, neither or (never) both.

#include "platform/regex.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/letters.hpp"
#include "platform/regex_matchers.hpp"

namespace platform {

std::size_t regex_matchers::backtrackLimit =
    regex_matchers::kDefaultBacktrackLimit;

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

// ---------------------------------------------------------------- UTF-8 --

struct Decoded {
  char32_t cp;
  std::size_t length;
};

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one code point at p (p < end). A byte that does not begin a
// well-formed sequence, by the table of well-formed byte sequences of the
// Unicode standard, reads as U+FFFD, one byte long.
Decoded decode(const unsigned char* p, const unsigned char* end) {
  const unsigned char b0 = p[0];
  const std::size_t avail = static_cast<std::size_t>(end - p);
  if (b0 < 0x80) return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (avail >= 2 && isContinuation(p[1])) {
      return {static_cast<char32_t>((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
    }
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (avail >= 3 && p[1] >= lo && p[1] <= hi && isContinuation(p[2])) {
      return {static_cast<char32_t>((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 |
                                    (p[2] & 0x3F)),
              3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (avail >= 4 && p[1] >= lo && p[1] <= hi && isContinuation(p[2]) &&
        isContinuation(p[3])) {
      return {static_cast<char32_t>((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 |
                                    (p[2] & 0x3F) << 6 | (p[3] & 0x3F)),
              4};
    }
  }
  return {kReplacementCharacter, 1};
}

// The end of the run of ASCII and two-byte characters of class `cls` that
// begins at p, by the class table for code points below U+0800.
const unsigned char* skipRun(const unsigned char* p, const unsigned char* end,
                             const std::uint16_t* small, std::uint32_t cls) {
  while (p != end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      if (small[c] != cls) break;
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && isContinuation(p[1])) {
      if (small[(c & 0x1F) << 6 | (p[1] & 0x3F)] != cls) break;
      p += 2;
    } else {
      break;
    }
  }
  return p;
}

bool isLetter(char32_t cp) {
  const auto ranges = letterRanges();
  const auto it = std::upper_bound(
      ranges.begin(), ranges.end(), cp,
      [](char32_t c, const CodePointRange& r) { return c < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

bool isSpace(char32_t cp) {
  return cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r' || cp == ' ';
}

// -------------------------------------------------------------- parsing --

[[noreturn]] void refuse(std::string_view what, std::size_t offset) {
  throw std::invalid_argument("regex: " + std::string(what) + " at offset " +
                              std::to_string(offset));
}

enum class NodeKind : std::uint8_t {
  kLiteral,
  kLetter,
  kSpace,
  kConcat,
  kGroup,
  kStar,
  kPlus,
  kQuest
};

// Syntax tree, in one vector: children are a linked list by index.
struct Node {
  NodeKind kind;
  char32_t cp = 0;  // kLiteral
  int slot = -1;    // kGroup: first of its two capture slots, or -1
  int child = -1;   // kConcat, kGroup, repetitions: first child
  int next = -1;    // next sibling in a concatenation
};

constexpr int kMaxDepth = 200;
constexpr int kMaxNamedGroups = 31;  // with the whole match, 64 slots

class Parser {
 public:
  explicit Parser(std::string_view pattern)
      : p_(reinterpret_cast<const unsigned char*>(pattern.data())),
        begin_(p_),
        end_(p_ + pattern.size()) {
    nodes.reserve(pattern.size() + 1);
  }

  int parse() {
    const int root = concat(0);
    if (p_ != end_) refuse("unmatched ')'", offset());
    return root;
  }

  std::vector<Node> nodes;
  std::vector<std::string> names;  // named groups, by slot pair

 private:
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

  int add(Node n) {
    nodes.push_back(n);
    return static_cast<int>(nodes.size() - 1);
  }

  int concat(int depth) {
    if (depth > kMaxDepth) refuse("groups nested too deeply", offset());
    const int node = add({NodeKind::kConcat});
    int last = -1;
    while (p_ != end_ && *p_ != ')') {
      int item = atom(depth);
      item = repetition(item);
      if (last < 0) {
        nodes[node].child = item;
      } else {
        nodes[last].next = item;
      }
      last = item;
    }
    return node;
  }

  int repetition(int item) {
    if (p_ == end_) return item;
    NodeKind kind;
    switch (*p_) {
      case '*':
        kind = NodeKind::kStar;
        break;
      case '+':
        kind = NodeKind::kPlus;
        break;
      case '?':
        kind = NodeKind::kQuest;
        break;
      case '{':
        refuse("counted repetition '{' is not supported", offset());
      default:
        return item;
    }
    ++p_;
    if (p_ != end_ && (*p_ == '*' || *p_ == '+' || *p_ == '?')) {
      refuse("repetition of a repetition (or lazy or possessive repetition)",
             offset());
    }
    const int node = add({kind});
    nodes[node].child = item;
    return node;
  }

  int atom(int depth) {
    const std::size_t at = offset();
    switch (*p_) {
      case '(':
        return group(depth);
      case '*':
      case '+':
      case '?':
        refuse("nothing to repeat", at);
      case '\\':
        return escape();
      case '|':
        refuse("alternation '|' is not supported", at);
      case '[':
        refuse("character class '[' is not supported", at);
      case '{':
        refuse("counted repetition '{' is not supported", at);
      case '.':
        refuse("'.' is not supported (escape it as '\\.')", at);
      case '^':
      case '$':
        refuse("anchors are not supported", at);
      default:
        break;
    }
    const Decoded d = decode(p_, end_);
    // A well-formed U+FFFD is three bytes long; one byte is an ill-formed one.
    if (d.cp == kReplacementCharacter && d.length == 1) {
      refuse("ill-formed UTF-8", at);
    }
    p_ += d.length;
    Node n{NodeKind::kLiteral};
    n.cp = d.cp;
    return add(n);
  }

  int escape() {
    const std::size_t at = offset();
    ++p_;
    if (p_ == end_) refuse("trailing '\\'", at);
    const unsigned char c = *p_++;
    if (c == 'p') {
      if (p_ != end_ && *p_ == 'L') {
        ++p_;
        return add({NodeKind::kLetter});
      }
      refuse("only the class \\pL is supported", at);
    }
    if (c == 's') return add({NodeKind::kSpace});
    if (c < 0x80 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) &&
        c != '\0') {
      Node n{NodeKind::kLiteral};
      n.cp = c;
      return add(n);
    }
    refuse("unsupported escape", at);
  }

  static bool isNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_';
  }

  int group(int depth) {
    const std::size_t at = offset();
    ++p_;
    int slot = -1;
    if (p_ != end_ && *p_ == '?') {
      ++p_;
      if (p_ != end_ && *p_ == ':') {
        ++p_;
      } else if (end_ - p_ >= 2 && p_[0] == 'P' && p_[1] == '<') {
        p_ += 2;
        const unsigned char* name = p_;
        while (p_ != end_ && isNameChar(*p_)) ++p_;
        if (p_ == end_ || *p_ != '>' || p_ == name) {
          refuse("bad group name", static_cast<std::size_t>(name - begin_));
        }
        std::string n(reinterpret_cast<const char*>(name),
                      static_cast<std::size_t>(p_ - name));
        ++p_;
        if (std::find(names.begin(), names.end(), n) != names.end()) {
          refuse("duplicate group name", at);
        }
        if (names.size() == kMaxNamedGroups)
          refuse("too many named groups", at);
        names.push_back(std::move(n));
        slot = static_cast<int>(2 * names.size());
      } else {
        refuse("unsupported group syntax", at);
      }
    }
    const int body = concat(depth + 1);
    if (p_ == end_) refuse("missing ')'", at);
    ++p_;
    Node n{NodeKind::kGroup};
    n.slot = slot;
    n.child = body;
    return add(n);
  }

  const unsigned char* p_;
  const unsigned char* const begin_;
  const unsigned char* const end_;
};

// -------------------------------------------------------------- program --

enum class Op : std::uint8_t { kClass, kSplit, kJmp, kSave, kMatch };

// kClass consumes one character of set `x` (kLetterSet, kSpaceSet, or
// kFirstLiteralSet + index of a literal); kSplit prefers `x` to `y`; kJmp
// goes to `x`; kSave records the position in slot `x`.
struct Inst {
  Op op;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

constexpr std::uint32_t kLetterSet = 0;
constexpr std::uint32_t kSpaceSet = 1;
constexpr std::uint32_t kFirstLiteralSet = 2;

// Character classes: 0 neither, 1 letter, 2 space, 3 both (never occurs),
// then one per literal code point of the pattern.
constexpr std::uint32_t kFirstLiteralClass = 4;

class Compiler {
 public:
  Compiler(const std::vector<Node>& nodes, std::vector<Inst>& prog,
           std::vector<char32_t>& literals)
      : nodes_(nodes), prog_(prog), literals_(literals) {}

  void emit(int n) {
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    switch (node.kind) {
      case NodeKind::kLiteral: {
        const auto it =
            std::lower_bound(literals_.begin(), literals_.end(), node.cp);
        push({Op::kClass, kFirstLiteralSet + static_cast<std::uint32_t>(
                                                 it - literals_.begin())});
        break;
      }
      case NodeKind::kLetter:
        push({Op::kClass, kLetterSet});
        break;
      case NodeKind::kSpace:
        push({Op::kClass, kSpaceSet});
        break;
      case NodeKind::kConcat:
        for (int c = node.child; c >= 0;
             c = nodes_[static_cast<std::size_t>(c)].next) {
          emit(c);
        }
        break;
      case NodeKind::kGroup:
        if (node.slot >= 0) push({Op::kSave, std::uint32_t(node.slot)});
        emit(node.child);
        if (node.slot >= 0) push({Op::kSave, std::uint32_t(node.slot + 1)});
        break;
      case NodeKind::kStar: {
        if (nullable(node.child)) {
          // As (?:body+)?: a first iteration that matches the empty text
          // is taken, with its captures; a later empty one is cut off at
          // the loop, as in RE2.
          const std::uint32_t split = push({Op::kSplit});
          plus(node.child);
          prog_[split].x = split + 1;
          prog_[split].y = pc();
          break;
        }
        // L: split body, out; body; jmp L; out:
        const std::uint32_t split = push({Op::kSplit});
        emit(node.child);
        push({Op::kJmp, split});
        prog_[split].x = split + 1;
        prog_[split].y = pc();
        break;
      }
      case NodeKind::kPlus:
        plus(node.child);
        break;
      case NodeKind::kQuest: {  // split body, out; body; out:
        const std::uint32_t split = push({Op::kSplit});
        emit(node.child);
        prog_[split].x = split + 1;
        prog_[split].y = pc();
        break;
      }
    }
  }

 private:
  // L: body; split L, out; out:
  void plus(int child) {
    const std::uint32_t body = pc();
    emit(child);
    push({Op::kSplit, body, pc() + 1});
  }

  // Whether node n can match the empty text.
  bool nullable(int n) const {
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    switch (node.kind) {
      case NodeKind::kLiteral:
      case NodeKind::kLetter:
      case NodeKind::kSpace:
        return false;
      case NodeKind::kStar:
      case NodeKind::kQuest:
        return true;
      case NodeKind::kGroup:
      case NodeKind::kPlus:
        return nullable(node.child);
      case NodeKind::kConcat:
        for (int c = node.child; c >= 0;
             c = nodes_[static_cast<std::size_t>(c)].next) {
          if (!nullable(c)) return false;
        }
        return true;
    }
    return false;
  }

  std::uint32_t pc() const { return static_cast<std::uint32_t>(prog_.size()); }
  std::uint32_t push(Inst i) {
    prog_.push_back(i);
    return pc() - 1;
  }

  const std::vector<Node>& nodes_;
  std::vector<Inst>& prog_;
  const std::vector<char32_t>& literals_;
};

// ------------------------------------------------------------- template --

// A replacement template: literal pieces and capture slots, in order.
struct Piece {
  std::size_t begin = 0;  // literal: offsets into the template
  std::size_t end = 0;
  int slot = -1;  // group: its first slot; -1 for a literal piece
};

std::vector<Piece> parseTemplate(std::string_view tpl,
                                 const std::vector<std::string>& names) {
  std::vector<Piece> pieces;
  std::size_t literal = 0;
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i] != '$') continue;
    const std::size_t close = tpl.find('}', i);
    const auto bad = [&] {
      throw std::invalid_argument(
          "regex template: '$' at offset " + std::to_string(i) +
          " does not begin ${name} of a group of the pattern");
    };
    if (i + 1 >= tpl.size() || tpl[i + 1] != '{' ||
        close == std::string_view::npos) {
      bad();
    }
    const std::string_view name = tpl.substr(i + 2, close - i - 2);
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) bad();
    if (literal < i) pieces.push_back({literal, i, -1});
    pieces.push_back({0, 0, static_cast<int>(2 * (it - names.begin() + 1))});
    i = close;
    literal = close + 1;
  }
  if (literal < tpl.size()) pieces.push_back({literal, tpl.size(), -1});
  return pieces;
}

}  // namespace

// ------------------------------------------------------------ automaton --

struct Regex::Impl {
  std::vector<Inst> prog;
  // Per instruction: the slots whose value a thread there may still carry
  // into a match, rather than overwrite on the way.
  std::vector<std::uint64_t> liveSlots;
  std::vector<char32_t> literals;       // sorted, distinct
  std::vector<std::uint8_t> literalIn;  // per literal: bit 0 letter, 1 space
  std::vector<std::string> names;
  std::uint32_t numSlots = 2;
  std::uint32_t numClasses = kFirstLiteralClass;

  // Class of each code point below U+0800, and (made when first needed)
  // of each of the Basic Multilingual Plane, filled in as they are met;
  // until then `numClasses`, a class whose transitions are never built.
  std::vector<std::uint16_t> smallClass;
  std::vector<std::uint16_t> planeClass;
  std::uint32_t rowSize = 0;  // numClasses + 1

  // The pseudo-instruction of the carried thread: once a match has been
  // seen, it rides along behind the live threads, never stepping, holding
  // the capture positions of the best match so far.
  std::uint32_t carriedPc = 0;

  // A transition's register operations, done in order, in place:
  // reg[dst] = reg[src]. Register `beforeReg` holds the position of the
  // character the transition reads.
  struct RegOp {
    std::uint16_t dst;
    std::uint16_t src;
  };
  std::uint16_t beforeReg = 0;
  std::uint16_t tempReg = 0;  // breaks cycles of moves
  // Flags of a transition, all clear on the common path.
  static constexpr std::uint8_t kUnbuilt = 1;
  static constexpr std::uint8_t kHasOps = 2;
  static constexpr std::uint8_t kToFinal = 4;
  // Back to the same state with nothing to do: the rest of a run of
  // characters of this class can be skipped without looking anything up.
  static constexpr std::uint8_t kSelfLoop = 8;
  struct Transition {
    // Where the target's transitions begin, in bytes into `transitions`:
    // the search adds the class's offset without a multiplication on the
    // way from one transition to the next.
    std::uint32_t row = 0;
    std::uint32_t ops = 0;  // first of its operations in `regOps`
    std::uint32_t numOps = 0;
    std::uint8_t flags = kUnbuilt;
  };
  struct State {
    std::uint32_t key;         // offset of its key in `keys`
    std::uint32_t numThreads;  // the carried thread included
    std::int32_t matchThread;  // index of the thread at kMatch, or -1
    std::int32_t carried;      // index of the carried thread, or -1
    bool searching;            // still looking for where a match begins
    bool final;                // no thread left that could do better
    bool history;  // a slot holds where an earlier state was entered
  };

  // The cache of built states; dropped whole when it grows too large.
  std::vector<State> states;
  std::vector<Transition> transitions;  // states.size() * rowSize
  std::vector<RegOp> regOps;
  // Keys: searching flag, thread count, then per thread its pc followed
  // by one register number per slot or one of the k...Slot values below.
  std::vector<std::int32_t> keys;
  // Open-addressed table of state numbers, by key; -1 marks a free entry.
  std::vector<std::int32_t> table;
  Transition start;  // into the state a search begins in
  std::size_t maxStates = 0;

  // A slot's value in a key when it holds no register: unset, or the
  // position where this state, the one before it or the one before that
  // was entered. A position saved on the way into a state goes into a
  // register only when its thread has survived two more characters, so
  // that the many threads that die sooner (a word that turns out to end, a
  // match that fails to begin) cost nothing.
  static constexpr std::int32_t kUnsetSlot = -1;
  static constexpr std::int32_t kEnteredSlot = -2;
  static constexpr std::int32_t kEntered1Slot = -3;
  static constexpr std::int32_t kEntered2Slot = -4;

  // Scratch for building transitions.
  struct NewThread {
    std::uint32_t pc;
    std::int32_t src;  // thread of the old state, or -1 for a fresh one
    std::uint64_t written;
  };
  std::vector<NewThread> scratch;
  std::vector<std::uint32_t> visited;
  std::uint32_t generation = 0;
  std::vector<std::pair<std::uint32_t, std::uint64_t>> stack;
  std::vector<std::int32_t> keyScratch;
  std::vector<std::int32_t> renumber;
  std::vector<RegOp> moves;
  // For ordering moves: per register, the source of its pending move (or
  // kNoMove) and how many pending moves read it.
  static constexpr std::uint16_t kNoMove = 0xFFFF;
  std::vector<std::uint16_t> moveFrom;
  std::vector<std::uint32_t> readers;
  std::vector<std::uint16_t> ready;
  // The registers of a search.
  std::size_t regCount = 0;
  std::vector<std::size_t> regs;

  // For short texts a search backtracks instead, marking each pair of
  // instruction and position it has tried so that none is tried twice:
  // that bounds its time and memory by the program's size times the
  // text's, and it builds nothing.
  struct Job {
    std::uint32_t pc;  // kRestore: put `value` back into slot `slot`
    std::uint32_t slot;
    std::size_t value;  // the position, or the slot's old value
  };
  static constexpr std::uint32_t kRestore = 0xFFFFFFFF;
  std::vector<std::uint64_t> tried;
  std::vector<Job> jobs;
  // Per byte of the text: the class and the length of the character
  // beginning there, read once for all the searches of one rewrite.
  std::vector<std::uint16_t> classAt;
  std::vector<std::uint8_t> lengthAt;

  void readCharacters(std::string_view text) {
    const auto* const base =
        reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = base + text.size();
    classAt.resize(text.size());
    lengthAt.resize(text.size());
    for (std::size_t i = 0; i < text.size();) {
      const Decoded d = decode(base + i, end);
      classAt[i] = static_cast<std::uint16_t>(classOf(d.cp));
      lengthAt[i] = static_cast<std::uint8_t>(d.length);
      i += d.length;
    }
    if (jobs.capacity() == 0) jobs.reserve(4 * prog.size());
  }

  // Needs readCharacters(text) first.
  bool backtrack(std::string_view text, std::size_t from, std::size_t* slots) {
    const std::size_t width = text.size() - from + 1;
    tried.assign((prog.size() * width + 63) / 64, 0);
    std::size_t caps[2 * (kMaxNamedGroups + 1)];
    std::fill(caps, caps + numSlots, kUnset);
    for (std::size_t begin = from;;) {
      jobs.clear();
      jobs.push_back({0, 0, begin});
      while (!jobs.empty()) {
        const Job job = jobs.back();
        jobs.pop_back();
        if (job.pc == kRestore) {
          caps[job.slot] = job.value;
          continue;
        }
        std::uint32_t pc = job.pc;
        std::size_t pos = job.value;
        for (bool alive = true; alive;) {
          const std::size_t bit = pc * width + (pos - from);
          if (tried[bit / 64] >> (bit % 64) & 1) break;
          tried[bit / 64] |= std::uint64_t{1} << (bit % 64);
          const Inst& inst = prog[pc];
          switch (inst.op) {
            case Op::kClass: {
              if (pos == text.size() || !inSet(inst.x, classAt[pos])) {
                alive = false;
                break;
              }
              pos += lengthAt[pos];
              ++pc;
              break;
            }
            case Op::kSplit:
              jobs.push_back({inst.y, 0, pos});
              pc = inst.x;
              break;
            case Op::kJmp:
              pc = inst.x;
              break;
            case Op::kSave:
              jobs.push_back({kRestore, inst.x, caps[inst.x]});
              caps[inst.x] = pos;
              ++pc;
              break;
            case Op::kMatch:
              std::copy(caps, caps + numSlots, slots);
              return true;
          }
        }
      }
      if (begin == text.size()) return false;
      begin += lengthAt[begin];
    }
  }

  std::uint32_t classOf(char32_t cp) {
    std::vector<std::uint16_t>& classes = cp < 0x800 ? smallClass : planeClass;
    if (cp < 0x800 || (cp <= 0xFFFF && !planeClass.empty())) {
      std::uint16_t& c = classes[cp];
      if (c == numClasses) c = static_cast<std::uint16_t>(classify(cp));
      return c;
    }
    return classify(cp);
  }

  std::uint32_t classify(char32_t cp) const {
    const auto it = std::lower_bound(literals.begin(), literals.end(), cp);
    if (it != literals.end() && *it == cp) {
      return kFirstLiteralClass +
             static_cast<std::uint32_t>(it - literals.begin());
    }
    return (isLetter(cp) ? 1u : 0u) | (isSpace(cp) ? 2u : 0u);
  }

  bool inSet(std::uint32_t set, std::uint32_t cls) const {
    if (set == kLetterSet || set == kSpaceSet) {
      const std::uint32_t bit = set == kLetterSet ? 1 : 2;
      if (cls < kFirstLiteralClass) return (cls & bit) != 0;
      return (literalIn[cls - kFirstLiteralClass] & bit) != 0;
    }
    return cls - kFirstLiteralClass == set - kFirstLiteralSet;
  }

  std::size_t stride() const { return 1 + numSlots; }
  std::size_t keyLength(std::size_t numThreads) const {
    return 2 + numThreads * stride();
  }

  // Appends to `scratch`, in priority order, the threads that the empty
  // moves from `pc` reach, each remembering `src` and the slots it saved.
  void closure(std::uint32_t pc, std::int32_t src) {
    stack.clear();
    stack.push_back({pc, 0});
    while (!stack.empty()) {
      auto [at, written] = stack.back();
      stack.pop_back();
      if (visited[at] == generation) continue;
      visited[at] = generation;
      const Inst& inst = prog[at];
      switch (inst.op) {
        case Op::kClass:
        case Op::kMatch:
          scratch.push_back({at, src, written});
          break;
        case Op::kJmp:
          stack.push_back({inst.x, written});
          break;
        case Op::kSplit:
          stack.push_back({inst.y, written});
          stack.push_back({inst.x, written});
          break;
        case Op::kSave:
          stack.push_back({at + 1, written | std::uint64_t{1} << inst.x});
          break;
      }
    }
  }

  void beginStep() {
    if (++generation == 0) {
      std::fill(visited.begin(), visited.end(), 0);
      generation = 1;
    }
    scratch.clear();
  }

  void clearCache() {
    states.clear();
    transitions.clear();
    regOps.clear();
    keys.clear();
    table.assign(table.size(), -1);
    start = Transition{};
  }

  static std::size_t hashKey(const std::int32_t* key, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < n; ++i) {
      h = (h ^ static_cast<std::uint32_t>(key[i])) * 0x100000001b3u;
    }
    return static_cast<std::size_t>(h ^ h >> 29);
  }

  // The state whose key is `key`, made if there is none.
  std::int32_t intern(const std::int32_t* key) {
    const std::uint32_t numThreads = static_cast<std::uint32_t>(key[1]);
    const std::size_t n = keyLength(numThreads);
    const std::size_t mask = table.size() - 1;
    std::size_t i = hashKey(key, n) & mask;
    for (; table[i] >= 0; i = (i + 1) & mask) {
      const State& st = states[static_cast<std::size_t>(table[i])];
      if (st.numThreads == numThreads &&
          std::equal(key, key + n, keys.begin() + st.key)) {
        return table[i];
      }
    }
    State st{static_cast<std::uint32_t>(keys.size()),
             numThreads,
             -1,
             -1,
             key[0] != 0,
             false,
             false};
    for (std::uint32_t j = 0; j < numThreads; ++j) {
      const auto pc = static_cast<std::uint32_t>(key[2 + j * stride()]);
      if (pc == carriedPc) {
        st.carried = static_cast<std::int32_t>(j);
      } else if (prog[pc].op == Op::kMatch) {
        st.matchThread = static_cast<std::int32_t>(j);
      }
    }
    // Final: the best thread is a match, or nothing is left but the match
    // carried along.
    st.final = st.matchThread == 0 || st.carried == 0 || numThreads == 0;
    // Program counters are never negative: only slots can match.
    st.history = std::any_of(key + 2, key + n, [](std::int32_t v) {
      return v == kEntered1Slot || v == kEntered2Slot;
    });
    const std::int32_t id = static_cast<std::int32_t>(states.size());
    states.push_back(st);
    keys.insert(keys.end(), key, key + n);
    transitions.resize(transitions.size() + rowSize);
    table[i] = id;
    if (2 * states.size() > table.size()) rehash();
    return id;
  }

  void rehash() {
    table.assign(2 * table.size(), -1);
    const std::size_t mask = table.size() - 1;
    for (std::size_t id = 0; id < states.size(); ++id) {
      const State& st = states[id];
      std::size_t i = hashKey(&keys[st.key], keyLength(st.numThreads)) & mask;
      while (table[i] >= 0) i = (i + 1) & mask;
      table[i] = static_cast<std::int32_t>(id);
    }
  }

  // Turns `scratch` into a state, given the key of the state it comes
  // from (null for a fresh start), and records in `t` the register
  // operations that lead there.
  void finish(const std::int32_t* fromKey, std::size_t fromThreads,
              bool searching, Transition& t) {
    // Threads behind a match can never win: drop them, and the match
    // carried so far with them.
    for (std::size_t j = 0; j < scratch.size(); ++j) {
      if (scratch[j].pc != carriedPc && prog[scratch[j].pc].op == Op::kMatch) {
        scratch.resize(j + 1);
        searching = false;
        break;
      }
    }

    // Number the new registers by first use; registers written now all
    // hold the same position and share one.
    const std::size_t n = scratch.size();
    keyScratch.assign(keyLength(n), -1);
    keyScratch[0] = searching;
    keyScratch[1] = static_cast<std::int32_t>(n);
    renumber.assign(fromThreads * numSlots, -1);
    moves.clear();
    std::int32_t before = -1;
    std::int32_t numRegs = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const NewThread& th = scratch[j];
      std::int32_t* regsOut = &keyScratch[2 + j * stride()];
      *regsOut++ = static_cast<std::int32_t>(th.pc);
      const std::int32_t* regsIn =
          th.src >= 0
              ? fromKey + 2 + static_cast<std::size_t>(th.src) * stride() + 1
              : nullptr;
      // Slots that every way to a match overwrites are left unset.
      for (std::uint64_t live = liveSlots[th.pc]; live != 0; live &= live - 1) {
        const int k = std::countr_zero(live);
        if (th.written >> k & 1) {
          regsOut[k] = kEnteredSlot;
        } else if (regsIn != nullptr && regsIn[k] == kEnteredSlot) {
          regsOut[k] = kEntered1Slot;
        } else if (regsIn != nullptr && regsIn[k] == kEntered1Slot) {
          regsOut[k] = kEntered2Slot;
        } else if (regsIn != nullptr && regsIn[k] == kEntered2Slot) {
          // All such slots hold the same position and share one register.
          if (before < 0) {
            before = numRegs++;
            moves.push_back({static_cast<std::uint16_t>(before), beforeReg});
          }
          regsOut[k] = before;
        } else if (regsIn != nullptr && regsIn[k] >= 0) {
          std::int32_t& mapped = renumber[static_cast<std::size_t>(regsIn[k])];
          if (mapped < 0) {
            mapped = numRegs++;
            if (mapped != regsIn[k]) {
              moves.push_back({static_cast<std::uint16_t>(mapped),
                               static_cast<std::uint16_t>(regsIn[k])});
            }
          }
          regsOut[k] = mapped;
        }
      }
    }
    sequence(t);
    const std::int32_t target = intern(keyScratch.data());
    t.row = static_cast<std::uint32_t>(static_cast<std::size_t>(target) *
                                       rowSize * sizeof(Transition));
    t.flags = static_cast<std::uint8_t>(
        (t.numOps != 0 ? kHasOps : 0) |
        (states[static_cast<std::size_t>(target)].final ? kToFinal : 0));
  }

  // Orders `moves`, a parallel assignment with distinct destinations, so
  // that done one by one in place each reads its source before anything
  // overwrites it; in time linear in the number of moves.
  void sequence(Transition& t) {
    t.ops = static_cast<std::uint32_t>(regOps.size());
    if (moveFrom.size() < regCount) {
      moveFrom.assign(regCount, kNoMove);
      readers.assign(regCount, 0);
    }
    for (const RegOp& m : moves) {
      moveFrom[m.dst] = m.src;
      ++readers[m.src];
    }
    // A register nothing still has to read can be written now, which may
    // free the register it is written from.
    ready.clear();
    for (const RegOp& m : moves) {
      if (readers[m.dst] == 0) ready.push_back(m.dst);
    }
    while (!ready.empty()) {
      const std::uint16_t dst = ready.back();
      ready.pop_back();
      const std::uint16_t src = moveFrom[dst];
      regOps.push_back({dst, src});
      moveFrom[dst] = kNoMove;
      if (--readers[src] == 0 && moveFrom[src] != kNoMove) {
        ready.push_back(src);
      }
    }
    // What is left are cycles: save one register of each, go round the
    // cycle, and close it from the saved copy.
    for (const RegOp& m : moves) {
      if (moveFrom[m.dst] == kNoMove) continue;
      const std::uint16_t first = m.dst;
      regOps.push_back({tempReg, first});
      std::uint16_t at = first;
      while (moveFrom[at] != first) {
        const std::uint16_t src = moveFrom[at];
        regOps.push_back({at, src});
        moveFrom[at] = kNoMove;
        at = src;
      }
      regOps.push_back({at, tempReg});
      moveFrom[at] = kNoMove;
    }
    for (const RegOp& m : moves) readers[m.src] = 0;
    t.numOps = static_cast<std::uint32_t>(regOps.size() - t.ops);
  }

  const Transition& startTransition() {
    if (start.flags & kUnbuilt) startTransitionSlow();
    return start;
  }

  // What the automaton needs beyond the program, made on its first use.
  void prepare() {
    // From nothing live up to the least fixed point; the carried thread
    // holds a match, so every slot of it counts.
    const std::uint64_t all = ~std::uint64_t{0} >> (64 - numSlots);
    liveSlots.assign(prog.size() + 1, 0);
    liveSlots[carriedPc] = all;
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t pc = prog.size(); pc-- > 0;) {
        const Inst& i = prog[pc];
        std::uint64_t live = 0;
        switch (i.op) {
          case Op::kMatch:
            live = all;
            break;
          case Op::kClass:
            live = liveSlots[pc + 1];
            break;
          case Op::kSave:
            live = liveSlots[pc + 1] & ~(std::uint64_t{1} << i.x);
            break;
          case Op::kJmp:
            live = liveSlots[i.x];
            break;
          case Op::kSplit:
            live = liveSlots[i.x] | liveSlots[i.y];
            break;
        }
        if (live != liveSlots[pc]) {
          liveSlots[pc] = live;
          changed = true;
        }
      }
    }
    visited.assign(prog.size(), 0);
    regs.resize(regCount);
    // Room for the few states a typical pattern needs.
    table.assign(64, -1);
    states.reserve(32);
    transitions.reserve(32 * rowSize);
    keys.reserve(32 * keyLength(8));
    regOps.reserve(256);
    scratch.reserve(prog.size());
    stack.reserve(prog.size());
    keyScratch.reserve(keyLength(16));
    renumber.reserve(keyLength(16));
  }

  void startTransitionSlow() {
    if (table.empty()) prepare();
    if (states.size() >= maxStates) clearCache();
    beginStep();
    closure(0, -1);
    Transition t;
    finish(nullptr, 0, true, t);
    start = t;
  }

  // Builds the transition from state `s` on class `cls`. If the cache is
  // full, it is dropped first and `s` rebuilt under a new number, which is
  // stored back; its registers keep their meaning.
  const Transition& buildTransition(std::int32_t& s, std::uint32_t cls) {
    if (states.size() >= maxStates) {
      const State old = states[static_cast<std::size_t>(s)];
      const std::vector<std::int32_t> key(
          keys.begin() + old.key,
          keys.begin() + old.key + keyLength(old.numThreads));
      clearCache();
      s = intern(key.data());
    }
    const State from = states[static_cast<std::size_t>(s)];
    const std::int32_t* key = &keys[from.key];
    beginStep();
    std::uint32_t live = from.numThreads;
    if (from.matchThread >= 0)
      live = static_cast<std::uint32_t>(from.matchThread);
    if (from.carried >= 0) live = static_cast<std::uint32_t>(from.carried);
    for (std::uint32_t i = 0; i < live; ++i) {
      const auto pc = static_cast<std::uint32_t>(key[2 + i * stride()]);
      if (prog[pc].op == Op::kClass && inSet(prog[pc].x, cls)) {
        closure(pc + 1, static_cast<std::int32_t>(i));
      }
    }
    const bool searching = from.searching && from.matchThread < 0;
    if (searching) closure(0, -1);
    // The best match so far rides along behind the live threads.
    const std::int32_t best =
        from.matchThread >= 0 ? from.matchThread : from.carried;
    if (best >= 0) scratch.push_back({carriedPc, best, 0});
    Transition t;
    finish(key, from.numThreads, searching, t);
    const std::size_t row = static_cast<std::size_t>(s) * rowSize;
    // Skipping a run loses track of where the states before were entered.
    if (t.flags == 0 && t.row == row * sizeof(Transition) &&
        !states[static_cast<std::size_t>(s)].history) {
      t.flags = kSelfLoop;
    }
    Transition& slot = transitions[row + cls];
    slot = t;
    return slot;
  }

  // Finds the leftmost-first match at or after `from`; fills `slots`
  // (numSlots positions, kUnset where a group took no part).
  bool search(std::string_view text, std::size_t from, std::size_t* slots) {
    const auto* const base =
        reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = base + text.size();
    const auto* p = base + from;

    // A search starts with no register in use: the slots a fresh thread
    // saved hold where it was entered.
    const Transition* t = &startTransition();
    std::size_t* const r = regs.data();
    std::size_t row = t->row;
    // Where the states before the current one were entered.
    const unsigned char* entered1 = p;
    const unsigned char* entered2 = p;
    if (!(t->flags & kToFinal)) {
      // The cache's arrays, reloaded only when a transition has been built.
      const Transition* transitionAt = transitions.data();
      const RegOp* opAt = regOps.data();
      const std::uint16_t* const small = smallClass.data();
      const std::uint16_t* plane = planeClass.data();
      while (p != end) {
        std::uint32_t cls;
        char32_t cp;
        const unsigned char* const at = p;
        const unsigned char b = *p;
        if (b < 0x80) {
          cp = b;
          cls = small[cp];
          ++p;
        } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 &&
                   isContinuation(p[1])) {
          cp = static_cast<char32_t>((b & 0x1F) << 6 | (p[1] & 0x3F));
          cls = small[cp];
          p += 2;
        } else if (plane != nullptr && b >= 0xE0 && b <= 0xEF && end - p >= 3 &&
                   p[1] >= (b == 0xE0 ? 0xA0 : 0x80) &&
                   p[1] <= (b == 0xED ? 0x9F : 0xBF) && isContinuation(p[2])) {
          cp = static_cast<char32_t>((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 |
                                     (p[2] & 0x3F));
          cls = plane[cp];
          p += 3;
        } else {
          const Decoded d = decode(p, end);
          cp = d.cp;
          p += d.length;
          if (cp < 0x800) {
            cls = small[cp];
          } else if (cp <= 0xFFFF) {
            cls = plane != nullptr ? plane[cp] : numClasses;
          } else {
            cls = classOf(cp);
          }
        }

        t = reinterpret_cast<const Transition*>(
            reinterpret_cast<const char*>(transitionAt) + row +
            cls * sizeof(Transition));
        if (t->flags != 0) {
          if (t->flags == kSelfLoop) {
            p = skipRun(p, end, small, cls);
            continue;
          }
          if (t->flags & kUnbuilt) {
            if (cls == numClasses) {
              if (cp >= 0x800 && cp <= 0xFFFF && planeClass.empty()) {
                planeClass.assign(0x10000,
                                  static_cast<std::uint16_t>(numClasses));
                plane = planeClass.data();
              }
              cls = classOf(cp);
              t = reinterpret_cast<const Transition*>(
                  reinterpret_cast<const char*>(transitionAt) + row +
                  cls * sizeof(Transition));
            }
            if (t->flags & kUnbuilt) {
              std::int32_t s = static_cast<std::int32_t>(
                  row / (rowSize * sizeof(Transition)));
              t = &buildTransition(s, cls);
              transitionAt = transitions.data();
              opAt = regOps.data();
            }
          }
          if (t->flags & kHasOps) {
            r[beforeReg] = static_cast<std::size_t>(entered2 - base);
            const RegOp* op = opAt + t->ops;
            for (std::uint32_t i = 0; i < t->numOps; ++i) {
              r[op[i].dst] = r[op[i].src];
            }
          }
          if (t->flags & kToFinal) {
            entered2 = entered1;
            entered1 = at;
            row = t->row;
            break;
          }
        }
        entered2 = entered1;
        entered1 = at;
        row = t->row;
      }
    }

    const State& st = states[row / (rowSize * sizeof(Transition))];
    const std::int32_t best = st.matchThread >= 0 ? st.matchThread : st.carried;
    if (best < 0) return false;
    const std::int32_t* regsOf =
        &keys[st.key] + 2 + static_cast<std::size_t>(best) * stride() + 1;
    for (std::uint32_t k = 0; k < numSlots; ++k) {
      const std::int32_t v = regsOf[k];
      slots[k] =
          v == kEnteredSlot    ? static_cast<std::size_t>(p - base)
          : v == kEntered1Slot ? static_cast<std::size_t>(entered1 - base)
          : v == kEntered2Slot ? static_cast<std::size_t>(entered2 - base)
          : v == kUnsetSlot    ? kUnset
                               : r[static_cast<std::size_t>(v)];
    }
    return true;
  }
};

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  Parser parser(pattern);
  const int root = parser.parse();
  Impl& m = *impl_;
  m.names = std::move(parser.names);
  m.numSlots = static_cast<std::uint32_t>(2 * (m.names.size() + 1));

  for (const Node& n : parser.nodes) {
    if (n.kind == NodeKind::kLiteral) m.literals.push_back(n.cp);
  }
  std::sort(m.literals.begin(), m.literals.end());
  m.literals.erase(std::unique(m.literals.begin(), m.literals.end()),
                   m.literals.end());
  if (m.literals.size() > 0xFFFF - 2 - kFirstLiteralClass) {
    refuse("too many distinct literal characters", 0);
  }
  for (char32_t cp : m.literals) {
    m.literalIn.push_back(static_cast<std::uint8_t>((isLetter(cp) ? 1 : 0) |
                                                    (isSpace(cp) ? 2 : 0)));
  }
  m.numClasses =
      kFirstLiteralClass + static_cast<std::uint32_t>(m.literals.size());

  m.prog.reserve(parser.nodes.size() * 2 + 4);
  m.prog.push_back({Op::kSave, 0});
  Compiler(parser.nodes, m.prog, m.literals).emit(root);
  m.prog.push_back({Op::kSave, 1});
  m.prog.push_back({Op::kMatch});

  m.carriedPc = static_cast<std::uint32_t>(m.prog.size());
  m.rowSize = m.numClasses + 1;
  m.smallClass.assign(0x800, static_cast<std::uint16_t>(m.numClasses));
  // Registers: at most one per slot of each thread, the carried one
  // included, then the position of the character read and a spare for
  // moves.
  std::size_t threads = 1;
  for (const Inst& i : m.prog) {
    threads += i.op == Op::kClass || i.op == Op::kMatch;
  }
  if (threads * m.numSlots + 2 > 0xFFFF) refuse("pattern too large", 0);
  m.beforeReg = static_cast<std::uint16_t>(threads * m.numSlots);
  m.tempReg = static_cast<std::uint16_t>(m.beforeReg + 1);
  m.regCount = threads * m.numSlots + 2;
  // Keep the cache within a few megabytes whatever the pattern.
  const std::size_t perState =
      m.rowSize * sizeof(Impl::Transition) + 64 * sizeof(std::int32_t);
  m.maxStates = std::max<std::size_t>(8, (std::size_t{8} << 20) / perState);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::string Regex::replaceAll(std::string_view text,
                              std::string_view replacement) const {
  Impl& m = *impl_;
  const std::vector<Piece> pieces = parseTemplate(replacement, m.names);

  std::size_t slots[2 * (kMaxNamedGroups + 1)];

  std::string out;
  out.reserve(text.size() + text.size() / 16 + 16);
  std::size_t pos = 0;
  std::size_t lastEnd = kUnset;
  const bool shortText =
      m.prog.size() * (text.size() + 1) <= regex_matchers::backtrackLimit;
  if (shortText) m.readCharacters(text);
  while (pos <= text.size() && (shortText ? m.backtrack(text, pos, slots)
                                          : m.search(text, pos, slots))) {
    const std::size_t begin = slots[0];
    const std::size_t end = slots[1];
    out.append(text, pos, begin - pos);
    if (begin == end && begin == lastEnd) {
      // An empty match where the previous one ended: step over a character.
      if (begin == text.size()) {
        pos = begin;
        break;
      }
      const auto* p = reinterpret_cast<const unsigned char*>(text.data());
      const std::size_t length = decode(p + begin, p + text.size()).length;
      out.append(text, begin, length);
      pos = begin + length;
      continue;
    }
    for (const Piece& piece : pieces) {
      if (piece.slot < 0) {
        out.append(replacement, piece.begin, piece.end - piece.begin);
      } else {
        const std::size_t from = slots[static_cast<std::size_t>(piece.slot)];
        const std::size_t to = slots[static_cast<std::size_t>(piece.slot) + 1];
        if (from != kUnset && to != kUnset) out.append(text, from, to - from);
      }
    }
    pos = end;
    lastEnd = end;
  }
  out.append(text, pos, std::string_view::npos);
  return out;
}

}  // namespace platform
