// libcups used through the printing helper, calvora-cups: a small
// dynamically linked program beside this one (the build tree) or in
// ../libexec/calvora (an installed tree), started for each lookup and
// spoken to in cups_wire messages on a socket that is its standard input
// and output. A missing helper counts as missing libcups.
//
// The requests and their answers (the first string of each is its verb):
//   available                      -> yes | no
//   find NAME                      -> ok FULLNAME RAW(0|1) | error REASON
//   formats                        -> formats FORMAT...
//   submit TITLE FORMAT (KEY VALUE)... BYTES
//                                  -> job ID | error REASON
// "formats" and "submit" are about the destination found last.
#pragma once
#include <string>

#include "platform/cups_backend.h"

namespace calvora {

class CupsHelperClient : public CupsBackend {
 public:
  static CupsHelperClient& Instance();
  // The helper's path, or "" when it is in neither place.
  static std::string HelperPath();

  bool Available() override;
  std::unique_ptr<CupsDest> Find(const std::string& name, std::string* reason) override;

 private:
  std::string asked_for_;  // the CALVORA_LIBCUPS value `available_` answers
  bool asked_ = false;
  bool available_ = false;
};

}  // namespace calvora
