/*
 * Gives callers one printer interface over whichever CupsBackend is current, the helper client
 * unless another was set. Find asks that backend for a destination and wraps it; the later calls
 * go to that destination, even if the backend is changed meanwhile. The format list is fetched
 * once, on first need.
 */
#include "platform/cups_printer.h"

#include <strings.h>

#include <cstdlib>

#include "platform/cups_helper_client.h"

namespace calvora {
namespace {

CupsBackend*& ChosenBackend() {
  static CupsBackend* backend = nullptr;
  return backend;
}

}  // namespace

CupsBackend& CurrentCupsBackend() {
  CupsBackend* b = ChosenBackend();
  return b != nullptr ? *b : CupsHelperClient::Instance();
}

// The pointer is borrowed, so the backend must outlive its use; nullptr brings the helper client
// back.
void UseCupsBackend(CupsBackend* backend) { ChosenBackend() = backend; }

bool CupsPrinter::Available() { return CurrentCupsBackend().Available(); }

std::string CupsPrinter::ChosenName() {
  for (const char* var : {"CALVORA_PRINTER", "PRINTER", "LPDEST"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

CupsPrinter::~CupsPrinter() = default;

std::unique_ptr<CupsPrinter> CupsPrinter::Find(const std::string& name, std::string* reason) {
  CupsBackend& backend = CurrentCupsBackend();
  if (!backend.Available()) {
    *reason = "libcups is not installed";
    return nullptr;
  }
  std::unique_ptr<CupsDest> dest = backend.Find(name, reason);
  if (dest == nullptr) return nullptr;
  // The constructor is private, which rules out make_unique.
  return std::unique_ptr<CupsPrinter>(new CupsPrinter(std::move(dest)));
}

const std::string* CupsPrinter::Listed(std::string_view mime) const {
  // The flag, not the list, marks the fetch, so an empty answer is not asked for again.
  if (!formats_loaded_) {
    formats_ = dest_->Formats();
    formats_loaded_ = true;
  }
  for (const std::string& f : formats_) {
    // Equal sizes are required first, or a mere prefix would match.
    if (f.size() == mime.size() && strncasecmp(f.data(), mime.data(), f.size()) == 0) return &f;
  }
  return nullptr;
}

bool CupsPrinter::Accepts(std::string_view mime) const { return Listed(mime) != nullptr; }

std::string CupsPrinter::Format(std::string_view mime) const {
  const std::string* f = Listed(mime);
  return f != nullptr ? *f : std::string(mime);
}

int CupsPrinter::Submit(const std::string& title, const std::string& format, const PrintOptions& options,
                        std::string_view bytes, std::string* reason) {
  return dest_->Submit(title, format, options, bytes, reason);
}

}  // namespace calvora
