// The resident kernel: the hot-key table, the pop-up slots, the busy flags
// and the request logic that decides when a pop-up may start. The host calls
// it from its relay loop: a key (keyboardInterrupt), a tick every 55 ms
// (timerInterrupt), a quiet tick of the hosted program (dosIdle) and the
// busy bits of the services it is in the middle of (setBusy).
//
// Design notes
// 1. States: installed (handlers in, PopupReady 0, no slot bound) -> bound
//    (DefinePopup) -> armed (EnablePopups: PopupReady 1) -> requested (hot
//    key: requested flag, PopupPending = 36) -> running (pop-up core) ->
//    armed. A request whose ticks run out while a service stays busy is
//    dropped: the key must be pressed again.
// 2. PopupReady is 0 while a pop-up is being started or runs, so a hot key
//    then is swallowed and ignored; PopupPending is 0 whenever no request is
//    outstanding.
// 3. A pop-up starts only when BusyFlags is 0 and the platform reports
//    neither InDOS nor a critical error; DOS idle allows InDOS < 2.
// 4. The hot key is matched by scan code and the exact shift state (low four
//    bits); every other key goes on to the foreground program.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace calvora::resident {

// Busy bits, one per watched service.
inline constexpr uint16_t kBusyPrintScreen = 0x0001;
inline constexpr uint16_t kBusyTimer = 0x0002;
inline constexpr uint16_t kBusyKeyboard = 0x0004;
inline constexpr uint16_t kBusyVideo = 0x0008;
inline constexpr uint16_t kBusyDisk = 0x0010;
inline constexpr uint16_t kBusySerial = 0x0020;
inline constexpr uint16_t kBusyKeyboardBios = 0x0040;
inline constexpr uint16_t kBusyPrinter = 0x0080;
inline constexpr uint16_t kBusyDiskRead = 0x0100;
inline constexpr uint16_t kBusyDiskWrite = 0x0200;
inline constexpr uint16_t kBusyDosIdle = 0x0400;
inline constexpr uint16_t kBusyPopup = 0x0800;

inline constexpr uint16_t kPendingTicks = 36;
inline constexpr int kPopupSlots = 8;
inline constexpr int kHandlerSlots = 15;
inline constexpr uint8_t kMaxHotScan = 88;

// What the kernel asks of the machine under it. The host answers for the
// terminal; tests answer with a fake.
class KernelPlatform {
 public:
  virtual ~KernelPlatform() = default;
  // The InDOS count and the critical-error flag.
  virtual uint8_t inDos() = 0;
  virtual uint8_t criticalError() = 0;
  // A network login exists now (a pop-up is then refused).
  virtual bool netWareLogin() { return false; }
  // True when the handler of interrupt `vector` now in force is the kernel's.
  virtual bool vectorIsOurs(uint8_t vector) {
    (void)vector;
    return true;
  }
  // Takes interrupt `vector` over; false when that cannot be done.
  virtual bool takeVector(uint8_t vector) {
    (void)vector;
    return true;
  }
  virtual void giveVectorBack(uint8_t vector) { (void)vector; }
  // Brings the planner in before its procedure and takes it out after.
  // False from SwapIn: no pop-up (the image is gone; the bell was rung).
  virtual bool SwapIn() { return true; }
  virtual void SwapOut() {}
  // Gives the planner's memory back after a pop-up that asked to end.
  virtual void ReleaseMemory() {}
};

using PopupProcedure = std::function<void()>;

class ResidentKernel {
 public:
  explicit ResidentKernel(KernelPlatform& platform) : platform_(platform) {}

  // Installs the handler slots; false when one cannot be taken over.
  bool InitResidentKernel(uint8_t dosMajor = 5);
  // Gives back every installed handler, slots 15 down to 1.
  void RestoreKernelVectors();
  // Binds `proc` to the first free slot and, for a hot key word (low byte
  // scan 1-88, high byte shift state), the key to that slot. False for a
  // scan out of range, a scan already bound, or no free slot.
  bool DefinePopup(uint16_t hotKey, PopupProcedure proc);
  // A slot for `proc` without a key (the unload service); 0 when none free.
  int defineSlot(PopupProcedure proc);
  void EnablePopups() {
    enabled_ = true;
    ready_ = 1;
  }
  // Also during a pop-up: PopupReady then stays 0 after it.
  void DisablePopups() {
    enabled_ = false;
    ready_ = 0;
  }

  // A key press: true when it is a hot key (it is then swallowed).
  bool keyboardInterrupt(uint8_t scan, uint8_t shift);
  // A request for `slot` made by the program itself (a reminder), taken as
  // a hot key's is: pending for kPendingTicks, started at a safe tick.
  // False when a request is already pending or pop-ups are not ready.
  bool requestSlot(int slot);
  // One timer tick.
  void timerInterrupt();
  // The foreground is waiting (DOS idle).
  void dosIdle();
  // Runs `slot` as a pop-up now, as the entry routine does (unload).
  void runSlot(int slot);
  void setBusy(uint16_t bit, bool on) { busy_ = on ? (busy_ | bit) : (busy_ & ~bit); }

  // The planner asked to end during this pop-up: its memory goes after it.
  void terminateAfterPopup() { terminate_ = true; }
  // True when every installed handler is still the kernel's (05h aside).
  bool vectorsOurs() const;
  bool installed() const { return installed_; }

  uint16_t busyFlags() const { return busy_; }
  uint16_t popupPending() const { return pending_; }
  uint8_t popupReady() const { return ready_; }
  bool requested(int slot) const { return slots_[slot - 1].requested; }
  int requestedSlot() const { return requestedSlot_; }
  int hotKeySlot(uint8_t scan) const { return scan <= kMaxHotScan ? hotSlot_[scan] : 0; }
  int popupsRun() const { return popupsRun_; }

 private:
  struct Slot {
    PopupProcedure proc;
    bool requested = false;
  };
  struct Handler {
    uint8_t vector = 0;
    bool installed = false;
  };
  void countDown();
  void tryPopup();
  void finishPopup();
  void popupCore(int slot);
  int freeSlot() const;

  KernelPlatform& platform_;
  std::array<Slot, kPopupSlots> slots_{};
  std::array<uint8_t, kMaxHotScan + 1> hotSlot_{};
  std::array<uint8_t, kMaxHotScan + 1> hotShift_{};
  std::array<Handler, kHandlerSlots> handlers_{};
  uint16_t busy_ = 0;
  uint16_t pending_ = 0;
  int requestedSlot_ = 0;
  uint8_t ready_ = 0;
  bool enabled_ = false;
  bool installed_ = false;
  bool terminate_ = false;
  int popupsRun_ = 0;
};

}  // namespace calvora::resident
