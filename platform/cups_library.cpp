/*
 * Loads libcups at run time and turns its C calls into a printer lookup, a format query and a job
 * submission. Api() supplies one table of resolved functions, or nullptr when libcups cannot be
 * used. Find looks a destination up, refuses one that is stopped or rejects jobs, and otherwise
 * hands its cups_dest_t to a LibraryDest. That object's Formats and Submit read the server address
 * from the options the lookup brought, and send their requests on libcups' default connection.
 * Lookup and submission failures come back as a reason, mostly with libcups' own last error text
 * in it.
 */
#include "platform/cups_library.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <strings.h>

#include <cstdlib>

namespace calvora {
namespace {

// The libcups calls used, resolved once; the header's declarations give
// their types, so a changed signature does not build.
struct CupsApi {
  // Api() hands the table out only when every pointer was resolved, so the code below calls
  // through them without null checks. A new libcups call needs both a field here and a line in
  // ResolveAll.
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&ippNewRequest) newRequest = nullptr;
  decltype(&ippAddString) addString = nullptr;
  decltype(&ippAddStrings) addStrings = nullptr;
  decltype(&cupsDoRequest) doRequest = nullptr;
  decltype(&ippFindAttribute) findAttribute = nullptr;
  decltype(&ippDelete) deleteIpp = nullptr;
  decltype(&ippGetCount) getCount = nullptr;
  decltype(&ippGetString) getString = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsAddOption) addOption = nullptr;
  decltype(&cupsFreeOptions) freeOptions = nullptr;
  decltype(&cupsEncodeOptions2) encodeOptions = nullptr;
  decltype(&cupsUser) user = nullptr;
  decltype(&cupsSendRequest) sendRequest = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsGetResponse) getResponse = nullptr;
  decltype(&ippGetStatusCode) getStatusCode = nullptr;
  decltype(&ippGetInteger) getInteger = nullptr;
  decltype(&ippLength) length = nullptr;
  decltype(&cupsCancelJob2) cancelJob = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

// F is deduced from the field passed in, so the untyped address from dlsym gets exactly the type
// declared in CupsApi.
template <typename F>
bool Resolve(void* lib, const char* symbol, F* fn) {
  *fn = reinterpret_cast<F>(dlsym(lib, symbol));
  return *fn != nullptr;
}

// One missing symbol makes the whole library unusable: the chain stops there and leaves the later
// pointers as they were, so the table must not be used after false.
bool ResolveAll(void* lib, CupsApi* a) {
  return Resolve(lib, "cupsGetNamedDest", &a->getNamedDest) && Resolve(lib, "cupsFreeDests", &a->freeDests) &&
         Resolve(lib, "ippNewRequest", &a->newRequest) && Resolve(lib, "ippAddString", &a->addString) &&
         Resolve(lib, "ippAddStrings", &a->addStrings) && Resolve(lib, "cupsDoRequest", &a->doRequest) &&
         Resolve(lib, "ippFindAttribute", &a->findAttribute) && Resolve(lib, "ippDelete", &a->deleteIpp) &&
         Resolve(lib, "ippGetCount", &a->getCount) && Resolve(lib, "ippGetString", &a->getString) &&
         Resolve(lib, "cupsGetOption", &a->getOption) && Resolve(lib, "cupsAddOption", &a->addOption) &&
         Resolve(lib, "cupsFreeOptions", &a->freeOptions) &&
         Resolve(lib, "cupsEncodeOptions2", &a->encodeOptions) && Resolve(lib, "cupsUser", &a->user) &&
         Resolve(lib, "cupsSendRequest", &a->sendRequest) &&
         Resolve(lib, "cupsWriteRequestData", &a->writeRequestData) &&
         Resolve(lib, "cupsGetResponse", &a->getResponse) && Resolve(lib, "ippGetStatusCode", &a->getStatusCode) &&
         Resolve(lib, "ippGetInteger", &a->getInteger) && Resolve(lib, "ippLength", &a->length) && Resolve(lib, "cupsCancelJob2", &a->cancelJob) &&
         Resolve(lib, "cupsLastErrorString", &a->lastErrorString);
}

