// Internal helpers for the status pair. Inner steps return false at the first
// failure after calling Fail(); public operations call ResetStatus() first.
#pragma once
#include <cstdint>

#include "platform/exit_chain.h"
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

// The epilogue of every public operation, and so its safe point: the table is
// consistent here, so an exit signal that came meanwhile is acted on (the
// exit chain closes every table and the process ends).
inline StoreStatus Result() {
  ExitIfSignalled();
  return StoreStatus::Current();
}

}  // namespace calvora::store
