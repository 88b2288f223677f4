// The readable form of printer control texts, as the setup program shows and
// takes them: "!" to "z" stand as themselves, "/" doubled; any other byte is
// "/" and its code in three decimal digits. ESC "&l1O" reads "/027&l1O".
#pragma once
#include <string>
#include <string_view>

namespace calvora {

std::string EncodeControl(std::string_view bytes);

// Reads left to right: "//" is "/"; "/" and up to three following characters
// are a decimal code (low 8 bits kept) and reading goes on four places on;
// characters that are not all digits, or a "/" at the very end, give code 0.
std::string DecodeControl(std::string_view text);

}  // namespace calvora
