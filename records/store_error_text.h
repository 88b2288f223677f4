// The record store's status codes in words, for the messages that name a
// failure (the tools' error lines, the planner's error boxes).
#pragma once
#include <cstdint>
#include <string>

namespace calvora {

// "file not found (store error 9903)"; every code the store reports has its
// own words, an unknown one is named by its number only.
std::string StoreErrorText(uint16_t code);

}  // namespace calvora
