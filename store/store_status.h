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

// Keeps the status pair as it is while a clean-up step (closing or deleting
// a file after a failure) runs: the first failure stays the one reported.
class StatusKeeper {
 public:
  StatusKeeper() : ok_(StoreOK), error_(StoreError) {}
  ~StatusKeeper() {
    StoreOK = ok_;
    StoreError = error_;
  }
  StatusKeeper(const StatusKeeper&) = delete;
  StatusKeeper& operator=(const StatusKeeper&) = delete;

 private:
  bool ok_;
  uint16_t error_;
};

// The epilogue of every public operation, and so its safe point: the table is
// consistent here, so an exit signal that came meanwhile is acted on (the
// exit chain closes every table and the process ends).
inline StoreStatus Result() {
  ExitIfSignalled();
  return StoreStatus::Current();
}

}  // namespace calvora::store
