#include "platform/cups_printer.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

namespace calvora {
namespace {

// The libcups calls used, resolved once; the header's declarations give
// their types, so a changed signature does not build.
struct CupsApi {
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
  decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
  decltype(&cupsFindDestSupported) findDestSupported = nullptr;
  decltype(&ippGetCount) getCount = nullptr;
  decltype(&ippGetString) getString = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsAddOption) addOption = nullptr;
  decltype(&cupsFreeOptions) freeOptions = nullptr;
  decltype(&cupsCreateDestJob) createDestJob = nullptr;
  decltype(&cupsStartDestDocument) startDestDocument = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsFinishDestDocument) finishDestDocument = nullptr;
  decltype(&cupsCancelDestJob) cancelDestJob = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

template <typename F>
bool Resolve(void* lib, const char* symbol, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, symbol));
  return *fn != nullptr;
}

bool ResolveAll(void* lib, CupsApi* a) {
  return Resolve(lib, "cupsGetNamedDest", &a->getNamedDest) && Resolve(lib, "cupsFreeDests", &a->freeDests) &&
         Resolve(lib, "cupsCopyDestInfo", &a->copyDestInfo) &&
         Resolve(lib, "cupsFreeDestInfo", &a->freeDestInfo) &&
         Resolve(lib, "cupsFindDestSupported", &a->findDestSupported) &&
         Resolve(lib, "ippGetCount", &a->getCount) && Resolve(lib, "ippGetString", &a->getString) &&
         Resolve(lib, "cupsGetOption", &a->getOption) && Resolve(lib, "cupsAddOption", &a->addOption) &&
         Resolve(lib, "cupsFreeOptions", &a->freeOptions) &&
         Resolve(lib, "cupsCreateDestJob", &a->createDestJob) &&
         Resolve(lib, "cupsStartDestDocument", &a->startDestDocument) &&
         Resolve(lib, "cupsWriteRequestData", &a->writeRequestData) &&
         Resolve(lib, "cupsFinishDestDocument", &a->finishDestDocument) &&
         Resolve(lib, "cupsCancelDestJob", &a->cancelDestJob) &&
         Resolve(lib, "cupsLastErrorString", &a->lastErrorString);
}

// The loaded library, or nullptr. A library stays loaded for the life of
// the program (libcups keeps per-thread state that must not be unmapped); the
// environment is read at each call, so a test can turn the library off.
const CupsApi* Api() {
  const char* file = std::getenv("CALVORA_LIBCUPS");
  if (file != nullptr && *file == '\0') return nullptr;
  const std::string wanted = file != nullptr ? file : "libcups.so.2";
  static std::string loaded_file;
  static CupsApi loaded;
  static bool ok = false;
  if (wanted != loaded_file) {
    loaded_file = wanted;
    void* lib = dlopen(wanted.c_str(), RTLD_NOW | RTLD_LOCAL);
    ok = lib != nullptr && ResolveAll(lib, &loaded);
  }
  return ok ? &loaded : nullptr;
}

