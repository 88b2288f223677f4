/*
 * Turns hot keys and the program's own requests into pop-ups that wait for a quiet moment. A
 * request marks one slot and starts a countdown; a later timer or idle call runs the slot's
 * procedure between SwapIn and SwapOut, or the request lapses. One request can wait at a time, and
 * none is accepted until pop-ups are enabled. The ready flag is cleared before a procedure starts
 * and set again from the enabled flag afterwards.
 */
#include "resident/resident_kernel.h"

namespace calvora::resident {

namespace {

struct HandlerPlace {
  int slot;  // 1-15
  uint8_t vector;
  bool os2Only;  // only under a DOS box of OS/2 (major version 10 or more)
};

// DOS major version 5 takes the eight entries marked false, 10 or more takes all eleven; slots
// 12-15 stay empty.
constexpr HandlerPlace kHandlers[] = {
    {1, 0x05, false}, {2, 0x08, false},  {3, 0x09, false},  {4, 0x10, true},
    {5, 0x13, false}, {6, 0x14, true},   {7, 0x16, false},  {8, 0x17, true},
    {9, 0x25, false}, {10, 0x26, false}, {11, 0x28, false},
};

}  // namespace

bool ResidentKernel::InitResidentKernel(uint8_t dosMajor) {
  for (const HandlerPlace& h : kHandlers) {
    if (h.os2Only && dosMajor < 10) continue;
    Handler& slot = handlers_[h.slot - 1];
    // A failure leaves the vectors taken so far marked installed, so RestoreKernelVectors can
    // still give them back. A second call without a restore fails at slot 1.
    if (slot.installed || !platform_.takeVector(h.vector)) return false;
    slot.vector = h.vector;
    slot.installed = true;
  }
  installed_ = true;
  return true;
}

void ResidentKernel::RestoreKernelVectors() {
  for (int i = kHandlerSlots - 1; i >= 0; --i) {
    if (!handlers_[i].installed) continue;
    platform_.giveVectorBack(handlers_[i].vector);
    handlers_[i].installed = false;
  }
  installed_ = false;
}

bool ResidentKernel::vectorsOurs() const {
  for (int i = kHandlerSlots - 1; i >= 0; --i) {
    const Handler& h = handlers_[i];
    if (h.installed && h.vector != 0x05 && !platform_.vectorIsOurs(h.vector)) return false;
  }
  return true;
}

int ResidentKernel::freeSlot() const {
  for (int i = 0; i < kPopupSlots; ++i) {
    if (!slots_[i].proc) return i + 1;
  }
  return 0;
}

int ResidentKernel::defineSlot(PopupProcedure proc) {
  const int slot = freeSlot();
  if (slot == 0 || !proc) return 0;
  slots_[slot - 1].proc = std::move(proc);
  slots_[slot - 1].requested = false;
  return slot;
}

bool ResidentKernel::DefinePopup(uint16_t hotKey, PopupProcedure proc) {
  const uint8_t scan = static_cast<uint8_t>(hotKey & 0xFF);
  if (scan == 0 || scan > kMaxHotScan || hotSlot_[scan] != 0) return false;
  const int slot = defineSlot(std::move(proc));
  if (slot == 0) return false;
  hotSlot_[scan] = static_cast<uint8_t>(slot);
  // Word 0x080F gives scan 0x0F and shift 8. A scan code holds one binding, whatever its shift
  // state.
  hotShift_[scan] = static_cast<uint8_t>((hotKey >> 8) & 0x0F);
  return true;
}

bool ResidentKernel::keyboardInterrupt(uint8_t scan, uint8_t shift) {
  shift &= 0x0F;
  const bool hot = scan <= kMaxHotScan && hotSlot_[scan] != 0 && hotShift_[scan] == shift;
  if (!hot) return false;
  requestSlot(hotSlot_[scan]);
  return true;
}

bool ResidentKernel::requestSlot(int slot) {
  if (slot < 1 || slot > kPopupSlots || !slots_[slot - 1].proc) return false;
  Slot& s = slots_[slot - 1];
  if (ready_ != 1 || s.requested || pending_ != 0) return false;
  s.requested = true;
  requestedSlot_ = slot;
  pending_ = kPendingTicks;
  return true;
}

void ResidentKernel::countDown() {
  if (pending_ == 0) return;
  // At zero the request lapses; clearing its flag lets the slot be requested again.
  if (--pending_ == 0 && requestedSlot_ != 0) slots_[requestedSlot_ - 1].requested = false;
}

void ResidentKernel::timerInterrupt() {
  if (pending_ == 0) return;
  if (busy_ & kBusyTimer) {
    countDown();
    return;
  }
  // The previous handler's work is the host's own tick; nothing nests here.
  if (busy_ == 0) {
    // tryPopup does not count down, so a request held back by InDOS or a critical error keeps its
    // remaining ticks.
    tryPopup();
  } else {
    countDown();
  }
}

void ResidentKernel::tryPopup() {
  if (ready_ != 1 || pending_ == 0 || busy_ != 0) return;
  ready_ = 0;
  if (platform_.inDos() != 0 || platform_.criticalError() != 0) {
    ready_ = 1;  // still pending, without counting down
    return;
  }
  finishPopup();
}

void ResidentKernel::finishPopup() {
  pending_ = 0;
  const int slot = requestedSlot_;
  popupCore(slot);
  slots_[slot - 1].requested = false;
  // Follows enabled_, so a procedure that called DisablePopups leaves pop-ups off.
  ready_ = enabled_ ? 1 : 0;
}

void ResidentKernel::dosIdle() {
  if (pending_ == 0 || (busy_ & kBusyDosIdle) || platform_.inDos() >= 2 || platform_.criticalError() != 0) {
    return;
  }
  if (busy_ & kBusyPopup) return;
  ready_ = 0;
  finishPopup();
}

// Looks at neither the busy flags nor InDOS: an unbound slot, a network login or a failed SwapIn
// is what stops it.
void ResidentKernel::runSlot(int slot) {
  if (slot < 1 || slot > kPopupSlots || !slots_[slot - 1].proc) return;
  ready_ = 0;
  popupCore(slot);
  ready_ = enabled_ ? 1 : 0;
}

void ResidentKernel::popupCore(int slot) {
  if (slot < 1 || slot > kPopupSlots || !slots_[slot - 1].proc) return;
  // A refusal here or by SwapIn still uses up a waiting request, because finishPopup clears it
  // afterwards.
  if (platform_.netWareLogin()) return;
  busy_ |= kBusyPopup;
  if (platform_.SwapIn()) {
    ++popupsRun_;
    PopupProcedure proc = slots_[slot - 1].proc;  // the procedure may unbind its slot
    proc();
    platform_.SwapOut();
  }
  busy_ &= ~kBusyPopup;
  if (terminate_) {
    // Cleared before the call, so one wish to end releases the memory once.
    terminate_ = false;
    platform_.ReleaseMemory();
  }
}

}  // namespace calvora::resident
