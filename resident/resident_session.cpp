/*
 * Keeps a planner resident behind a hosted shell and brings it back for a pop-up. GoResident saves
 * the planner's image, starts the shell and stays in the host's relay loop until that ends.
 * Meanwhile a hot key, a reminder or an unload request reaches a kernel slot, whose procedure
 * exchanges the saved image with the hosted screen, runs the planner and exchanges them back. A
 * failure or an unload goes through dropPlanner, after which the shell runs on without pop-ups.
 * Registration and binding come before GoResident.
 */
#include "resident/resident_session.h"

#include <signal.h>
#include <unistd.h>

#include "platform/exit_chain.h"

namespace calvora::resident {

ResidentSession::ResidentSession(int ttyFd, uint16_t hotKey, int escDelayMs)
    : host_(ttyFd, hotKey, escDelayMs), hotKey_(hotKey) {}

ResidentSession::~ResidentSession() {
  // The exit step captures `this`, so it must leave the chain before the object goes. A step that
  // has already run has set the number to 0.
  if (exitStep_ != 0) RemoveExitStep(exitStep_);
  ReleaseMemory();
}

bool ResidentSession::RegisterResidentCopy(std::string* error) {
  if (!server_.open(kResidentName, error)) return false;
  // Whatever ends the copy (a hang-up, SIGTERM, inside a pop-up or not), the
  // socket and the swap image go; a hang-up is the copy's normal end, as
  // the end of its shell is.
  exitStep_ = AddExitStep([this] {
    exitStep_ = 0;
    ReleaseMemory();
  });
  SetSignalExitCode(SIGHUP, 0);
  // The unload service runs in its own slot, as the entry routine's pop-up.
  unloadSlot_ = host_.kernel().defineSlot([this] { unloadResult_ = UnloadService(); });
  server_.onUnload = [this]() -> uint8_t {
    if (unloadSlot_ == 0) return 0;
    // Reset first because the kernel may refuse the slot, for example under a network login; the
    // caller then gets 0, unable, and not an earlier result.
    unloadResult_ = 0;
    host_.kernel().runSlot(unloadSlot_);
    return unloadResult_;
  };
  return true;
}

bool ResidentSession::DefinePopup() {
  if (!host_.kernel().DefinePopup(hotKey_, [this] { popupProcedure(); })) return false;
  // With no slot left this stays 0 and binding still succeeds: the hot key works, while
  // RequestPopup returns false.
  requestSlot_ = host_.kernel().defineSlot([this] {
    // The reason is set when the pop-up starts, not when it is asked for, so a hot-key pop-up
    // still reports HotKey.
    reason_ = requested_;
    popupProcedure();
    reason_ = PopupReason::HotKey;
  });
  return true;
}

bool ResidentSession::RequestPopup(PopupReason reason) {
  if (!planned() || requestSlot_ == 0) return false;
  requested_ = reason;
  return host_.requestPopup(requestSlot_);
}

void ResidentSession::showMessage(const char* text) {
  if (server_.showSwapMessages != 1) return;
  const int row = host_.rows();
  // Saves the cursor, clears the last row in black on white, writes the text from column 3 and
  // restores the cursor. The literals are split after \x1b because a hex escape would otherwise
  // take in the digit 7 or 8 that follows.
  std::string s =
      "\x1b"
      "7\x1b[" +
      std::to_string(row) + ";1H\x1b[0;30;47m\x1b[2K\x1b[" + std::to_string(row) + ";3H" + text +
      "\x1b[0m\x1b"
      "8";
  (void)!::write(host_.ttyFd(), s.data(), s.size());
}

bool ResidentSession::SwapIn(std::vector<uint8_t>& image) {
  showMessage(kSwapInMessage);
  const std::string screen = host_.repaintHosted();
  // The hosted screen goes into the swap image as the planner's image comes out; SwapOut makes the
  // opposite exchange.
  return swap_.exchange(std::vector<uint8_t>(screen.begin(), screen.end()), image);
}

bool ResidentSession::SwapOut(std::vector<uint8_t>& image) {
  showMessage(kSwapOutMessage);
  std::vector<uint8_t> screen;
  const bool ok = swap_.exchange(image, screen);
  image.clear();
  image.shrink_to_fit();
  return ok;
}

void ResidentSession::popupProcedure() {
  if (!planner_ || !resident_) return;
  if (!swap_.present()) {
    (void)!::write(host_.ttyFd(), "\a", 1);  // the image is gone: no pop-up
    return;
  }
  host_.popup([this] {
    std::vector<uint8_t> image;
    if (!SwapIn(image)) {
      // The message is kept until host_.popup has returned, and showNotice then writes it.
      notice_ = kSwapErrorMessage;
      dropPlanner();
      return;
    }
    if (!planner_->popup(image)) {
      // A planner that ended by itself is dropped without a notice, and its image is not swapped
      // out.
      dropPlanner();
      return;
    }
    if (!SwapOut(image)) {
      notice_ = kSwapErrorMessage;
      dropPlanner();
    }
  });
  showNotice();
}

void ResidentSession::showNotice() {
  if (notice_.empty()) return;
  const uint8_t shown = server_.showSwapMessages;
  // Forced on for this one message, so an error shows even when swap messages are turned off; the
  // setting is put back afterwards.
  server_.showSwapMessages = 1;
  showMessage(notice_.c_str());
  server_.showSwapMessages = shown;
  notice_.clear();
}

uint8_t ResidentSession::UnloadService() {
  if (!CanUnload() || !planner_) return 0;
  uint8_t result = 0;
  host_.popup([&] {
    std::vector<uint8_t> image;
    if (!SwapIn(image)) {
      notice_ = kSwapErrorMessage;
      dropPlanner();
      result = 1;
      return;
    }
    if (planner_->confirmUnload(image)) {
      result = UnloadResident() ? 1 : 0;
    } else if (SwapOut(image)) {
      result = 2;
    } else {
      // The image is half written: the planner goes, as after a failed
      // pop-up, and the copy is unloaded after all.
      notice_ = kSwapErrorMessage;
      dropPlanner();
      result = 1;
    }
  });
  showNotice();
  if (result == 1) ReleaseMemory();
  return result;
}

bool ResidentSession::CanUnload() const { return resident_ && host_.kernel().vectorsOurs(); }

bool ResidentSession::UnloadResident() {
  if (!CanUnload()) return false;
  dropPlanner();
  return true;
}

// Also runs inside a pop-up: the kernel then finds pop-ups disabled and stays not ready.
// GoResident calls it again after an unload, when the handlers are already marked as given back
// and are skipped.
void ResidentSession::dropPlanner() {
  ResidentKernel& k = host_.kernel();
  k.DisablePopups();
  k.RestoreKernelVectors();
  closeServer();
  host_.dropHotKey();
  swap_.release();
  resident_ = false;
}

void ResidentSession::ReleaseMemory() {
  swap_.release();
  closeServer();
}

void ResidentSession::closeServer() {
  // The descriptors are read for unwatching before close, while the server still has them.
  if (server_.fd() >= 0) host_.unwatch(server_.fd());
  if (server_.timerFd() >= 0) host_.unwatch(server_.timerFd());
  server_.close();
}

ResidentSession::GoResult ResidentSession::GoResident(std::vector<uint8_t> image,
                                                      const std::string& swapDirectory,
                                                      const std::string& shell, int* shellStatus,
                                                      std::string* why) {
  const auto [path1, path2] = SwapFilePaths(swapDirectory);
  switch (swap_.PrepareSwap(image, useMemoryFile, path1, path2)) {
    case SwapImage::Prepared::Ready: break;
    case SwapImage::Prepared::NoRoom:
      if (why) *why = swap_.error();
      return GoResult::NoSwap;
    // `why` is left unchanged here, unlike with NoRoom.
    case SwapImage::Prepared::SaveFailed: return GoResult::SwapFailed;
  }
  // Assigning a new vector gives up the old buffer, where clear() would keep its capacity while
  // the shell runs.
  image = std::vector<uint8_t>();  // it waits in the swap image only
  std::vector<std::string> env;
  if (server_.fd() >= 0) env.push_back(std::string(kTsrVariable) + "=" + server_.path());
  // The image is saved before the shell starts, so a failed start has to release it again.
  if (!host_.start(shell, env, why)) {
    swap_.release();
    return GoResult::NoShell;
  }
  if (server_.fd() >= 0) {
    server_.onConnectionOpened = [this](int fd) {
      host_.watch(fd, [this, fd] { server_.serveConnection(fd); });
    };
    server_.onConnectionClosed = [this](int fd) { host_.unwatch(fd); };
    host_.watch(server_.fd(), [this] { server_.serve(); });
    if (server_.timerFd() >= 0) host_.watch(server_.timerFd(), [this] { server_.expire(); });
  }
  // Set before pop-ups are enabled, since popupProcedure does nothing while this is false.
  resident_ = true;
  host_.kernel().EnablePopups();
  // Returns when the shell ends; pop-ups and unload requests are handled inside this call.
  const int status = host_.run();
  if (shellStatus) *shellStatus = status;
  dropPlanner();
  ReleaseMemory();
  return GoResult::Ended;
}

}  // namespace calvora::resident
