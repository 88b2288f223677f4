// A user action (a record and all its keys, in one table frame) cut by a
// crash at any of its writes, whole or torn: the next OpenTable leaves every
// table sound, its keys matching its records, and each record as it was
// before the action or as the action left it; nothing else changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "records/appt_record.h"
#include "records/data_set.h"
#include "records/key_audit.h"
#include "records/record_writer.h"
#include "records/table_fixture.h"
#include "records/table_frame.h"
#include "records/todo_record.h"
#include "store/crash_testing.h"
#include "store/table_check.h"

namespace calvora {
namespace {

constexpr DayNumber kDay = 143175;

// Records of the tables by table and key 1, bytes after the store's link.
using Contents = std::map<std::string, std::vector<uint8_t>>;
// Every file of the directory by name.
using Files = std::map<std::string, std::vector<uint8_t>>;

ApptRecord Appt(int n) {
  ApptRecord r = ApptRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(n));
  r.SetDate(kDay + n % 4);
  r.SetStartTime(n * 600 % 86400);
  r.SetProject("P" + std::to_string(n % 7));
  r.SetTopic("topic " + std::to_string(n));
  return r;
}

TodoRecord Todo(int n, bool done) {
  TodoRecord r = TodoRecord::Blank("CMP" + DateSortKey(kDay) + TimeSortKey(5000 + n));
  r.SetDate(kDay);
  r.SetDueDate(kDay + n % 5);
  r.SetDone(done);
  r.SetItem("thing " + std::to_string(n));
  return r;
}

template <class R>
std::vector<uint8_t> Bytes(const R& r) {
  return {r.bytes().begin(), r.bytes().end()};
}

class UserActionCrashTest : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    Fill(TableId::Appts, 60, [](int n) { return Bytes(Appt(n)); });
    Fill(TableId::Todo, 40, [](int n) { return Bytes(Todo(n, false)); });
    Fill(TableId::Done, 40, [](int n) { return Bytes(Todo(100 + n, true)); });
  }

  void Fill(TableId id, int count, const std::function<std::vector<uint8_t>(int)>& make) {
    TableFrame f(id);
    ASSERT_TRUE(f.ok());
    for (int n = 1; n <= count; ++n) {
      uint32_t no = 0;
      ASSERT_TRUE(InsertWithKeys(f.handle(), id, make(n), no).ok());
    }
  }

  static Files Snapshot() {
    Files files;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      std::ifstream in(e.path(), std::ios::binary);
      files[e.path().filename().string()] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }
  static void Restore(const Files& files) {
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    for (const auto& [name, bytes] : files) {
      std::ofstream out(name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }

  // Opens each table as the planner does (rebuilding a marked one), checks
  // its structure and its keys, and reads its records.
  static Contents Read(const std::vector<TableId>& ids, const std::string& where) {
    Contents all;
    for (TableId id : ids) {
      TableFrame f(id);
      EXPECT_TRUE(f.ok()) << where << " " << f.status().code();
      if (!f.ok()) continue;
      for (const auto& fault : CheckTable(f.handle())) ADD_FAILURE() << where << ": " << fault;
      uint32_t live = 0;
      for (const auto& fault : AuditKeys(f.handle(), id, live)) {
        ADD_FAILURE() << where << ": " << fault;
      }
      const size_t had = all.size();
      StoreResetCursor(f.handle(), 1);
      uint32_t no = 0;
      std::string text;
      std::vector<uint8_t> rec(TableDefOf(id).record_length);
      while (StoreStepCursor(f.handle(), 1, no, text).ok()) {
        EXPECT_TRUE(StoreReadRecord(f.handle(), no, rec).ok());
        all[std::string(TableDefOf(id).name) + "/" + text].assign(rec.begin() + 4, rec.end());
      }
      EXPECT_EQ(all.size() - had, live) << where;
    }
    return all;
  }

  // Runs `action` once to learn its writes and its outcome, then crashes it
  // at each write in turn (whole, then torn after 3 bytes) in a child; the
  // tables must then read as before, as after, or as one of `also`.
  void CrashAtEveryWrite(const std::vector<TableId>& ids, const std::function<void()>& action,
                         const std::vector<Contents>& also = {}) {
    const Files snap = Snapshot();
    const Contents before = Read(ids, "before");
    const int writes = testing::CountWrites(action);
    const Contents after = Read(ids, "after");
    ASSERT_NE(before, after);
    ASSERT_GT(writes, 0);
    testing::CutRun run;
    run.writes = writes;
    run.restore = [&] { Restore(snap); };
    run.change = action;
    run.check = [&](const testing::CutPoint& at) {
      const Contents now = Read(ids, at.where);
      bool expected = now == before || now == after;
      for (const Contents& c : also) expected = expected || now == c;
      EXPECT_TRUE(expected) << at.where << ": " << now.size() << " records, before " << before.size()
                            << ", after " << after.size();
    };
    testing::CutAtEveryWrite(run);
    Restore(snap);
  }
};

TEST_F(UserActionCrashTest, CreateChangeAndRemoveAnAppointment) {
  const ApptRecord fresh = Appt(90);
  ApptRecord moved = Appt(7);  // key fields changed: date, start, project
  moved.SetDate(kDay + 40);
  moved.SetStartTime(3600);
  moved.SetProject("ELSEWHERE");
  ApptRecord retitled = Appt(8);  // no key field changed
  retitled.SetTopic("another topic");
  retitled.SetLocation("room 4");
  const std::vector<TableId> appts{TableId::Appts};
  struct Case {
    const char* name;
    std::function<StoreStatus(TableHandle)> run;
  } cases[] = {
      {"create",
       [&](TableHandle h) {
         uint32_t n = 0;
         return InsertWithKeys(h, TableId::Appts, fresh.bytes(), n);
       }},
      {"change keys",
       [&](TableHandle h) { return RewriteWithKeys(h, TableId::Appts, Appt(7).bytes(), moved.bytes()); }},
      {"change no key",
       [&](TableHandle h) { return RewriteWithKeys(h, TableId::Appts, Appt(8).bytes(), retitled.bytes()); }},
      {"remove", [&](TableHandle h) { return RemoveWithKeys(h, TableId::Appts, Appt(9).bytes()); }},
      // The frame itself brackets changes made with the store's own calls.
      {"create by store calls",
       [&](TableHandle h) {
         uint32_t n = 0;
         StoreStatus s = StoreInsertRecord(h, n, fresh.bytes());
         for (int k = 1; s.ok() && k <= 3; ++k) {
           s = StoreInsertKey(h, k, n, BuildTableKey(TableId::Appts, fresh.bytes(), k));
         }
         return s;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashAtEveryWrite(appts, [&] {
      TableFrame f(TableId::Appts);
      ASSERT_TRUE(f.ok());
      EXPECT_TRUE(c.run(f.handle()).ok());
    });
  }
}

TEST_F(UserActionCrashTest, MoveAThingToDoBetweenTodoAndDone) {
  const std::vector<TableId> both{TableId::Todo, TableId::Done};
  struct Case {
    const char* name;
    TableId from, to;
    TodoRecord old_record;
  } cases[] = {
      {"done", TableId::Todo, TableId::Done, Todo(3, false)},
      {"not done", TableId::Done, TableId::Todo, Todo(104, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TodoRecord new_record = c.old_record;
    new_record.SetDone(!c.old_record.Done());
    // Cut between the two tables the thing is in both, never in neither.
    Contents in_both = Read(both, "setup");
    const std::string stamp = c.old_record.Stamp();
    in_both[std::string(TableDefOf(c.to).name) + "/" + stamp].assign(new_record.bytes().begin() + 4,
                                                                     new_record.bytes().end());
    CrashAtEveryWrite(both,
                      [&] {
                        TableFrame from(c.from);
                        TableFrame to(c.to);
                        ASSERT_TRUE(from.ok() && to.ok());
                        uint32_t n = 0;
                        EXPECT_TRUE(MoveWithKeys(from.handle(), c.from, to.handle(), c.to,
                                                 c.old_record.bytes(), new_record.bytes(), n)
                                        .ok());
                      },
                      {in_both});
  }
}

}  // namespace
}  // namespace calvora
