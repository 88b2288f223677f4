/*
 * Turns a handful of environment variables into decisions about the screen mode, UTF-8 output, Esc
 * delay and cursor style. The variables are read once into a TerminalEnv, and the detect functions
 * work from that value alone, so they keep no state and can be called in any order. An empty
 * variable mostly counts as unset.
 */
#include "platform/terminal/terminal_env.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace calvora {
namespace {

// Copies the value, since the pointer from getenv may not outlive a later change to the
// environment.
std::optional<std::string> get(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::string lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool nonEmpty(const std::optional<std::string>& v) { return v && !v->empty(); }

}  // namespace

TerminalEnv TerminalEnv::fromProcess() {
  TerminalEnv e;
  e.term = get("TERM");
  e.colorterm = get("COLORTERM");
  e.no_color = get("NO_COLOR");
  e.lc_all = get("LC_ALL");
  e.lc_ctype = get("LC_CTYPE");
  e.lang = get("LANG");
  e.escdelay = get("ESCDELAY");
  return e;
}

std::string unfitTerminalReason(const TerminalEnv& env, bool stdout_is_terminal) {
  if (!nonEmpty(env.term)) return "TERM is not set, so the terminal type is unknown";
  if (lower(*env.term) == "dumb") return "TERM=dumb cannot show a full-screen interface";
  if (!stdout_is_terminal) return "standard output is not a terminal";
  return {};
}

ScreenMode detectScreenMode(const TerminalEnv& env) {
  if (nonEmpty(env.no_color)) return ScreenMode::BlackWhite;
  if (nonEmpty(env.colorterm)) return ScreenMode::Colour;
  if (!nonEmpty(env.term)) return ScreenMode::BlackWhite;
  std::string t = lower(*env.term);
  // Checked before the colour names, since "xterm-mono" also contains "xterm". Entries starting
  // with '-' match as suffixes, the rest only as whole names.
  static constexpr const char* kMono[] = {"dumb",  "vt52",   "vt100", "vt102", "vt220",
                                          "vt320", "ansi-m", "-m",    "-mono"};
  for (const char* m : kMono) {
    if (t == m || (m[0] == '-' && t.size() > std::string_view(m).size() && t.ends_with(m))) {
      return ScreenMode::BlackWhite;
    }
  }
  static constexpr const char* kColour[] = {"color",   "colour",  "xterm", "rxvt",   "screen", "tmux",
                                            "linux",   "konsole", "vte",   "gnome",  "kitty",  "alacritty",
                                            "foot",    "st-",     "putty", "cygwin", "ansi",   "wezterm",
                                            "contour", "mlterm",  "eterm"};
  for (const char* c : kColour) {
    if (t.find(c) != std::string::npos) return ScreenMode::Colour;
  }
  // Matched whole, because "st" as a substring would hit unrelated names.
  if (t == "st") return ScreenMode::Colour;
  return ScreenMode::BlackWhite;
}

bool detectUtf8(const TerminalEnv& env) {
  const std::optional<std::string>* order[] = {&env.lc_all, &env.lc_ctype, &env.lang};
  for (const auto* v : order) {
    // The first non-empty variable decides, even against UTF-8: LC_ALL=C beats LANG=en_GB.UTF-8.
    if (!nonEmpty(*v)) continue;
    std::string l = lower(**v);
    return l.find("utf-8") != std::string::npos || l.find("utf8") != std::string::npos;
  }
  return false;
}

int detectEscDelay(const TerminalEnv& env) {
  constexpr int kDefault = 25;
  if (!nonEmpty(env.escdelay)) return kDefault;
  const std::string& s = *env.escdelay;
  // Five digits at most keep stoi within int; a sign or unit also gives the default.
  if (s.size() > 5 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return kDefault;
  }
  int v = std::stoi(s);
  return v <= 10000 ? v : kDefault;
}

CursorStyle detectCursorStyle(const TerminalEnv& env) {
  if (env.term && lower(*env.term).starts_with("linux")) return CursorStyle::LinuxConsole;
  if (env.term && lower(*env.term) == "dumb") return CursorStyle::None;
  return CursorStyle::Decscusr;
}

}  // namespace calvora
