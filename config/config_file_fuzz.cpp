// Any bytes as a configuration file: read without a crash, and either every
// key fits its kind or the file is ignored with its defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace calvora;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ConfigFile f = ConfigFile::Parse(text, "fuzz.conf");
  for (const ConfigKey& key : ConfigKeys()) {
    std::string why;
    const std::string& value = f.Text(key.section, key.name);
    if (!ConfigValueFits(key, value, why)) __builtin_trap();
    if (f.state() == ConfigFile::State::Ignored && (f.LineOf(key.section, key.name) != 0 ||
                                                   value != key.default_value)) {
      __builtin_trap();
    }
  }
  if (f.Listing().empty()) __builtin_trap();
  return 0;
}
