// The two ways CupsPrinter reaches libcups: loaded into this process
// (CupsLibrary: calvdb, the helper itself) or in the helper program
// calvora-cups (CupsHelperClient: the planner). A statically linked program
// must not load libcups, which brings the shared C library of the running
// system into it beside its own.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvora {

using PrintOptions = std::vector<std::pair<std::string, std::string>>;

// A destination a backend found, usable until it goes.
class CupsDest {
 public:
  virtual ~CupsDest() = default;
  // "QUEUE" or "QUEUE/INSTANCE".
  std::string name;
  // A queue without a driver: CUPS hands every document to the device as it is.
  bool raw_queue = false;
  // The destination's document-format-supported, asked at the call.
  virtual std::vector<std::string> Formats() = 0;
  // As CupsPrinter::Submit.
  virtual int Submit(const std::string& title, const std::string& format, const PrintOptions& options,
                     std::string_view bytes, std::string* reason) = 0;
};

class CupsBackend {
 public:
  virtual ~CupsBackend() = default;
  // Whether libcups can be used (CALVORA_LIBCUPS: see CupsPrinter).
  virtual bool Available() = 0;
  // As CupsPrinter::Find, libcups being available.
  virtual std::unique_ptr<CupsDest> Find(const std::string& name, std::string* reason) = 0;
};

// The backend CupsPrinter uses: the one given to UseCupsBackend, else the
// helper (CupsHelperClient), so that only a program that asks for it loads
// libcups.
CupsBackend& CurrentCupsBackend();
void UseCupsBackend(CupsBackend* backend);

}  // namespace calvora
