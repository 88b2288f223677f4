// Test helper: runs the built calvdb in a directory with the environment
// changes a test names, its output kept apart.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace calvora {

struct ToolRun {
  int rc = -1;
  std::string out, err;
};

inline std::string SlurpFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs calvdb `args` in `cwd` with `env` ("NAME", "value") set; its output
// goes to files in `io_dir`.
inline ToolRun RunCalvdbIn(const std::string& cwd, const std::string& io_dir,
                           const std::vector<std::pair<std::string, std::string>>& env,
                           std::vector<std::string> args) {
  const std::string out_path = io_dir + "/out", err_path = io_dir + "/err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    alarm(60);  // a command that hangs fails the test instead of stopping it
    std::vector<char*> argv = {const_cast<char*>(CALVDB_PATH)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(CALVDB_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, SlurpFile(out_path), SlurpFile(err_path)};
}

}  // namespace calvora