// The loaded library, or nullptr. A library stays loaded for the life of
// the program (libcups keeps per-thread state that must not be unmapped); the
// environment is read at each call, so a test can turn the library off.
const CupsApi* Api() {
  const char* file = std::getenv("CALVORA_LIBCUPS");
  // This returns before the cached state is touched, so a library loaded earlier is found again
  // once the variable is unset or restored.
  if (file != nullptr && *file == '\0') return nullptr;
  const std::string wanted = file != nullptr ? file : "libcups.so.2";
  static std::string loaded_file;
  static CupsApi loaded;
  static bool ok = false;
  // A name is tried once in a row, whether it loads or not, because it is recorded before dlopen.
  // If libcups.so.2 is absent, the next call skips this block and returns nullptr from `ok`. The
  // first call always enters, since `wanted` is not empty here and `loaded_file` still is.
  if (wanted != loaded_file) {
    loaded_file = wanted;
    void* lib = dlopen(wanted.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ok = lib != nullptr && ResolveAll(lib, &loaded);
  }
  return ok ? &loaded : nullptr;
}

// libcups keeps only its latest error, so this has to be read before another request replaces it.
std::string LastError() {
  const char* text = Api()->lastErrorString();
  return text != nullptr && *text != '\0' ? text : "unknown error";
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A destination looked up on the server, with its options (lpoptions and
// the attributes cupsGetNamedDest brings).
class LibraryDest : public CupsDest {
 public:
  // Takes ownership of `dest`, which must come from getNamedDest.
  LibraryDest(const CupsApi* api, cups_dest_t* dest) : api_(api), dest_(dest) {}
  // getNamedDest returns a single allocated destination, hence the count of 1; its name and
  // options are freed with it.
  ~LibraryDest() override { api_->freeDests(1, dest_); }
  // A copy would free the same destination twice.
  LibraryDest(const LibraryDest&) = delete;
  LibraryDest& operator=(const LibraryDest&) = delete;

  std::vector<std::string> Formats() override;
  int Submit(const std::string& title, const std::string& format, const PrintOptions& options,
             std::string_view bytes, std::string* reason) override;
  // A missing option reads as "", the same as an empty one.
  std::string Option(const char* option) const {
    const char* v = api_->getOption(option, dest_->num_options, dest_->options);
    return v != nullptr ? v : "";
  }

 private:
  const CupsApi* api_;
  cups_dest_t* dest_;
};

}  // namespace

CupsLibrary& CupsLibrary::Instance() {
  static CupsLibrary library;
  return library;
}

bool CupsLibrary::Available() { return Api() != nullptr; }

std::unique_ptr<CupsDest> CupsLibrary::Find(const std::string& name, std::string* reason) {
  const CupsApi* a = Api();
  if (a == nullptr) {
    *reason = "libcups is not installed";
    return nullptr;
  }
  // "office/draft" gives queue "office" and instance "draft". Without a slash, substr(0, npos)
  // keeps the whole name and the instance stays empty; "office/" also ends up with no instance.
  const size_t slash = name.find('/');
  const std::string queue = name.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : name.substr(slash + 1);
  // A null name asks libcups for the user's or server's default destination.
  cups_dest_t* found = a->getNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : queue.c_str(),
                                       instance.empty() ? nullptr : instance.c_str());
  const std::string which = name.empty() ? "the default printer" : "printer " + Quoted(name);
  if (found == nullptr) {
    *reason = name.empty() ? "no default printer (" + LastError() + ")" : which + ": " + LastError();
    return nullptr;
  }
  // Owned from here on, so the refusals below also free the destination.
  auto d = std::make_unique<LibraryDest>(a, found);
  // The name libcups returned, not the one asked for: a lookup of "" thereby learns what the
  // default printer is called.
  d->name = found->name;
  if (found->instance != nullptr) d->name += std::string("/") + found->instance;
  const std::string reasons = d->Option("printer-state-reasons");
  const std::string why = reasons.empty() || reasons == "none" ? "" : " (" + reasons + ")";
  // Option values are text, so the IPP printer-state enum is compared as a string; 5 is "stopped".
  if (d->Option("printer-state") == "5") {
    *reason = "printer " + Quoted(d->name) + " is stopped" + why;
    return nullptr;
  }
  // Only an explicit "false" refuses; a destination without this attribute passes.
  if (d->Option("printer-is-accepting-jobs") == "false") {
    *reason = "printer " + Quoted(d->name) + " is not accepting jobs" + why;
    return nullptr;
  }
  d->raw_queue = d->Option("printer-make-and-model") == "Local Raw Printer";
  return d;
}

// One Get-Printer-Attributes for document-format-supported alone: the full
// destination information (media, finishings) is far larger and not needed.
std::vector<std::string> LibraryDest::Formats() {
  std::vector<std::string> out;
  const CupsApi* a = api_;
  // No URI, no answer and no such attribute all give an empty list, which a caller cannot tell
  // apart.
  const std::string uri = Option("printer-uri-supported");
  if (uri.empty()) return out;
  ipp_t* request = a->newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  a->addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  const char* wanted[] = {"document-format-supported"};
  a->addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = a->doRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (response == nullptr) return out;
  ipp_attribute_t* formats = a->findAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE);
  for (int i = 0; formats != nullptr && i < a->getCount(formats); ++i) {
    const char* f = a->getString(formats, i, nullptr);
    if (f != nullptr) out.emplace_back(f);
  }
  a->deleteIpp(response);
  return out;
}

