// gorbulin_manpage.cpp: writes the manual page gorbulin(6), made from the game's option table.
//   gorbulin_manpage DATE OUTPUT
#include <cstdio>
#include <fstream>

#include "game/command_line.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: gorbulin_manpage DATE OUTPUT\n", stderr);
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << game::ManPageText(argv[1]);
  out.close();
  if (!out) {
    std::fprintf(stderr, "gorbulin_manpage: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
