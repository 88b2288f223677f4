// Internal helpers for the status pair. Inner steps return false at the first
// failure after calling Fail(); public operations call ResetStatus() first.
#pragma once
#include <cstdint>

#include "store/store.h"

namespace calvora::store {

inline void ResetStatus() {
  StoreOK = true;
  StoreError = 0;
}

// Records a failure; returns false so callers can `return Fail(code);`.
inline bool Fail(uint16_t code) {
  StoreOK = false;
  StoreError = code;
  return false;
}

inline StoreStatus Result() { return StoreStatus::Current(); }

}  // namespace calvora::store