// One Print-Job carrying the whole document, on the connection the lookup
// opened: libcups' own job calls would look the destination up again and
// fetch all its attributes before a Create-Job and a Send-Document.
int LibraryDest::Submit(const std::string& title, const std::string& format, const PrintOptions& options,
                        std::string_view bytes, std::string* reason) {
  const CupsApi* a = api_;
  cups_dest_t* dest = dest_;
  // The destination's defaults (lpoptions) first, then ours over them, as lp does.
  int count = 0;
  cups_option_t* opts = nullptr;
  // addOption replaces an option of the same name, so the order decides: a default cpi=12 followed
  // by the caller's cpi=10 leaves cpi=10.
  for (int i = 0; i < dest->num_options; ++i)
    count = a->addOption(dest->options[i].name, dest->options[i].value, count, &opts);
  for (const auto& [key, value] : options) count = a->addOption(key.c_str(), value.c_str(), count, &opts);
  // Added last, so `format` wins over a document-format among the defaults or the caller's
  // options.
  count = a->addOption("document-format", format.c_str(), count, &opts);
  std::string uri = Option("printer-uri-supported");
  if (uri.empty()) uri = std::string("ipp://localhost/printers/") + dest->name;
  // The resource is the URI's path: "ipp://HOST/printers/Q" -> "/printers/Q".
  const size_t host = uri.find("://");
  const size_t path = uri.find('/', host == std::string::npos ? 0 : host + 3);
  const std::string resource = path == std::string::npos ? "/" : uri.substr(path);
  ipp_t* request = a->newRequest(IPP_OP_PRINT_JOB);
  a->addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  a->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, a->user());
  a->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  a->addString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, title.c_str());
  // Each call encodes only the options that belong to its group, and IPP wants the operation
  // attributes, document-format among them, before the job attributes.
  a->encodeOptions(request, count, opts, IPP_TAG_OPERATION);
  a->encodeOptions(request, count, opts, IPP_TAG_JOB);
  a->freeOptions(count, opts);
  const std::string on = "printer " + Quoted(name);
  // The length is the whole body: the request's attributes, then the document.
  const size_t length = a->length(request) + bytes.size();
  // HTTP_STATUS_CONTINUE means the server is ready for the document; with another status nothing
  // more is sent.
  bool sent = a->sendRequest(CUPS_HTTP_DEFAULT, request, resource.c_str(), length) == HTTP_STATUS_CONTINUE;
  // Unlike cupsDoRequest, cupsSendRequest leaves the request to its caller.
  a->deleteIpp(request);
  while (sent && !bytes.empty()) {
    // A document of 150000 bytes goes out as 65536, 65536 and 18928. A failed write clears `sent`,
    // which ends the loop and skips the wait for an answer.
    const size_t piece = bytes.size() < 65536 ? bytes.size() : 65536;
    sent = a->writeRequestData(CUPS_HTTP_DEFAULT, bytes.data(), piece) == HTTP_STATUS_CONTINUE;
    bytes.remove_prefix(piece);
  }
  // The answer, with the job id, comes once the whole document is in.
  ipp_t* response = sent ? a->getResponse(CUPS_HTTP_DEFAULT, resource.c_str()) : nullptr;
  // Reached when the request, a piece of the document or the answer failed.
  if (response == nullptr) {
    *reason = on + " took no job: " + LastError();
    return 0;
  }
  ipp_attribute_t* id = a->findAttribute(response, "job-id", IPP_TAG_INTEGER);
  const int job = id != nullptr ? a->getInteger(id, 0) : 0;
  // The successful IPP status codes are the lowest ones and end with this value, so a job whose
  // options were partly ignored or substituted still counts as accepted.
  const bool accepted = a->getStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
  a->deleteIpp(response);
  if (accepted && job > 0) return job;
  // Without a job id there is nothing to cancel, even if the status was a success.
  if (job <= 0) {
    *reason = on + " took no job: " + LastError();
    return 0;
  }
  *reason = on + " did not take job " + std::to_string(job) + ": " + LastError();
  // The server made a job but reported an error, so it is removed rather than left queued after a
  // 0 was returned. The reason is built first because this request replaces libcups' last error.
  a->cancelJob(CUPS_HTTP_DEFAULT, dest->name, job, 1);
  return 0;
}

}  // namespace calvora
