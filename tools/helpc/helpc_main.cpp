// helpc SOURCE OUTPUT [--header FILE]
// Compiles a help source into a help file; with --header also writes the
// C++ constants of its contexts. Output files are replaced only when the
// whole of them is written. Exit code 0, or 1 with the errors on stderr.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tui/help_source.h"

namespace {

const char kUsage[] =
    "usage: helpc SOURCE OUTPUT [--header FILE]\n"
    "Compiles the help source SOURCE into the help file OUTPUT; --header also\n"
    "writes the help context constants (hcNAME) as a C++ header.\n";

// Reads the file as raw bytes. An empty file gives an empty string and true, because inserting
// nothing sets the fail bit on s, not on in.
bool ReadAll(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return !in.bad();
}

bool WriteAll(const std::string& path, const void* data, size_t n) {
  // The temporary file lies beside the target, so the rename stays within one directory.
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    // Closing flushes the buffer; a full disk may show only here, so the check comes afterwards.
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  // On POSIX systems this replaces an existing target in one step: a reader sees the old contents
  // or the new, not a part.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string header;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    }
    // With no file name after it, --header falls through to the next branch and is refused as an
    // unknown option.
    if (args[i] == "--header" && i + 1 < args.size()) {
      header = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      std::cerr << "helpc: unknown option " << args[i] << "\n" << kUsage;
      return 1;
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) {
    std::cerr << kUsage;
    return 1;
  }
  std::string source;
  if (!ReadAll(files[0], &source)) {
    std::cerr << "helpc: cannot read " << files[0] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  calvora::tui::HelpCompileResult r = calvora::tui::CompileHelp(source, files[0]);
  for (const auto& e : r.errors) std::cerr << e << "\n";
  // Errors are printed before this exit, and no output has been touched yet, so a failed compile
  // leaves earlier files as they were.
  if (!r.ok()) return 1;
  if (!WriteAll(files[1], r.file.data(), r.file.size())) {
    std::cerr << "helpc: cannot write " << files[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  // An empty header name means that no header was asked for.
  if (!header.empty() && !WriteAll(header, r.header.data(), r.header.size())) {
    std::cerr << "helpc: cannot write " << header << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}
