// `calvdb report` as readable text: on a terminal (standard output, no
// destination given) and with --text for a file or a pipe, the report is
// printed without printer control strings (as with --plain), its CP437 bytes
// (box characters and the rest above 127) as UTF-8, and LF line ends; a form
// feed becomes an empty line. --plain alone keeps the CP437 bytes.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {

// The readable form of a plain CP437 report text.
std::string ReadableReportText(std::string_view cp437);

// Runs `calvdb report` (args: what follows "report"), readable where the
// destination calls for it; `out_is_terminal` says whether standard output
// is one. Returns the exit code.
int RunReadableReport(const std::vector<std::string>& args, bool out_is_terminal, std::ostream& out,
                      std::ostream& err);

}  // namespace calvora
