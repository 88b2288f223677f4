// `calvdb agenda` and `calvdb remind`: what is on, for people, prompts,
// status bars and cron, read from the tables in the current directory.
//
//   agenda [--from DATE] [--days N] [--format text|json]
//   agenda --next [--format text|json]     exit 1 when nothing is to come
//   remind [--within MIN] [--format text|json]
//                                          exit 0 when something is due
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace calvora {

bool IsAgendaCommand(const std::string& name);
// args[0] is "agenda" or "remind". The store must be started.
int RunAgendaCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of the two commands in `calvdb --help`.
std::string AgendaHelpLines();

}  // namespace calvora