std::string LastError() {
  const char* text = Api()->lastErrorString();
  return text != nullptr && *text != '\0' ? text : "unknown error";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

struct CupsPrinter::Handles {
  const CupsApi* api = Api();
  cups_dest_t* dest = nullptr;
  cups_dinfo_t* info = nullptr;
  ~Handles() {
    if (info != nullptr) api->freeDestInfo(info);
    if (dest != nullptr) api->freeDests(1, dest);
  }
  std::string Option(const char* option) const {
    const char* v = api->getOption(option, dest->num_options, dest->options);
    return v != nullptr ? v : "";
  }
};

bool CupsPrinter::Available() { return Api() != nullptr; }

std::string CupsPrinter::ChosenName() {
  for (const char* var : {"CALVORA_PRINTER", "PRINTER", "LPDEST"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

CupsPrinter::CupsPrinter(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
CupsPrinter::~CupsPrinter() = default;

std::unique_ptr<CupsPrinter> CupsPrinter::Find(const std::string& name, std::string* reason) {
  if (!Available()) {
    *reason = "libcups is not installed";
    return nullptr;
  }
  const CupsApi* a = Api();
  const size_t slash = name.find('/');
  const std::string queue = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  auto h = std::make_unique<Handles>();
  h->dest = a->getNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : queue.c_str(),
                            instance.empty() ? nullptr : instance.c_str());
  const std::string which = name.empty() ? "the default printer" : "printer " + Quoted(name);
  if (h->dest == nullptr) {
    *reason = name.empty() ? "no default printer (" + LastError() + ")" : which + ": " + LastError();
    return nullptr;
  }
  std::unique_ptr<CupsPrinter> p(new CupsPrinter(std::move(h)));
  const Handles& d = *p->handles_;
  p->name_ = d.dest->name;
  if (d.dest->instance != nullptr) p->name_ += std::string("/") + d.dest->instance;
  const std::string reasons = d.Option("printer-state-reasons");
  const std::string why = reasons.empty() || reasons == "none" ? "" : " (" + reasons + ")";
  if (d.Option("printer-state") == "5") {
    *reason = "printer " + Quoted(p->name_) + " is stopped" + why;
    return nullptr;
  }
  if (d.Option("printer-is-accepting-jobs") == "false") {
    *reason = "printer " + Quoted(p->name_) + " is not accepting jobs" + why;
    return nullptr;
  }
  p->raw_queue_ = d.Option("printer-make-and-model") == "Local Raw Printer";
  p->handles_->info = a->copyDestInfo(CUPS_HTTP_DEFAULT, p->handles_->dest);
  if (p->handles_->info == nullptr) {
    *reason = "printer " + Quoted(p->name_) + ": " + LastError();
    return nullptr;
  }
  ipp_attribute_t* formats =
      a->findDestSupported(CUPS_HTTP_DEFAULT, p->handles_->dest, p->handles_->info, "document-format");
  for (int i = 0; formats != nullptr && i < a->getCount(formats); ++i) {
    const char* f = a->getString(formats, i, nullptr);
    if (f != nullptr) p->formats_.emplace_back(f);
  }
  return p;
}

bool CupsPrinter::Accepts(std::string_view mime) const {
  for (const std::string& f : formats_) {
    if (f.size() == mime.size() && strncasecmp(f.data(), mime.data(), f.size()) == 0) return true;
  }
  return false;
}

std::string CupsPrinter::Format(std::string_view mime) const {
  for (const std::string& f : formats_) {
    if (f.size() == mime.size() && strncasecmp(f.data(), mime.data(), f.size()) == 0) return f;
  }
  return std::string(mime);
}

int CupsPrinter::Submit(const std::string& title, const std::string& format, const PrintOptions& options,
                        std::string_view bytes, std::string* reason) {
  const CupsApi* a = handles_->api;
  cups_dest_t* dest = handles_->dest;
  cups_dinfo_t* info = handles_->info;
  // The destination's defaults (lpoptions) first, then ours over them, as lp does.
  int count = 0;
  cups_option_t* opts = nullptr;
  for (int i = 0; i < dest->num_options; ++i)
    count = a->addOption(dest->options[i].name, dest->options[i].value, count, &opts);
  for (const auto& [key, value] : options) count = a->addOption(key.c_str(), value.c_str(), count, &opts);
  int job = 0;
  const std::string on = "printer " + Quoted(name_);
  if (a->createDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, title.c_str(), count, opts) > IPP_STATUS_OK_CONFLICTING ||
      job <= 0) {
    *reason = on + " took no job: " + LastError();
    a->freeOptions(count, opts);
    return 0;
  }
  a->freeOptions(count, opts);
  const bool started = a->startDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, title.c_str(), format.c_str(),
                                            0, nullptr, 1) == HTTP_STATUS_CONTINUE;
  bool sent = started;
  while (sent && !bytes.empty()) {
    const size_t piece = bytes.size() < 65536 ? bytes.size() : 65536;
    sent = a->writeRequestData(CUPS_HTTP_DEFAULT, bytes.data(), piece) == HTTP_STATUS_CONTINUE;
    bytes.remove_prefix(piece);
  }
  // After a started document the server's answer comes with its end.
  const bool finished =
      started && a->finishDestDocument(CUPS_HTTP_DEFAULT, dest, info) <= IPP_STATUS_OK_CONFLICTING;
  if (sent && finished) return job;
  *reason = on + " did not take job " + std::to_string(job) + ": " + LastError();
  a->cancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
  return 0;
}

}  // namespace calvora
