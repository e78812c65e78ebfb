// surname-first: prints a list of full names, rewrites each one surname
// first, and prints the list again.

#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/regex.hpp"

int main() {
  std::vector<std::string> names = {"Зерм Зермович Зермов",
                                    "Тавлен Тавленович Тавленов"};

  platform::print("Исходный список:\n");
  for (std::size_t i = 0; i < names.size(); ++i) {
    platform::print(names[i]);
    platform::print("\n");
  }

  const platform::Regex nameRx(
      R"rx((?P<forenames>\pL+\.?(?:\s+\pL+\.?)*)\s+(?P<surname>\pL+))rx");
  for (std::size_t i = 0; i < names.size(); ++i) {
    names[i] = nameRx.replaceAll(names[i], "${surname}, ${forenames}");
  }

  platform::print("Результат преобразования:\n");
  for (std::size_t i = 0; i < names.size(); ++i) {
    platform::print(names[i]);
    platform::print("\n");
  }
}
