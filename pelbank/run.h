// The pelbank command line:
//
//   pelbank check [DIR]
//   pelbank export [--format csv|json] [DIR]
//   pelbank import [--dry-run] FILE [DIR]
//   pelbank --help
//
// DIR is the directory of PELNAM and PELDAT, the current one by default;
// FILE is a CSV table, "-" for standard input. Results go to standard
// output, problems to standard error, except that check reports its
// findings on standard output. Exit status: check 0 clean, 1 warnings only,
// 2 when peltori would fail to load the bank; export and import 0 done, 2
// failed (nothing changed); 2 for a bad command line.
#pragma once

namespace peltori::pelbank {

constexpr int ExitFailed = 2;

int RunPelbank(int argc, char** argv);

}  // namespace peltori::pelbank
