/* The floor of the pairs run: a plain C loop that reads the same lines with
 * getline, converts the item number and the value with strtod and stores
 * the value when the item lies from 1 to 20. Lines that are not pairs (the
 * answers around the corrections) are passed over. It prints the 20 values
 * at the end, so that nothing of the loop can be left out. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  double values[21] = {0};
  char* line = NULL;
  size_t capacity = 0;
  long pairs = 0;
  while (getline(&line, &capacity, stdin) > 0) {
    char* end;
    double item = strtod(line, &end);
    if (end == line || *end != ',') continue;
    double value = strtod(end + 1, &end);
    int i = (int)item;
    if (i >= 1 && i <= 20) values[i] = value;
    ++pairs;
  }
  free(line);
  printf("%ld pairs\n", pairs);
  for (int i = 1; i <= 20; ++i) printf("%3d %.17g\n", i, values[i]);
  return 0;
}
