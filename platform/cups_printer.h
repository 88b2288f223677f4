// A CUPS print destination, reached through a CupsBackend: libcups loaded
// into this process or the printing helper (cups_backend.h).
//
// The destination a user chose is the first of CALVORA_PRINTER, PRINTER and
// LPDEST that is set and not empty, as `lp` reads the last two; without one,
// the server's default destination. "QUEUE/INSTANCE" names an instance.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cups_backend.h"

namespace calvora {

class CupsPrinter {
 public:
  // Whether libcups can be used (tried once). CALVORA_LIBCUPS, when set,
  // names the library file to load instead; set but empty, none is loaded.
  static bool Available();
  // The destination name chosen in the environment, or "" for the default.
  static std::string ChosenName();

  // Looks `name` up ("" for the default). Returns nullptr when there is no such destination, no server, or the
  // destination is stopped or refuses jobs. OUT: reason, naming it.
  static std::unique_ptr<CupsPrinter> Find(const std::string& name, std::string* reason);
  ~CupsPrinter();
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  // "QUEUE" or "QUEUE/INSTANCE".
  const std::string& name() const { return dest_->name; }
  // A queue without a driver: CUPS hands every document to the device as it is.
  bool raw_queue() const { return dest_->raw_queue; }
  // Whether document-format-supported lists `mime` (case does not matter);
  // the destination is asked at the first call.
  bool Accepts(std::string_view mime) const;
  // The advertised spelling of `mime`, or `mime` itself when not listed.
  std::string Format(std::string_view mime) const;

  // Sends `bytes` as one document of `format` in a new job titled `title`,
  // with the destination's own default options under `options`. Returns the
  // job id (> 0) once the server has accepted the whole document, else 0.
  // OUT: reason.
  int Submit(const std::string& title, const std::string& format, const PrintOptions& options,
             std::string_view bytes, std::string* reason);

 private:
  explicit CupsPrinter(std::unique_ptr<CupsDest> dest) : dest_(std::move(dest)) {}
  // The listed spelling of `mime`, or nullptr.
  const std::string* Listed(std::string_view mime) const;

  std::unique_ptr<CupsDest> dest_;
  mutable bool formats_loaded_ = false;
  mutable std::vector<std::string> formats_;
};

}  // namespace calvora
