/*
 * Takes the printer setup from its command line to a running application. RunSetup reads the
 * options, settles the data directory, finds the planner and may offer a personal copy of it;
 * LocateTarget then opens the chosen file and reads its configuration block into memory. The
 * resource files are opened next, and only then is the terminal taken over, so that every earlier
 * failure can still be told as a plain line of text and end with code 1. The open planner file and
 * the block outlive the application, which works on them by reference.
 */
#include "setup/setup_start.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "config/config_block.h"
#include "config/config_file.h"
#include "datetime/text.h"
#include "platform/data_directory.h"
#include "platform/terminal/terminal.h"
#include "setup/copy_offer.h"
#include "setup/program_file.h"
#include "shell/data_files.h"
#include "shell/printer_definition_kind.h"
#include "shell/shell_streams.h"
#include "tui/framework_kinds.h"
#include "tui/resource_file.h"
#include "tui/terminal_screen.h"

#ifndef CALVORA_VERSION
#error "CALVORA_VERSION is set by the build"
#endif

namespace calvora::setup {

namespace {

constexpr const char* kUsage =
    "usage: calvset [/B | /V | /M | /C] [--data DIR] [--help | --version]\n"
    "Finds calvora (the data directory, calvset's own directory, then PATH)\n"
    "and edits the printer definition, the day's first and last slot, the hot\n"
    "key and the swap directory carried inside it.\n"
    "  /B  black-and-white screen     /M  monochrome screen\n"
    "  /C  colour screen              /V  50 lines\n"
    "  --data DIR  look in DIR first, as if started there (else in\n"
    "              $CALVORA_DATA, else in the current directory)\n"
    "When the calvora it finds may not be changed in place (a package's file,\n"
    "or one you may not write), it offers to make a personal copy in\n"
    "~/.local/bin and set that up instead.\n";

// Keeps the closing slash, so a file name can be appended directly: "/usr/bin/calvset" gives
// "/usr/bin/", and a name without a slash gives an empty string.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The resource file `name`, or nullptr after the stream error line.
std::unique_ptr<tui::ResourceFile> OpenResourceFile(const char* name, std::ostream& out) {
  const std::string found = shell::FindDataFile(name);
  // When the search finds nothing, the bare name is opened all the same: that attempt fails and
  // supplies the status and info for the error line.
  std::unique_ptr<tui::ResourceFile> file = tui::ResourceFile::open(found.empty() ? name : found);
  if (file->ok()) return file;
  out << StreamErrorText(file->status(), file->errorInfo()) << "\n";
  return nullptr;
}

std::optional<ScreenMode> TerminalModeOf(ScreenSwitch s) {
  switch (s) {
    case ScreenSwitch::BlackWhite: return ScreenMode::BlackWhite;
    case ScreenSwitch::Monochrome: return ScreenMode::Monochrome;
    case ScreenSwitch::Colour: return ScreenMode::Colour;
    // Fifty lines says nothing about colour, so here, as without a switch, no mode is forced and
    // the terminal's own choice stands.
    case ScreenSwitch::ManyLines:
    case ScreenSwitch::None: break;
  }
  return std::nullopt;
}

uint16_t AppModeOf(ScreenMode m) {
  switch (m) {
    case ScreenMode::BlackWhite: return tui::smBW80;
    case ScreenMode::Monochrome: return tui::smMono;
    case ScreenMode::Colour: break;
  }
  return tui::smCO80;
}

TerminalOptions OptionsOf(ScreenSwitch sw) {
  TerminalOptions options;
  options.mode = TerminalModeOf(sw);
  options.rows50 = sw == ScreenSwitch::ManyLines;
  return options;
}

int RunApplication(ScreenSwitch sw, SetupTarget& target, std::unique_ptr<tui::ResourceFile> rez,
                   std::unique_ptr<tui::ResourceFile> printers, std::ostream& err) {
  Terminal terminal;
  std::string why;
  if (!terminal.open(OptionsOf(sw), &why)) {
    err << "calvset: " << why << "\n";
    return 1;
  }
  {
    tui::TerminalScreen screen(terminal);
    // Asked of the terminal after it has opened, not taken from the switch, because without a
    // colour switch only the terminal knows which mode it is in. The 8x8 font flag is added to
    // that mode and does not replace it.
    uint16_t mode = AppModeOf(terminal.mode());
    if (sw == ScreenSwitch::ManyLines) mode |= tui::smFont8x8;
    SetupApp app(std::move(rez), std::move(printers), target, &screen, mode);
    // The inner block ends the application and then the screen before terminal.close(), since the
    // screen draws through the terminal and must not outlive its opening.
    app.run();
    app.detach();
  }
  terminal.close();
  return 0;
}

}  // namespace

// Gathers the letters of all short switches into one string and then looks for B, V, M and C in
// that fixed order, so the order typed does not matter: "-c /m" gives "CM" and M wins. Any letter
// of a longer word counts too: "/verbose" holds a B and selects black and white. Other letters and
// parameters without a leading sign are ignored.
SetupArgs ReadSetupArgs(const std::vector<std::string>& args) {
  SetupArgs a;
  std::string letters;
  for (const std::string& p : args) {
    // Tested before the single sign, which "--" begins with as well; otherwise the letters of
    // "--colour" would act as switches. Only the first unknown long option is kept for the
    // message.
    if (p.rfind("--", 0) == 0) {
      if (p == "--help") {
        a.help = true;
      } else if (p == "--version") {
        a.version = true;
      } else if (a.unknown.empty()) {
        a.unknown = p;
      }
    } else if (!p.empty() && (p[0] == '/' || p[0] == '-')) {
      letters += UpCase(p.substr(1));
    }
  }
  constexpr std::pair<char, ScreenSwitch> kOrder[] = {{'B', ScreenSwitch::BlackWhite},
                                                      {'V', ScreenSwitch::ManyLines},
                                                      {'M', ScreenSwitch::Monochrome},
                                                      {'C', ScreenSwitch::Colour}};
  for (const auto& [letter, sw] : kOrder) {
    if (letters.find(letter) != std::string::npos) {
      a.screen = sw;
      break;
    }
  }
  return a;
}

// The steps depend on each other: copies left over are removed only once the planner has opened,
// and the body's position is known only after the search. After a return of 1 the target may be
// partly filled and must not be used. Each line is flushed at once, so it is seen while the next
// step is still at work.
int LocateTarget(const std::string& ownDirectory, const std::string& pathVariable, PatchFile& file,
                 SetupTarget& target, std::ostream& out, const std::string& chosen) {
  out << "Locating " << kPlannerProgramName << "..." << std::endl;
  const std::string path =
      chosen.empty() ? FindProgramFile(kPlannerProgramName, ownDirectory, pathVariable) : chosen;
  if (path.empty()) {
    out << kPlannerProgramName << " not found" << std::endl;
    return 1;
  }
  if (!file.Open(path, StampRule::TodayKeepTime)) {
    out << "Unable to open " << path << std::endl;
    if (!file.problem().empty()) out << file.problem() << std::endl;
    return 1;
  }
  for (const std::string& copy : RemoveStaleCopies(path)) {
    out << "Removed " << copy << ", left by a calvset stopped while writing" << std::endl;
  }
  out << "Finding identification strings..." << std::endl;
  const uint8_t* id = ConfigIdentification();
  if (!file.FindBackward(id, config_layout::kIdentificationSize, 0)) {
    // The identification text carries its length in its first byte, so the 17 bytes are a count of
    // 16 and 16 characters, and the printable part begins at id + 1.
    out << "ID string (" << std::string(reinterpret_cast<const char*>(id) + 1, id[0]) << ") not found"
        << std::endl;
    return 1;
  }
  target.file = &file;
  // A successful search leaves the file's position at the start of the match: a block at 5000 has
  // its body at 5017.
  target.bodyPosition = file.position() + config_layout::kIdentificationSize;
  // The search has just matched these 17 bytes, so they are copied from the constant and only the
  // body needs reading.
  std::memcpy(target.block.data(), id, config_layout::kIdentificationSize);
  file.ReadAt(target.bodyPosition, target.block.data() + config_layout::kBodyOffset,
              config_layout::kBodySize);
  // The read itself is not tested; its failure is collected here, including a file that ends
  // inside the body.
  if (file.TakeError() != 0) {
    out << "Error reading from " << path << std::endl;
    return 1;
  }
  return 0;
}

// Has to run before any view or printer definition is read from a resource file. The tests call it
// again for each fixture on the same global registry, so repeating it must stay harmless.
void RegisterSetupStreams(tui::StreamRegistry& registry) {
  tui::RegisterFrameworkKinds(registry);
  shell::RegisterShellStreams(registry);
  shell::RegisterPrinterDefinitionKind(registry);
}

int RunSetup(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // Taken out first: its value may begin with "/" like a switch.
  const DataOption data = TakeDataOption(args);
  const SetupArgs a = ReadSetupArgs(args);
  // Comes before help and version, so an unknown option ends with 1 even when --help is given
  // beside it.
  if (!a.unknown.empty()) {
    err << "calvset: unknown option " << a.unknown << " (--help lists the options)\n";
    return 1;
  }
  if (a.help) {
    out << kUsage;
    return 0;
  }
  if (a.version) {
    out << "calvset " << CALVORA_VERSION << "\n";
    return 0;
  }
  UserConfig("calvset", err);  // its warnings before the screen starts
  if (UseDataDirectory("calvset", data, DataNeed::Read, 1, out) != 0) return 1;
  // Must precede ProgramPath() below, from which calvset's own directory is derived.
  shell::SetProgramPath(shell::SelfExecutablePath());
  const char* pathVariable = std::getenv("PATH");
  const std::string own = DirectoryOf(shell::ProgramPath());
  // getenv gives a null pointer when PATH is not set, and a string may not be built from one.
  const std::string path = pathVariable ? pathVariable : "";
  // The search is made here because the offer needs its result and may replace it with the new
  // copy. LocateTarget then uses that path without searching again. When nothing is found the
  // offer is skipped, and LocateTarget prints the "not found" line.
  std::string chosen = FindProgramFile(kPlannerProgramName, own, path);
  if (!chosen.empty() && OfferPersonalCopy(OptionsOf(a.screen), chosen, path, out, err, &chosen) != 0) {
    return 1;
  }
  PatchFile file;
  SetupTarget target;
  if (LocateTarget(own, path, file, target, out, chosen) != 0) return 1;
  RegisterSetupStreams();
  std::unique_ptr<tui::ResourceFile> rez = OpenResourceFile(shell::kResourceFileName, out);
  if (!rez) return 1;
  std::unique_ptr<tui::ResourceFile> printers = OpenResourceFile(kSetupRezName, out);
  if (!printers) return 1;
  const int code = RunApplication(a.screen, target, std::move(rez), std::move(printers), err);
  // Closed only after the run, because the application writes through this file and the time-stamp
  // rule is applied at the end.
  file.Close();
  return code;
}

}  // namespace calvora::setup
