// The resident copy: the kernel, the host, the installation query and the
// swap image together, and the steps of going resident, popping up and
// unloading.
//
// Design notes
// 1. States: transient (kernel installed) -> registered (the socket answers)
//    -> bound (the hot key) -> resident (GoResident: image saved, the shell
//    hosted) -> popped up (planner in, its image exchanged with the hosted
//    screen) -> resident ... -> unloaded (plain relay until the shell ends)
//    -> ended.
// 2. The planner's application exists only inside a pop-up; between pop-ups
//    its image is in the swap image and nothing else of it is kept.
// 3. A failed exchange or a planner that ended inside a pop-up drops the
//    planner as an unload does; the shell keeps running.
// 4. After an unload or at the end nothing is left: socket, swap files and
//    memory file are removed; at an end by a signal too (the exit chain),
//    and a hang-up ends the copy with exit code 0.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resident/install_query.h"
#include "resident/pty_host.h"
#include "resident/swap_image.h"

namespace calvora::resident {

inline constexpr const char* kResidentName = "QZ/TSR";
inline constexpr const char* kSwapInMessage = "Swapping in...";
inline constexpr const char* kSwapOutMessage = "Swapping out...";
inline constexpr const char* kSwapErrorMessage = "Error attempting to swap memory - program aborting";

// Why the planner pops up: the hot key, or reminders that fell due.
enum class PopupReason { HotKey, Reminders };

// The planner as the resident copy runs it.
class PlannerSide {
 public:
  virtual ~PlannerSide() = default;
  // Runs the planner on the real terminal from `image` and leaves its new
  // image there. False when the planner ended for good.
  virtual bool popup(std::vector<uint8_t>& image) = 0;
  // Asks with "UnloadDialog": true on OK (the application is gone); else
  // `image` holds the planner as it is.
  virtual bool confirmUnload(std::vector<uint8_t>& image) = 0;
};

class ResidentSession {
 public:
  ResidentSession(int ttyFd, uint16_t hotKey, int escDelayMs);
  ~ResidentSession();

  bool InitResidentKernel() { return host_.kernel().InitResidentKernel(); }
  // Answers the installation query as "QZ/TSR", with the unload service in
  // a pop-up slot. False with the reason.
  bool RegisterResidentCopy(std::string* error);
  // Binds the hot key to the planner's pop-up (and a slot without a key for
  // the pop-ups the program asks for itself).
  bool DefinePopup();
  // Asks for the planner's pop-up for `reason` (as the hot key does); false
  // when the planner is not resident or a request is pending.
  bool RequestPopup(PopupReason reason);
  // The reason of the pop-up that runs now (HotKey outside one).
  PopupReason popupReason() const { return reason_; }
  void setPlanner(PlannerSide* planner) { planner_ = planner; }

  enum class GoResult { Ended, NoSwap, SwapFailed, NoShell };
  // Saves `image` (memory file, else the swap files for `swapDirectory`),
  // keeping no copy of it, starts `shell` on the host with CALVORA_TSR,
  // enables pop-ups and relays until the shell ends (Ended, its status in
  // `shellStatus`).
  GoResult GoResident(std::vector<uint8_t> image, const std::string& swapDirectory, const std::string& shell,
                      int* shellStatus, std::string* why);

  // The unload service (run as a pop-up): 0 unable, 1 unloaded, 2 cancelled.
  uint8_t UnloadService();
  bool CanUnload() const;
  bool UnloadResident();
  void ReleaseMemory();

  PtyHost& host() { return host_; }
  InstallServer& server() { return server_; }
  SwapImage& swap() { return swap_; }
  bool planned() const { return planner_ != nullptr && resident_; }
  bool useMemoryFile = true;

 private:
  void popupProcedure();
  bool SwapIn(std::vector<uint8_t>& image);
  bool SwapOut(std::vector<uint8_t>& image);
  void showMessage(const char* text);
  void showNotice();
  void dropPlanner();
  void closeServer();

  PtyHost host_;
  InstallServer server_;
  SwapImage swap_;
  PlannerSide* planner_ = nullptr;
  int unloadSlot_ = 0;
  int requestSlot_ = 0;  // the program's own requests (reminders)
  PopupReason requested_ = PopupReason::HotKey;
  PopupReason reason_ = PopupReason::HotKey;
  uint8_t unloadResult_ = 0;
  uint16_t hotKey_;
  bool resident_ = false;
  int exitStep_ = 0;    // ReleaseMemory in the exit chain, once registered
  std::string notice_;  // shown on the message row after a pop-up
};

}  // namespace calvora::resident
