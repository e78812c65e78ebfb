/* The least a program can do to print the report: the same ten write(2)
 * calls of the same texts, the rewritten names written out in advance, and
 * nothing else. Linked statically like surname-first, it is the floor the
 * whole job's cost is measured against. */

#include <unistd.h>

#define PUT(text)                                      \
  do {                                                 \
    ssize_t ignored = write(1, text, sizeof text - 1); \
    (void)ignored;                                     \
  } while (0)

int main(void) {
  PUT("Исходный список:\n");
  PUT("Зерм Зермович Зермов");
  PUT("\n");
  PUT("Тавлен Тавленович Тавленов");
  PUT("\n");
  PUT("Результат преобразования:\n");
  PUT("Зермов, Зерм Зермович");
  PUT("\n");
  PUT("Тавленов, Тавлен Тавленович");
  PUT("\n");
  return 0;
}
