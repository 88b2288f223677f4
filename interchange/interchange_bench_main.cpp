// interchange_bench: 10 000 events imported and exported again by calvdb,
// beside calcurse doing the same with the same file in the same run. Prints
// each figure, its ratio to calcurse's, and the part of calvdb's import
// spent reading and checking the file (the rest is writing the records,
// each in its own table frame with the journal).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/ical_reader.h"
#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string TenThousandEvents() {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
  for (int i = 0; i < 10000; ++i) {
    int day = 1 + i % 28, month = 1 + (i / 28) % 12, hour = 6 + (i * 7) % 13, minute = (i * 15) % 60;
    char when[64];
    std::snprintf(when, sizeof when, "2026%02d%02dT%02d%02d00", month, day, hour, minute);
    char until[64];
    std::snprintf(until, sizeof until, "2026%02d%02dT%02d%02d00", month, day, hour + 1, minute);
    text += "BEGIN:VEVENT\r\nUID:bench-" + std::to_string(i) +
            "@example.org\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + when + "\r\nDTEND:" + until +
            "\r\nSUMMARY:Meeting number " + std::to_string(i) + " about the plan\r\nLOCATION:Room " +
            std::to_string(i % 40) + "\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

// Seconds a program takes, run in `dir` with its output to `out`; < 0 when
// it fails or is missing.
double Timed(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    FILE* f = std::fopen(out.c_str(), "w");
    if (f != nullptr) dup2(fileno(f), 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Line(const char* what, double ours, double peer) {
  if (peer > 0) {
    std::printf("%-28s calvdb %7.3f s   calcurse %7.3f s   ratio %.2f\n", what, ours, peer, ours / peer);
  } else {
    std::printf("%-28s calvdb %7.3f s   calcurse (not installed)\n", what, ours);
  }
}

}  // namespace

int main() {
  calvora::TempDir temp;
  fs::path dir = temp.path(), ours = dir / "calvdb", peer = dir / "calcurse";
  fs::create_directories(ours);
  fs::create_directories(peer);
  std::string text = TenThousandEvents();
  std::ofstream(dir / "ten.ics", std::ios::binary) << text;

  auto start = Clock::now();
  calvora::interchange::CalendarWindow window;
  window.from = calvora::DayNumberOf(1, 1, 2025);
  window.to = calvora::DayNumberOf(31, 12, 2027);
  calvora::interchange::CalendarContent content;
  std::vector<calvora::interchange::InputFault> faults;
  calvora::interchange::ReadICalendar(text, window, content, faults);
  double read = std::chrono::duration<double>(Clock::now() - start).count();

  const std::string file = (dir / "ten.ics").string();
  double import = Timed(ours, {CALVDB_PATH, "import", file, "--from", "2025-01-01", "--to", "2027-12-31"},
                        dir / "report");
  double export_ = Timed(ours, {CALVDB_PATH, "export", "ical"}, dir / "ours.ics");
  double peer_import = Timed(dir, {"calcurse", "-D", peer.string(), "-i", file}, dir / "cc-report");
  double peer_export = Timed(dir, {"calcurse", "-D", peer.string(), "-xical"}, dir / "cc.ics");
  std::printf("10 000 events (%zu appointments read)\n", content.appts.size());
  Line("import", import, peer_import);
  Line("export", export_, peer_export);
  std::printf("%-28s %7.3f s of the import (the rest writes the records)\n", "reading and checking", read);
  std::printf("targets: import under 1 s, export under 0.3 s, each at most calcurse's\n");
  return import < 0 || export_ < 0 ? 1 : 0;
}
