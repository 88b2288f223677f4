// The help compiler: a plain-text help source (UTF-8) into a help file.
//
// Source format:
//   ; a comment line (';' in the first column)
//   .topic NAME[=NUMBER][, NAME[=NUMBER]]...   starts a topic under one or
//                     more contexts; a NAME without a number takes the number
//                     after the previous one (the first after 0 is 1)
//   .title TEXT       the topic's title (default: its first NAME)
//   .index [NAME[=NUMBER]] [TITLE]   names the index topic the compiler builds
//                     (default Index=65535, title "Index"); it lists every
//                     other topic by title, each a cross reference
//   text lines        consecutive lines form one paragraph, wrapped to the
//                     window's width; a line that begins with a blank is
//                     shown as it stands; an empty line is an empty line
//   {text:NAME}, {NAME}   a cross reference to topic NAME showing text (or
//                     NAME); "{{" and "}}" stand for braces
// Output is a function of the source alone: the same source gives the same
// bytes. Errors name the source line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvora::tui {

struct HelpCompileResult {
  std::vector<uint8_t> file;        // the help file, empty when errors is not
  std::string header;               // C++ constants hcNAME = NUMBER
  std::vector<std::string> errors;  // "name:line: message"
  bool ok() const { return errors.empty(); }
};

HelpCompileResult CompileHelp(std::string_view source, std::string_view source_name);

}  // namespace calvora::tui
