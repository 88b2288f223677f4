// For the tests: every help context that shell/help_contexts.h declares,
// read from the header itself, so a context added there is checked at once.
#pragma once
#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace calvora::resources {

struct NamedContext {
  std::string name;
  uint16_t number;
};

inline std::vector<NamedContext> DeclaredHelpContexts(const std::string& header_path) {
  std::ifstream in(header_path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  static const std::regex kDecl(R"(uint16_t\s+(hc\w+)\s*=\s*(\d+)\s*;)");
  std::vector<NamedContext> out;
  for (std::sregex_iterator it(s.begin(), s.end(), kDecl), end; it != end; ++it) {
    out.push_back({(*it)[1].str(), static_cast<uint16_t>(std::stoi((*it)[2].str()))});
  }
  return out;
}

}  // namespace calvora::resources
