/*
 * Builds the benchmark texts in memory. makeInput() sends the mixed names to makeNames() and the
 * other kinds to repeat(). For names, a single generator with a constant seed is passed down
 * through appendName() and the helper for the chosen script, and each choice takes the next draw
 * from it. The text therefore depends on the order of the draws as well as on the tables: adding a
 * word, changing a percentage or swapping two calls alters what follows, and timings taken before
 * and after are no longer for the same input.
 */
#include "bench/inputs.hpp"

#include <cstdint>
#include <string_view>

namespace bench {
namespace {

// splitmix64: a fixed sequence on every platform, unlike the distributions
// of <random>.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    // Unsigned arithmetic wraps, so overflow is well defined here. Only this addition changes the
    // state; the mixing below works on a copy.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1, and n must not be zero. The remainder favours low values by an amount too
  // small to matter for the small n used here.
  std::size_t below(std::size_t n) { return next() % n; }
  // Takes a draw whatever p is, so percent(0) is never true yet still moves the sequence on.
  // percent(3) is true for 0, 1 and 2.
  bool percent(unsigned p) { return below(100) < p; }

  template <std::size_t N>
  std::string_view pick(const std::string_view (&words)[N]) {
    return words[below(N)];
  }

 private:
  std::uint64_t state_;
};

// Latin script, several languages, with their diacritics. Apostrophes, as in
// O'Brien, split a word for the name pattern, as they do in real lists.
constexpr std::string_view kLatinGiven[] = {
    "José",   "María",  "François", "Zoë",    "Søren",     "Łukasz",
    "Jürgen", "Anaïs",  "Björn",    "Ingrid", "Chloé",     "Ángel",
    "João",   "Inês",   "Mihály",   "Zsófia", "Tomáš",     "Jiří",
    "Ayşe",   "Çağla",  "Þóra",     "Ștefan", "Đorđe",     "John",
    "Mary",   "Ronald", "Reuel",    "Giulia", "Niccolò",   "Kateřina",
    "Minh",   "Hùng",   "Dagný",    "Ioana",  "Małgorzata"};
constexpr std::string_view kLatinSurname[] = {
    "García",   "Müller",    "Nowak",      "Dvořák",      "Núñez",
    "Øvergård", "Kovačević", "Wiśniewska", "Lefèvre",     "Çelik",
    "Yılmaz",   "Nguyễn",    "Smith",      "Ólafsdóttir", "Tolkien",
    "Brontë",   "Gonçalves", "Szabó",      "Ionescu",     "Żółkiewski",
    "Schröder", "Brandão",   "Petőfi",     "Hernández",   "Rossi",
    "Đoković",  "Trần",      "Phạm",       "O'Brien",     "Jóhannsson"};

// Cyrillic: Russian, Ukrainian and Serbian, forename, patronymic, surname.
constexpr std::string_view kCyrillicGivenM[] = {
    "Иван",    "Сергей", "Дмитрий", "Алексей", "Андрей",
    "Николай", "Пётр",   "Фёдор",   "Юрий",    "Богдан",
    "Тарас",   "Милош",  "Ђорђе",   "Зерм",    "Тавлен"};
constexpr std::string_view kCyrillicGivenF[] = {
    "Мария", "Анна",   "Ольга",  "Наталья", "Елена", "Татьяна",
    "Юлия",  "Ксения", "Оксана", "Ірина",   "Олена", "Јелена"};
constexpr std::string_view kPatronymicM[] = {
    "Иванович",  "Сергеевич", "Петрович", "Николаевич",
    "Андреевич", "Фёдорович", "Юрьевич",  "Зермович"};
constexpr std::string_view kPatronymicF[] = {
    "Ивановна",  "Сергеевна", "Петровна", "Николаевна",
    "Андреевна", "Фёдоровна", "Юрьевна",  "Тавленовна"};
constexpr std::string_view kCyrillicSurnameM[] = {
    "Иванов",   "Смирнов",  "Кузнецов",   "Попов",     "Соколов",
    "Лебедев",  "Шевченко", "Бондаренко", "Ковальчук", "Јовановић",
    "Петровић", "Ёлкин",    "Зермов",     "Тавленов"};
// Шевченко, Бондаренко, Ковальчук and Јовановић stand in both surname tables because they take no
// feminine ending.
constexpr std::string_view kCyrillicSurnameF[] = {
    "Иванова",  "Смирнова", "Кузнецова",  "Попова",    "Соколова",
    "Лебедева", "Шевченко", "Бондаренко", "Ковальчук", "Јовановић"};

constexpr std::string_view kGreekGiven[] = {
    "Γιώργος", "Μαρία", "Δημήτρης", "Ελένη",    "Κωνσταντίνος",
    "Νίκος",   "Σοφία", "Ιωάννης",  "Βασιλική", "Αικατερίνη"};
constexpr std::string_view kGreekSurname[] = {
    "Παπαδόπουλος", "Οικονόμου", "Νικολάου",    "Γεωργίου", "Παπαδάκης",
    "Βλάχος",       "Αντωνίου",  "Καραγιάννης", "Μαυρίδου", "Χατζηδάκης"};

constexpr std::string_view kArmenianGiven[] = {
    "Արամ", "Անահիտ", "Տիգրան", "Մարիամ", "Նարեկ", "Լիլիթ", "Հայկ"};
constexpr std::string_view kArmenianSurname[] = {
    "Խաչատրյան", "Պետրոսյան", "Հովհաննիսյան", "Սարգսյան",
    "Գրիգորյան", "Ավետիսյան", "Մկրտչյան"};

constexpr std::string_view kGeorgianGiven[] = {
    "შოთა", "ნინო", "გიორგი", "მაია", "ლევან", "თამარ", "დავით"};
constexpr std::string_view kGeorgianSurname[] = {
    "რუსთაველი", "ბერიძე", "კაპანაძე",   "მამარდაშვილი",
    "გელაშვილი", "ლომიძე", "ჯავახიშვილი"};

// East Asian names, family name first as they are written natively; 𠮷
// (U+20BB7) is a letter above U+FFFF, as used in the family name 𠮷田.
constexpr std::string_view kChineseFamily[] = {"王", "李", "张", "刘",  "陈",
                                               "杨", "黄", "赵", "欧阳"};
constexpr std::string_view kChineseGiven[] = {"秀英", "伟", "敏", "洋", "静",
                                              "丽",   "强", "磊", "军"};
constexpr std::string_view kJapaneseFamily[] = {"山田", "佐藤", "鈴木", "高橋",
                                                "田中", "渡辺", "𠮷田"};
constexpr std::string_view kJapaneseGiven[] = {
    "太郎", "花子", "一郎", "さくら", "ゆき", "翔太", "マリー"};
constexpr std::string_view kKoreanFamily[] = {"김", "이", "박", "최", "정"};
constexpr std::string_view kKoreanGiven[] = {"민준", "서연", "지호", "하은",
                                             "도윤"};

constexpr std::string_view kArabicGiven[] = {
    "محمد", "أحمد", "فاطمة", "علي", "حسن", "خالد", "نور", "مريم", "يوسف"};
constexpr std::string_view kArabicFamily[] = {"الحسن",  "العلي",    "الهاشمي",
                                              "المصري", "القحطاني", "الشامي"};

constexpr std::string_view kHebrewGiven[] = {"דוד", "שרה",  "יוסף", "רחל",
                                             "משה", "נועה", "אברהם"};
constexpr std::string_view kHebrewSurname[] = {"כהן", "לוי",   "מזרחי",
                                               "פרץ", "ביטון", "אברהמי"};

// Devanagari words hold combining vowel signs and viramas, which are no
// letters: the name pattern splits these words at them.
constexpr std::string_view kDevanagariGiven[] = {"राहुल",  "प्रिया", "अमित",
                                                 "सुनीता", "विजय",  "अनिल"};
constexpr std::string_view kDevanagariSurname[] = {"शर्मा", "गुप्ता", "पटेल",
                                                   "सिंह",  "वर्मा", "कुमार"};

// The first character of a word and a full stop: "J.".
void appendInitial(std::string& out, std::string_view word) {
  const unsigned char lead = static_cast<unsigned char>(word[0]);
  // The lead byte of a UTF-8 sequence tells its length: "John" starts with 0x4A and gives one
  // byte, "Иван" with 0xD0 and gives two. The word must be non-empty and start at a character
  // boundary.
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                                           : 4;
  out += word.substr(0, length);
  out += '.';
}

// Words are separated by one blank, now and then by two.
void appendGap(Rng& rng, std::string& out) {
  out += rng.percent(1) ? "  " : " ";
}

template <std::size_t N, std::size_t M>
void appendSurname(Rng& rng, std::string& out,
                   const std::string_view (&surnames)[N],
                   const std::string_view (&second)[M], unsigned hyphenated) {
  out += rng.pick(surnames);
  // The second half is drawn only when the hyphen is, and may repeat the first, as nothing
  // compares them.
  if (rng.percent(hyphenated)) {
    out += '-';
    out += rng.pick(second);
  }
}

void appendLatin(Rng& rng, std::string& out) {
  // One draw settles the form: 0 to 14 gives initials, 15 to 59 one forename, 60 to 89 two and 90
  // to 99 three, that is 15, 45, 30 and 10 in a hundred.
  const std::size_t form = rng.below(100);
  if (form < 15) {  // "J. R. R. Tolkien"
    const std::size_t initials = 1 + rng.below(3);
    for (std::size_t i = 0; i < initials; ++i) {
      appendInitial(out, rng.pick(kLatinGiven));
      appendGap(rng, out);
    }
  } else {
    const std::size_t given = form < 60 ? 1 : form < 90 ? 2 : 3;
    for (std::size_t i = 0; i < given; ++i) {
      out += rng.pick(kLatinGiven);
      appendGap(rng, out);
    }
  }
  appendSurname(rng, out, kLatinSurname, kLatinSurname, 8);
}

void appendCyrillic(Rng& rng, std::string& out) {
  // Drawn once so that forename, patronymic and surname agree in gender.
  const bool female = rng.percent(50);
  const std::string_view given =
      female ? rng.pick(kCyrillicGivenF) : rng.pick(kCyrillicGivenM);
  // Drawn before the form is known, so it uses up a draw even when the name leaves the patronymic
  // out.
  const std::string_view patronymic =
      female ? rng.pick(kPatronymicF) : rng.pick(kPatronymicM);
  const std::size_t form = rng.below(100);
  if (form < 10) {  // "И. И. Иванов"
    appendInitial(out, given);
    appendGap(rng, out);
    appendInitial(out, patronymic);
    appendGap(rng, out);
  } else {
    out += given;
    appendGap(rng, out);
    // 10 to 64 writes the patronymic in full; 65 to 99 goes straight to the surname.
    if (form < 65) {
      out += patronymic;
      appendGap(rng, out);
    }
  }
  // The two tables differ in length and so in type, which is why a branch and not a conditional
  // expression chooses between them.
  if (female) {
    appendSurname(rng, out, kCyrillicSurnameF, kCyrillicSurnameF, 3);
  } else {
    appendSurname(rng, out, kCyrillicSurnameM, kCyrillicSurnameM, 3);
  }
}

template <std::size_t N, std::size_t M>
void appendGivenSurname(Rng& rng, std::string& out,
                        const std::string_view (&given)[N],
                        const std::string_view (&surnames)[M],
                        unsigned secondGiven) {
  out += rng.pick(given);
  appendGap(rng, out);
  // Callers that pass a family name first give 0 here, since a hit would write a second family
  // name.
  if (rng.percent(secondGiven)) {
    out += rng.pick(given);
    appendGap(rng, out);
  }
  out += rng.pick(surnames);
}

void appendArabic(Rng& rng, std::string& out) {
  out += rng.pick(kArabicGiven);
  appendGap(rng, out);
  if (rng.percent(40)) {  // "محمد بن علي الحسن"
    out += "بن";
    appendGap(rng, out);
    out += rng.pick(kArabicGiven);
    appendGap(rng, out);
  }
  out += rng.pick(kArabicFamily);
}

void appendName(Rng& rng, std::string& out) {
  // The bounds below are running totals, so a script's share is its bound less the one before:
  // Cyrillic gets 52 - 30 = 22 in a hundred. Moving one bound changes two shares.
  const std::size_t script = rng.below(100);
  if (script < 30) {
    appendLatin(rng, out);
  } else if (script < 52) {
    appendCyrillic(rng, out);
  } else if (script < 60) {
    appendGivenSurname(rng, out, kGreekGiven, kGreekSurname, 10);
  } else if (script < 65) {
    appendGivenSurname(rng, out, kArmenianGiven, kArmenianSurname, 5);
  } else if (script < 70) {
    appendGivenSurname(rng, out, kGeorgianGiven, kGeorgianSurname, 5);
  } else if (script < 78) {
    appendGivenSurname(rng, out, kChineseFamily, kChineseGiven, 0);
  } else if (script < 83) {
    appendGivenSurname(rng, out, kJapaneseFamily, kJapaneseGiven, 0);
  } else if (script < 87) {
    appendGivenSurname(rng, out, kKoreanFamily, kKoreanGiven, 0);
  } else if (script < 93) {
    appendArabic(rng, out);
  } else if (script < 96) {
    appendGivenSurname(rng, out, kHebrewGiven, kHebrewSurname, 5);
  } else {
    appendGivenSurname(rng, out, kDevanagariGiven, kDevanagariSurname, 10);
  }
}

std::string makeNames(std::size_t bytes) {
  // A local generator restarts the sequence on each call, so a call does not depend on earlier
  // ones.
  Rng rng(20240601);
  std::string out;
  out.reserve(bytes);
  std::string line;
  for (;;) {
    line.clear();
    appendName(rng, line);
    line += '\n';
    // Stops at the first line that does not fit, without trying a shorter one, which is what keeps
    // a smaller text a prefix of a larger one. With 95 bytes written, a limit of 100 and a line of
    // 8, 103 is too many and 95 bytes are returned.
    if (out.size() + line.size() > bytes) return out;
    out += line;
  }
}

// `first`, then `unit` as often as fits in `bytes`.
std::string repeat(std::string_view first, std::string_view unit,
                   std::size_t bytes) {
  std::string out;
  if (bytes < first.size()) return out;
  out.reserve(bytes);
  // The unit must not be empty, or the loop would not end. For "a" and " a" in 6 bytes the length
  // goes 1, 3, 5 and stops, as 7 is too many.
  out += first;
  while (out.size() + unit.size() <= bytes) out += unit;
  return out;
}

constexpr Workload kWorkloads[] = {
    {InputKind::kNames, "names", {4, 16, 64}},
    {InputKind::kGiantWord, "word", {1, 4, 16}},
    {InputKind::kGiantChain, "chain", {1, 4, 16}},
    {InputKind::kDottedWord, "dotted", {1, 4, 16}},
    {InputKind::kMarkedWord, "marked", {1, 4, 16}},
};

}  // namespace

std::span<const Workload> workloads() { return kWorkloads; }

std::string makeInput(InputKind kind, std::size_t bytes) {
  switch (kind) {
    case InputKind::kNames:
      return makeNames(bytes);
    case InputKind::kGiantWord:
      return repeat("", "a", bytes);
    case InputKind::kGiantChain:
      return repeat("a", " a", bytes);
    case InputKind::kDottedWord:
      return repeat("a", ".a", bytes);
    case InputKind::kMarkedWord:
      // Three bytes a unit, one for the letter and two for the mark, so 1 MiB holds 349525 units
      // and comes out one byte short.
      return repeat("", "a\u0301", bytes);
  }
  return {};
}

}  // namespace bench
