#include "platform/exit_chain.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace calvora {
namespace {

TEST(ExitChain, RunsEachStepOnceNewestFirst) {
  std::vector<int> log;
  AddExitStep([&] { log.push_back(1); });
  const ExitStepId removed = AddExitStep([&] { log.push_back(2); });
  AddExitStep([&] {
    log.push_back(3);
    RunExitChain();  // from inside the chain: nothing
  });
  AddExitStep([&] {
    log.push_back(4);
    throw std::runtime_error("step failed");
  });
  AddExitStep([&] {
    log.push_back(5);
    AddExitStep([&] { log.push_back(6); });
  });
  EXPECT_TRUE(RemoveExitStep(removed));
  EXPECT_FALSE(RemoveExitStep(removed));
  RunExitChain();
  EXPECT_EQ(log, (std::vector<int>{5, 6, 4, 3, 1}));
  RunExitChain();
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(PendingExitSignal(), 0);
  ExitIfSignalled();  // nothing pending: returns
}

// A forked child whose bytes written to out() the parent collects.
class Child {
 public:
  template <typename F>
  explicit Child(F body) {
    EXPECT_EQ(pipe(out_), 0);
    EXPECT_EQ(pipe(in_), 0);
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      ::close(out_[0]);
      ::close(in_[1]);
      g_out = out_[1];
      g_in = in_[0];
      body();
      _exit(99);
    }
    ::close(out_[1]);  // in_[0] stays open: a send to a dead child is no SIGPIPE
  }
  ~Child() {
    for (int fd : {out_[0], in_[0], in_[1]}) ::close(fd);
  }
  // Reads until `count` bytes came or the child closed its end.
  std::string read(size_t count) {
    std::string got;
    char c;
    while (got.size() < count && ::read(out_[0], &c, 1) == 1) got += c;
    return got;
  }
  void send(char c) { EXPECT_EQ(::write(in_[1], &c, 1), 1); }
  int wait() {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    return status;
  }
  pid_t pid() const { return pid_; }

  static void put(char c) {
    if (::write(g_out, &c, 1) != 1) _exit(97);
  }
  static void get() {
    char c;
    if (::read(g_in, &c, 1) != 1) _exit(96);
  }
  static void putAtOnce() noexcept {
    const char c = 'X';
    ssize_t n = ::write(g_out, &c, 1);
    (void)n;
  }

 private:
  static inline int g_out = -1, g_in = -1;
  pid_t pid_ = -1;
  int out_[2] = {-1, -1}, in_[2] = {-1, -1};
};

TEST(ExitChain, ExitRunsTheChain) {
  Child child([] {
    AddExitStep([] { Child::put('a'); });
    AddExitStep([] { Child::put('b'); });
    std::exit(3);
  });
  EXPECT_EQ(child.read(3), "ba");
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

// The handler only records the signal and wakes the pipe; the chain runs at
// the safe point and the process then dies of the signal.
TEST(ExitChain, SignalActsAtTheSafePoint) {
  Child child([] {
    InstallExitSignals();
    AddExitStep([] { Child::put('c'); });
    raise(SIGTERM);
    Child::put(PendingExitSignal() == SIGTERM ? 'r' : '?');
    pollfd p{ExitSignalFd(), POLLIN, 0};
    Child::put(::poll(&p, 1, 0) == 1 ? 'p' : '?');
    OnExitSignalFd();
    Child::put('!');
  });
  EXPECT_EQ(child.read(4), "rpc");
  const int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// A signal given an exit code still runs the chain, then exits with that
// code; the others still end by their signal.
TEST(ExitChain, SignalWithAnExitCodeExitsWithIt) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    Child child([sig] {
      InstallExitSignals();
      SetSignalExitCode(SIGHUP, 0);
      AddExitStep([] { Child::put('c'); });
      raise(sig);
      ExitIfSignalled();
      Child::put('!');
    });
    EXPECT_EQ(child.read(2), "c");
    const int status = child.wait();
    if (sig == SIGHUP) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
  }
}

// While the chain runs (step 'S' waits), a repeat of the signal sent by
// another process ends the child at once (at-once action 'X', no more steps);
// a repeat the child raised itself, and a repeated hang-up, do not.
TEST(ExitChain, RepeatedSignalWhileTheChainRuns) {
  struct Case {
    int sig;
    bool parent_repeats;
    const char* expected;
  };
  for (const Case& c : {Case{SIGINT, true, "SX"}, Case{SIGTERM, true, "SX"}, Case{SIGINT, false, "SEL"},
                        Case{SIGHUP, true, "SEL"}}) {
    Child child([&c] {
      InstallExitSignals();
      AddExitAtOnceAction(&Child::putAtOnce);
      AddExitStep([] { Child::put('L'); });
      AddExitStep([&c] {
        Child::put('S');
        if (c.parent_repeats) {
          Child::get();  // sent after the repeat: the repeat is delivered first
        } else {
          raise(c.sig);
        }
        Child::put('E');
      });
      Child::put('R');
      for (int i = 0; i < 5000; ++i) {
        ExitIfSignalled();
        usleep(1000);
      }
    });
    ASSERT_EQ(child.read(1), "R");
    ASSERT_EQ(kill(child.pid(), c.sig), 0);
    std::string got = child.read(1);
    if (c.parent_repeats) {
      ASSERT_EQ(kill(child.pid(), c.sig), 0);
      child.send('g');
    }
    got += child.read(8);
    EXPECT_EQ(got, c.expected) << c.sig;
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << c.sig << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
  }
}

// A forked child's handler writes to the pipe it shares with us: the byte is
// taken away without ending us, so a poller does not spin on it.
TEST(ExitChain, ByteFromAForkedChildIsDrained) {
  Child child([] {
    InstallExitSignals();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      raise(SIGTERM);  // recorded in the grandchild only
      _exit(0);
    }
    waitpid(grandchild, nullptr, 0);
    pollfd p{ExitSignalFd(), POLLIN, 0};
    Child::put(::poll(&p, 1, 0) == 1 ? 'w' : '?');
    OnExitSignalFd();
    Child::put(::poll(&p, 1, 0) == 0 ? 'd' : '?');
    _exit(4);
  });
  EXPECT_EQ(child.read(3), "wd");
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

// A signal ignored when the handlers go in (nohup, a background job) stays
// ignored.
TEST(ExitChain, IgnoredSignalStaysIgnored) {
  Child child([] {
    signal(SIGHUP, SIG_IGN);
    InstallExitSignals();
    raise(SIGHUP);
    Child::put(PendingExitSignal() == 0 ? 'i' : '?');
    ExitIfSignalled();
    _exit(4);
  });
  EXPECT_EQ(child.read(2), "i");
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

}  // namespace
}  // namespace calvora
