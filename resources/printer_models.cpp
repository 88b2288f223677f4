/*
 * Turns a fixed table of printer control codes and page sizes into definitions and saves them in a
 * resource file. Macros supply runs of codes that related printers share, kModels combines them
 * into rows, and Definition copies a row into a PrinterDefinition. WriteSetupRez then stores each
 * result under its printer name.
 */
#include "resources/printer_models.h"

#include <string_view>
#include <utility>

#include "shell/printer_definition_kind.h"
#include "tui/resource_file.h"

namespace calvora::resources {

namespace {

// A literal of its own, because a hex escape takes in any hex digits that follow: ESC "E" is the
// two bytes 1B 45, while "\x1bE" would be read as a single escape.
#define ESC "\x1b"

using namespace std::string_view_literals;
using Code = std::string_view;  // a code may hold a zero byte

// Rows are filled by position, and some macros expand to two, three or four neighbouring fields,
// so reordering fields here would move codes into the wrong slots. The codes are views of string
// literals, which last for the whole run.
struct Model {
  const char* name;
  Code landscape;
  Code portrait;
  double width, length;  // inches
  Code sixLpi;
  Code eightLpi;
  int columns10, columns12, columns16;
  Code boldOn;
  Code boldOff;
  Code underlineOn;
  Code underlineOff;
  Code pitch10;
  Code pitch12;
  Code pitch16;
};

// PCL: orientation "&l#O", page size "&l#A" (2 letter, 3 legal, 26 A4),
// symbol set PC-8 "(10U", lines per inch "&l#D", stroke weight "(s#B",
// underline "&d0D" / "&d@", pitch "(s#H".
#define PCL_LAND ESC "&l1O" ESC "(10U"
#define PCL_CODES ESC "&l6D", ESC "&l8D"
// Fills four fields at once, from boldOn to underlineOff.
#define PCL_STYLE ESC "(s3B", ESC "(s0B", ESC "&d0D", ESC "&d@"
#define PCL_PITCH ESC "(s10H", ESC "(s12H", ESC "(s16.66H"

// ESC/P: "@" initialise, "x1" letter quality (24-pin), "2" 1/6 inch and "0"
// 1/8 inch line spacing, "E"/"F" emphasised, "-1"/"-0" underline; DC2 ends
// condensed, "P" pica 10 cpi, "M" elite 12 cpi, SI condensed (17.1 cpi).
#define ESCP_LINES ESC "2", ESC "0"
#define ESCP_STYLE ESC "E", ESC "F", ESC "-1", ESC "-0"
// The 10 and 12 cpi codes first end condensed, and the condensed code first selects pica, so each
// works whichever of the three was set before.
#define ESCP_PITCH "\x12" ESC "P", "\x12" ESC "M", ESC "P\x0f"

// Proprinter: "A" n sets n/72 inch and "2" starts it, "0" 1/8 inch; "E"/"F"
// emphasised, "-" 1/0 underline; DC2 10 cpi, ":" 12 cpi, SI condensed.
#define PRO_LINES ESC "A\x0c" ESC "2", ESC "0"
// The sv suffix keeps the zero byte of underline off: a view made from a plain literal stops at
// the first zero and would hold two bytes instead of three.
#define PRO_STYLE ESC "E", ESC "F", ESC "-\x01", ESC "-\x00"sv
#define PRO_PITCH "\x12", ESC ":", "\x0f"

// For the Epson FX-80, 80 columns at 10 cpi make 8 inches, which gives 96 columns at 12 cpi and
// 137 at 17.1 cpi (136.8 rounded).
const Model kModels[] = {
    {"Generic / text only", "", "", 8.5, 11, "", "", 80, 80, 80, "", "", "", "", "", "", ""},
    {"LaserJet II", ESC "&l1O" ESC "(10U", ESC "&l0O" ESC "(10U", 8.5, 11, ESC "&l6D", ESC "&l8D", 80, 88,
     132, ESC "(s3B", ESC "(s0B", ESC "&dD", ESC "&d@", ESC "(s10H", ESC "(s12H", ESC "(s16.66H"},
    {"LaserJet III/4 PCL 5 letter", PCL_LAND, ESC "&l2A" ESC "&l0O" ESC "(10U", 8.5, 11, PCL_CODES, 80, 96,
     132, PCL_STYLE, PCL_PITCH},
    {"LaserJet III/4 PCL 5 A4", PCL_LAND, ESC "&l26A" ESC "&l0O" ESC "(10U", 8.27, 11.69, PCL_CODES, 78, 93,
     130, PCL_STYLE, PCL_PITCH},
    {"LaserJet III/4 PCL 5 legal", PCL_LAND, ESC "&l3A" ESC "&l0O" ESC "(10U", 8.5, 14, PCL_CODES, 80, 96,
     132, PCL_STYLE, PCL_PITCH},
    {"DeskJet 500", PCL_LAND, ESC "&l0O" ESC "(10U", 8.5, 11, PCL_CODES, 80, 96, 132, PCL_STYLE, ESC "(s10H",
     ESC "(s12H", ESC "(s16.67H"},
    {"DeskJet 500 A4", PCL_LAND, ESC "&l26A" ESC "&l0O" ESC "(10U", 8.27, 11.69, PCL_CODES, 78, 93, 130,
     PCL_STYLE, ESC "(s10H", ESC "(s12H", ESC "(s16.67H"},
    {"Epson FX-80 9-pin ESC/P", "", ESC "@", 8.5, 11, ESCP_LINES, 80, 96, 137, ESCP_STYLE, ESCP_PITCH},
    {"Epson FX-1050 9-pin wide", "", ESC "@", 14, 11, ESCP_LINES, 136, 163, 233, ESCP_STYLE, ESCP_PITCH},
    {"Epson LQ-850 24-pin ESC/P", "", ESC "@" ESC "x1", 8.5, 11, ESCP_LINES, 80, 96, 137, ESCP_STYLE,
     ESCP_PITCH},
    {"Epson LQ-1050 24-pin wide", "", ESC "@" ESC "x1", 14, 11, ESCP_LINES, 136, 163, 233, ESCP_STYLE,
     ESCP_PITCH},
    {"IBM Proprinter II", "", "", 8.5, 11, PRO_LINES, 80, 96, 137, PRO_STYLE, PRO_PITCH},
    {"IBM Proprinter X24", "", "", 8.5, 11, PRO_LINES, 80, 96, 137, PRO_STYLE, PRO_PITCH},
};

PrinterDefinition Definition(const Model& m) {
  PrinterDefinition d;
  d.SetPrinterName(m.name);
  const std::pair<PrinterCode, Code> codes[] = {
      {PrinterCode::Landscape, m.landscape},     {PrinterCode::Portrait, m.portrait},
      {PrinterCode::SixLpi, m.sixLpi},           {PrinterCode::EightLpi, m.eightLpi},
      {PrinterCode::BoldOn, m.boldOn},           {PrinterCode::BoldOff, m.boldOff},
      {PrinterCode::UnderlineOn, m.underlineOn}, {PrinterCode::UnderlineOff, m.underlineOff},
      {PrinterCode::Pitch10, m.pitch10},         {PrinterCode::Pitch12, m.pitch12},
      {PrinterCode::Pitch16, m.pitch16},
  };
  // The string takes the view's own length, so a zero byte inside a code survives the copy.
  for (const auto& [which, text] : codes) d.SetCode(which, std::string(text));
  d.SetPaperWidth(m.width);
  d.SetPaperLength(m.length);
  d.SetColumns(m.columns10, m.columns12, m.columns16);
  return d;
}

}  // namespace

std::vector<PrinterDefinition> PrinterModels() {
  std::vector<PrinterDefinition> all;
  for (const Model& m : kModels) all.push_back(Definition(m));
  return all;
}

// Returns the first status other than stOk and describes it in error, which must not be null.
// Saving starts only after every definition has been put, so a definition that cannot be stored
// ends the call before save is reached.
int WriteSetupRez(const std::string& path, const tui::StreamRegistry& registry, std::string* error) {
  tui::ResourceFile::Writer writer(registry);
  for (const PrinterDefinition& d : PrinterModels()) {
    shell::PrinterDefinitionObject object;
    object.definition = d;
    const int status = writer.put<tui::Object>(d.PrinterName(), &object);
    if (status != tui::stOk) {
      *error = "cannot store \"" + d.PrinterName() + "\" (status " + std::to_string(status) + ")";
      return status;
    }
  }
  int info = 0;
  const int status = writer.save(path, &info);
  if (status != tui::stOk) {
    *error =
        "cannot write " + path + " (status " + std::to_string(status) + ", " + std::to_string(info) + ")";
  }
  return status;
}

}  // namespace calvora::resources
