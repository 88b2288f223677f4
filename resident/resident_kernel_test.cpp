/*
 * Drives the kernel through a fake platform whose fields the tests set directly, so InDOS,
 * critical errors, logins and lost vectors can be changed between two ticks. The shared fixture
 * installs the kernel, binds Alt+Tab and enables pop-ups; tests then press keys, send ticks or
 * idle calls, and compare the pop-up count with the kernel's pending, requested and ready state.
 * Binding limits and vector handling use kernels of their own, because they need an unprepared
 * one.
 */
#include "resident/resident_kernel.h"

#include <gtest/gtest.h>

#include <set>

namespace calvora::resident {
namespace {

// Scan code 0x0F (Tab) in the low byte, shift state 0x08 (Alt) in the high byte.
constexpr uint16_t kAltTab = 0x080F;

struct FakePlatform : KernelPlatform {
  uint8_t inDosCount = 0;
  uint8_t critical = 0;
  bool login = false;
  bool imageThere = true;
  std::set<uint8_t> taken;          // vectors the kernel holds
  std::set<uint8_t> takenByOthers;  // vectors a later program took over
  int released = 0;
  uint8_t inDos() override { return inDosCount; }
  uint8_t criticalError() override { return critical; }
  bool netWareLogin() override { return login; }
  // Inserting a vector already in the set returns false, so a test can make installation fail by
  // filling `taken` beforehand.
  bool takeVector(uint8_t v) override { return taken.insert(v).second; }
  void giveVectorBack(uint8_t v) override { taken.erase(v); }
  bool vectorIsOurs(uint8_t v) override { return !takenByOthers.count(v); }
  bool SwapIn() override { return imageThere; }
  void ReleaseMemory() override { ++released; }
};

struct KernelTest : testing::Test {
  FakePlatform platform;
  ResidentKernel kernel{platform};
  int popups = 0;
  void SetUp() override {
    ASSERT_TRUE(kernel.InitResidentKernel());
    // The first binding gets slot 1, which the tests below rely on when they call requested(1).
    ASSERT_TRUE(kernel.DefinePopup(kAltTab, [this] { ++popups; }));
    kernel.EnablePopups();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) kernel.timerInterrupt();
  }
};

// No tick runs between the cases, so the first press stays pending and the second is refused as a
// request. It still returns true, since the result tells only whether the key matched. Scan 0x8F
// is 143, above the limit of 88, and fails before the table is read.
TEST_F(KernelTest, OnlyTheExactShiftStateIsTheHotKey) {
  struct Case {
    uint8_t scan, shift;
    bool hot;
  } cases[] = {
      {0x0F, 0x08, true},         // Alt+Tab
      {0x0F, 0x08 | 0xF0, true},  // the upper shift bits are not looked at
      {0x0F, 0x0C, false},        // Ctrl+Alt+Tab
      {0x0F, 0x00, false},        // Tab
      {0x0F, 0x0A, false},        // Alt+Shift+Tab
      {0x10, 0x08, false},        // Alt+Q
      {0x8F, 0x08, false},        // the release of Tab
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel.keyboardInterrupt(c.scan, c.shift), c.hot)
        << std::hex << int(c.scan) << " " << int(c.shift);
  }
}

TEST_F(KernelTest, HotKeyPopsUpAtTheNextQuietTick) {
  EXPECT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  EXPECT_EQ(kernel.popupPending(), kPendingTicks);
  EXPECT_TRUE(kernel.requested(1));
  // One tick is enough: with no busy bit and InDOS 0 the pop-up runs inside this call.
  ticks(1);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(kernel.popupPending(), 0);
  EXPECT_FALSE(kernel.requested(1));
  EXPECT_EQ(kernel.popupReady(), 1);
  EXPECT_EQ(kernel.busyFlags(), 0);
}

