#include "records/table_frame.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "records/appt_record.h"
#include "records/data_set.h"
#include "records/key_audit.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"

namespace calvora {
namespace {

using TableFrameTest = TableFixture;

// SIGTERM arriving inside a frame: the record and all its keys are stored,
// the table is closed, and only then does the process end by the signal.
TEST_F(TableFrameTest, ExitSignalWaitsForTheEndOfTheFrame) {
  {
    TableFrame create(TableId::Appts);
    ASSERT_TRUE(create.ok());
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstallExitSignals();
    {
      TableFrame f(TableId::Appts);
      if (!f.ok()) _exit(2);
      raise(SIGTERM);
      ApptRecord r = ApptRecord::Blank("CMPstamp0001");
      r.SetDate(143175);
      uint32_t no = 0;
      if (!InsertWithKeys(f.handle(), TableId::Appts, r.bytes(), no).ok()) _exit(3);
    }
    _exit(0);  // not reached: the frame's end acts on the signal
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);

  TableFrame f(TableId::Appts);
  ASSERT_TRUE(f.ok());
  uint32_t live = 0;
  EXPECT_TRUE(AuditKeys(f.handle(), TableId::Appts, live).empty());
  EXPECT_EQ(live, 1u);
}

}  // namespace
}  // namespace calvora
