// The floor of peak resident memory: a minimal C++ program built the same
// way as the program (same compiler, standard, flags and build type, the
// C++ library linked the same way). It reads its standard input line by
// line and prints how many lines there were.
#include <cstddef>
#include <iostream>
#include <string>

int main() {
  std::string line;
  std::size_t lines = 0;
  while (std::getline(std::cin, line)) ++lines;
  std::cout << lines << '\n';
}