TEST_F(KernelTest, RequestWhileBusyIsDroppedAfter36Ticks) {
  kernel.setBusy(kBusyDisk, true);
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  // Each busy tick takes one from 36, so 35 ticks leave 1 and the request is still alive; the next
  // tick drops it.
  ticks(35);
  EXPECT_EQ(kernel.popupPending(), 1);
  EXPECT_TRUE(kernel.requested(1));
  ticks(1);
  EXPECT_EQ(kernel.popupPending(), 0);
  EXPECT_FALSE(kernel.requested(1));
  kernel.setBusy(kBusyDisk, false);
  ticks(5);
  EXPECT_EQ(popups, 0) << "the dropped request is gone";
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  ticks(1);
  EXPECT_EQ(popups, 1);
}

TEST_F(KernelTest, InDosKeepsTheRequestWithoutCountingDown) {
  platform.inDosCount = 1;  // the foreground is inside a sequence
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  // Far more than 36 ticks, to show that InDOS holds the request where a busy bit would have let
  // it run out.
  ticks(100);
  EXPECT_EQ(kernel.popupPending(), kPendingTicks);
  EXPECT_EQ(popups, 0);
  kernel.dosIdle();  // InDOS 1 is allowed while the foreground waits
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(kernel.popupReady(), 1);
}

// The same key press survives three refusals: idle at InDOS 2, idle under a critical error, and
// ticks under a critical error. The last tick therefore needs no new press.
TEST_F(KernelTest, CriticalErrorAndInDosTwoKeepIdleFromPoppingUp) {
  platform.inDosCount = 2;
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  kernel.dosIdle();
  platform.inDosCount = 0;
  platform.critical = 1;
  kernel.dosIdle();
  ticks(3);
  EXPECT_EQ(popups, 0);
  platform.critical = 0;
  ticks(1);
  EXPECT_EQ(popups, 1);
}

TEST_F(KernelTest, HotKeyIsSwallowedButIgnoredWhileNotReadyOrPending) {
  kernel.DisablePopups();
  EXPECT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  EXPECT_EQ(kernel.popupPending(), 0);
  kernel.EnablePopups();
  // A busy bit keeps the first request waiting, so that the second press meets one already
  // pending.
  kernel.setBusy(kBusyVideo, true);
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  ticks(10);
  EXPECT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  EXPECT_EQ(kernel.popupPending(), kPendingTicks - 10) << "a second press does not restart the count";
}

TEST_F(KernelTest, NoPopupUnderALoginOrWithoutTheImage) {
  platform.login = true;
  // A refused pop-up uses up its request and makes the kernel ready again, which is why the same
  // key can be pressed a second time below.
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  ticks(1);
  platform.login = false;
  platform.imageThere = false;
  ASSERT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));
  ticks(1);
  // The count rises only after a successful SwapIn, and neither attempt gets that far.
  EXPECT_EQ(kernel.popupsRun(), 0);
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(kernel.popupReady(), 1);
}

TEST_F(KernelTest, ProcedureThatDisablesPopupsLeavesThemOffAndMayEndTheProgram) {
  // A separate kernel without installed handlers: slots and runSlot do not depend on the vectors.
  ResidentKernel k(platform);
  int slot = 0;
  slot = k.defineSlot([&] {
    k.DisablePopups();
    k.terminateAfterPopup();
  });
  ASSERT_EQ(slot, 1);
  k.EnablePopups();
  k.runSlot(slot);
  // DisablePopups inside the procedure cleared the enabled flag, so runSlot leaves ready at 0
  // instead of restoring 1.
  EXPECT_EQ(k.popupReady(), 0);
  EXPECT_EQ(platform.released, 1);
}

TEST(KernelBindingTest, SlotsAndScanCodesAreLimited) {
  FakePlatform platform;
  ResidentKernel kernel(platform);
  // Scan 0 is refused, 0x59 (89) is one past the limit and 0x58 (88) is the last one allowed.
  // 0x0458 differs from the bound word only in its shift state, which does not make it a new key.
  EXPECT_FALSE(kernel.DefinePopup(0x0800, [] {}));
  EXPECT_FALSE(kernel.DefinePopup(0x0859, [] {}));
  EXPECT_TRUE(kernel.DefinePopup(0x0858, [] {}));
  EXPECT_FALSE(kernel.DefinePopup(0x0458, [] {})) << "scan code already bound";
  for (int i = 2; i <= kPopupSlots; ++i) EXPECT_EQ(kernel.defineSlot([] {}), i);
  EXPECT_EQ(kernel.defineSlot([] {}), 0);
  // Scan 1 is valid and unbound; this fails because all eight slots are in use.
  EXPECT_FALSE(kernel.DefinePopup(0x0801, [] {}));
}

