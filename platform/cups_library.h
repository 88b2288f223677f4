// libcups loaded into this process at run time (dlopen of libcups.so.2, or
// the file CALVORA_LIBCUPS names), so that the programs start, and print
// through the spooler pipe, on a machine that has only `lpr`. The server is
// the one libcups finds itself (CUPS_SERVER, client.conf, the local socket).
// Only dynamically linked programs use it (see cups_backend.h).
#pragma once
#include "platform/cups_backend.h"

namespace calvora {

class CupsLibrary : public CupsBackend {
 public:
  static CupsLibrary& Instance();
  bool Available() override;
  std::unique_ptr<CupsDest> Find(const std::string& name, std::string* reason) override;
};

}  // namespace calvora
