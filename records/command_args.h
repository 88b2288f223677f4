// The options of the command-line tools (every calvdb sub-command), read
// one way: a valued option is given as "--name value" or "--name=value",
// and a date as ISO 8601 (YYYY-MM-DD) or the planner's MM/DD/YY.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "datetime/datetime.h"

namespace calvora {

enum class OptionTake {
  NotThis,  // args[i] is another argument
  Taken,    // value set; i is on the last argument used
  Missing,  // "--name" is the last argument: no value follows
};

// Option `name` with its value at args[i] ("--name value" or "--name=value").
// OUT: value, i.
OptionTake TakeOption(const std::vector<std::string>& args, size_t& i, std::string_view name,
                      std::string& value);

// The forms a date option takes, for messages and --help.
inline constexpr const char* kDateOptionForms = "YYYY-MM-DD or MM/DD/YY";

// A date option: YYYY-MM-DD, MM/DD/YY (two-digit years as the planner widens
// them), MM/DD/YYYY, "today" or "tomorrow"; NoDate for anything else.
DayNumber ParseDateOption(std::string_view text);

}  // namespace calvora