TEST(KernelVectorTest, InstallRestoreAndTakenOverVectors) {
  FakePlatform platform;
  ResidentKernel kernel(platform);
  ASSERT_TRUE(kernel.InitResidentKernel());
  EXPECT_EQ(platform.taken, (std::set<uint8_t>{0x05, 0x08, 0x09, 0x13, 0x16, 0x25, 0x26, 0x28}));
  EXPECT_TRUE(kernel.vectorsOurs());
  // Assignment replaces the set, so 0x09 below is tested without 0x05.
  platform.takenByOthers = {0x05};
  EXPECT_TRUE(kernel.vectorsOurs()) << "print screen is not examined";
  platform.takenByOthers = {0x09};
  EXPECT_FALSE(kernel.vectorsOurs());
  kernel.RestoreKernelVectors();
  EXPECT_TRUE(platform.taken.empty());
  EXPECT_FALSE(kernel.installed());

  FakePlatform os2;
  ResidentKernel box(os2);
  ASSERT_TRUE(box.InitResidentKernel(20));
  EXPECT_EQ(os2.taken.size(), 11u);
  FakePlatform busy;
  // The vectors 0x05, 0x08, 0x09 and 0x13 are taken first; 0x16 then fails and stops the
  // installation.
  busy.taken = {0x16};
  ResidentKernel refused(busy);
  EXPECT_FALSE(refused.InitResidentKernel());
}

}  // namespace
}  // namespace calvora::resident

namespace calvora::resident {
namespace {

// A request of the program's own (a reminder) goes the hot key's way: it
// waits for a tick outside a busy service and the emulator's sequences,
// and runs out after the pending ticks.
TEST_F(KernelTest, AProgramsOwnRequestWaitsForASafeTickAsTheHotKeyDoes) {
  int reminders = 0;
  const int slot = kernel.defineSlot([&] { ++reminders; });
  ASSERT_NE(slot, 0);
  EXPECT_FALSE(kernel.requestSlot(0));
  // The last slot is in range but unbound; the fixture and this test use slots 1 and 2.
  EXPECT_FALSE(kernel.requestSlot(kPopupSlots));  // no procedure there
  platform.inDosCount = 1;  // inside an escape sequence
  ASSERT_TRUE(kernel.requestSlot(slot));
  EXPECT_FALSE(kernel.requestSlot(slot));  // one at a time
  // The key matches but its request is refused, as the reminder is pending, so the planner's count
  // is still 0 at the end.
  EXPECT_TRUE(kernel.keyboardInterrupt(0x0F, 0x08));  // the hot key is swallowed meanwhile
  ticks(5);
  EXPECT_EQ(reminders, 0);
  platform.inDosCount = 0;
  ticks(1);
  EXPECT_EQ(reminders, 1);
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(kernel.popupPending(), 0);
  // Busy until the ticks run out: dropped, and a new request may be made.
  kernel.setBusy(kBusyDisk, true);
  ASSERT_TRUE(kernel.requestSlot(slot));
  // Exactly enough busy ticks to bring 36 down to 0, which also frees the slot for the request
  // made below.
  ticks(kPendingTicks);
  kernel.setBusy(kBusyDisk, false);
  ticks(3);
  EXPECT_EQ(reminders, 1);
  EXPECT_TRUE(kernel.requestSlot(slot));
  ticks(1);
  EXPECT_EQ(reminders, 2);
  kernel.DisablePopups();
  EXPECT_FALSE(kernel.requestSlot(slot));
}

}  // namespace
}  // namespace calvora::resident
