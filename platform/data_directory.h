// Where a program keeps the planner's tables: the directory named by
// "--data DIR" (or "--data=DIR"), else by $CALVORA_DATA, else the current
// directory. Each program checks it and enters it (chdir) at start, before
// any screen, so that the tables, the desktop file and every relative file
// name are taken there, as if the program had been started in it.
//
// A directory that cannot serve is refused with one line naming it:
//   PROGRAM: data directory "DIR": REASON (--data DIR or CALVORA_DATA names another)
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

inline constexpr const char* kDataEnvironment = "CALVORA_DATA";

// What the program does there: Tables creates and changes tables (the
// directory must take new files); Read only reads what is there.
enum class DataNeed : uint8_t { Tables, Read };

struct DataOption {
  bool given = false;  // "--data" was on the command line
  std::string dir;     // its value
  std::string error;   // "--data" without a value; empty when none
};

// Takes the first "--data DIR" or "--data=DIR" out of `args`, looking no
// further than a "--" that ends the options. OUT: `args` without it.
DataOption TakeDataOption(std::vector<std::string>& args);

// The directory to use: `option` when given, else $CALVORA_DATA when set
// and not empty, else "" (the current directory).
std::string ChosenDataDirectory(const DataOption& option);

// Checks `dir` ("" for the current directory) for `need` and enters it.
// Returns "" when it was entered, else the reason it was refused (the
// line above without "PROGRAM: ").
std::string EnterDataDirectory(const std::string& dir, DataNeed need);

// Checks and enters the directory `option` chooses. Returns 0, or after
// one line on `err` (a missing value, or the refusal, after "PROGRAM: ")
// `refusedCode`.
int UseDataDirectory(const char* program, const DataOption& option, DataNeed need, int refusedCode,
                     std::ostream& err);

// The absolute directory the program was started in, as it was before
// EnterDataDirectory (the current one when it has not run).
std::string StartDirectory();

// Goes back to StartDirectory() and sets $PWD to it; for a child process
// the planner starts on the user's behalf (the hosted shell) after fork.
// Does nothing when the data directory was not changed.
void ReturnToStartDirectory();

}  // namespace calvora
