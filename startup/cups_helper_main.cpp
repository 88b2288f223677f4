// calvora-cups: the planner's printing helper. It loads libcups into itself
// (the planner is linked statically and must not) and answers the requests
// of cups_helper_client.h on its standard input and output until the input
// ends. Not meant to be run by hand.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cups_library.h"
#include "platform/cups_wire.h"

namespace calvora {
namespace {

using Message = std::vector<std::string>;

Message Submit(CupsDest* dest, const Message& m) {
  // submit TITLE FORMAT (KEY VALUE)... BYTES
  if (dest == nullptr) return {"error", "no destination was found"};
  if (m.size() < 4 || (m.size() - 4) % 2 != 0) return {"error", "a damaged request"};
  PrintOptions options;
  for (size_t i = 3; i + 1 < m.size(); i += 2) options.emplace_back(m[i], m[i + 1]);
  std::string reason;
  const int job = dest->Submit(m[1], m[2], options, m.back(), &reason);
  if (job > 0) return {"job", std::to_string(job)};
  return {"error", reason};
}

Message Answer(std::unique_ptr<CupsDest>* dest, const Message& m) {
  CupsLibrary& cups = CupsLibrary::Instance();
  const std::string& verb = m[0];
  if (verb == "available" && m.size() == 1) return {cups.Available() ? "yes" : "no"};
  if (verb == "find" && m.size() == 2) {
    std::string reason;
    *dest = cups.Find(m[1], &reason);
    if (*dest == nullptr) return {"error", reason};
    return {"ok", (*dest)->name, (*dest)->raw_queue ? "1" : "0"};
  }
  if (verb == "formats" && m.size() == 1) {
    Message out = {"formats"};
    if (*dest != nullptr) {
      for (std::string& f : (*dest)->Formats()) out.push_back(std::move(f));
    }
    return out;
  }
  if (verb == "submit") return Submit(dest->get(), m);
  return {"error", "an unknown request"};
}

int Serve() {
  signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<CupsDest> dest;
  Message request;
  std::string error;
  while (ReadWire(STDIN_FILENO, &request, &error)) {
    if (!WriteWire(STDOUT_FILENO, Answer(&dest, request))) return 1;
  }
  if (!error.empty()) std::fprintf(stderr, "calvora-cups: %s\n", error.c_str());
  return error.empty() ? 0 : 1;
}

}  // namespace
}  // namespace calvora

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "calvora-cups: the printing helper of calvora takes no arguments\n");
    return 2;
  }
  return calvora::Serve();
}
