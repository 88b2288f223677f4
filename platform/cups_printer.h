// A CUPS print destination, reached through libcups loaded at run time
// (dlopen of libcups.so.2), so that the programs start and print through the
// spooler pipe on a machine that has only `lpr`. The server is the one libcups
// finds itself (CUPS_SERVER, client.conf, the local socket).
//
// The destination a user chose is the first of CALVORA_PRINTER, PRINTER and
// LPDEST that is set and not empty, as `lp` reads the last two; without one,
// the server's default destination. "QUEUE/INSTANCE" names an instance.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvora {

using PrintOptions = std::vector<std::pair<std::string, std::string>>;

class CupsPrinter {
 public:
  // Whether libcups can be loaded (tried once). CALVORA_LIBCUPS, when set,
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
  const std::string& name() const { return name_; }
  // A queue without a driver: CUPS hands every document to the device as it is.
  bool raw_queue() const { return raw_queue_; }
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
  struct Handles;
  explicit CupsPrinter(std::unique_ptr<Handles> handles);
  void LoadFormats() const;

  std::unique_ptr<Handles> handles_;
  std::string name_;
  bool raw_queue_ = false;
  mutable bool formats_loaded_ = false;
  mutable std::vector<std::string> formats_;
};

}  // namespace calvora
