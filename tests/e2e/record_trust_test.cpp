// Whose record recovery believes: only a record its save could have made (a
// regular file of one link, of a trusted owner, every slot in its own form,
// within the sizes a save writes), and of the files it names only those
// that pass the test of their role. Anything else named like a record is
// left alone, stops no start, and pelbank check warns of it. The files are
// judged where the bank is now: a copied directory heals as the original.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commit/save_record.h"
#include "e2e/screens_and_files.h"
#include "support/fault_injector.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;
namespace fs = std::filesystem;

const char* const ExitInput = "\n\nE\n";
const std::string OldNames = NameFile({"ALPHA", "BETA"});
const std::string OldValues = ValueFile(2);
const std::string NewNames = NameFile({"BETA"});
const std::string NewValues = ValueFile(1, 2);
const std::string Id = "0123456789abcdef";
const std::string Record = "PELNAM." + Id + ".save";
const std::string NameTemporary = "PELNAM." + Id + ".tmp";
const std::string SecondName = "PELNAM." + Id + ".old";
const std::string ValueTemporary = "PELDAT." + Id + ".tmp";
const std::string Completed = Shown(" An interrupted save was completed.");
const std::string Undone = Shown(" An interrupted save was undone.");
constexpr uid_t Alice = 4242;
// The owner of a bank whose runs file modes bind (root reads any file).
constexpr uid_t Owner = 4244;

// A save's plan in `directory`, with the directory's identity as the save
// writes it: the record is one a save there could have made, but for what
// a row changes.
SavePlan Plan(const std::string& directory) {
  SavePlan plan;
  plan.id = Id;
  struct stat st {};
  ::stat(directory.c_str(), &st);
  plan.nameDirectory = plan.valueDirectory = {static_cast<std::uint64_t>(st.st_dev),
                                              static_cast<std::uint64_t>(st.st_ino)};
  plan.nameFile = "PELNAM";
  plan.nameTemporary = NameTemporary;
  plan.secondName = SecondName;
  plan.valueFile = "PELDAT";
  plan.valueTemporary = ValueTemporary;
  return plan;
}

SaveContents Contents() {
  return {ContentsOf(OldNames), ContentsOf(NewNames), ContentsOf(OldValues), ContentsOf(NewValues)};
}

std::string Text(const SavePlan& plan, std::optional<SaveContents> step2 = Contents()) {
  std::string text = SaveRecordStep1(plan);
  if (step2) text += SaveRecordStep2(text, *step2);
  return text;
}

// A save of root's that died between its renames: PELNAM new, PELDAT old,
// PELDAT's temporary new, the second name the old PELNAM.
void BetweenTheRenames(const TempDir& dir) {
  dir.write("PELNAM", NewNames);
  dir.write("PELDAT", OldValues);
  dir.write(ValueTemporary, NewValues);
  dir.write(SecondName, OldNames);
  dir.write(Record, Text(Plan(dir.path())));
}

void OldBank(const TempDir& dir) {
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);
}

bool There(const TempDir& dir, const std::string& name) {
  struct stat st {};
  return ::lstat(dir.pathOf(name).c_str(), &st) == 0;
}

void Own(const TempDir& dir, const std::string& name, uid_t user) {
  ASSERT_EQ(::lchown(dir.pathOf(name).c_str(), user, user), 0) << name;
}

// Files named like a record that are none, or records that say what no
// save of this bank says: a start goes on as if they were not there, and
// check warns of each.
TEST(RecordTrust, WhatNoSaveOfThisBankMadeIsLeftAloneAndWarnedOf) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a record another owner";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> plant;
    std::string name;     // the file named like a record
    bool asUser = false;  // run as the bank's owner, not root: root reads any file
  };
  auto record = [](std::function<void(SavePlan&)> edit, std::string name = Record) {
    return [edit, name](const TempDir& dir) {
      SavePlan plan = Plan(dir.path());
      edit(plan);
      dir.write(name, Text(plan, std::nullopt));
    };
  };
  auto keep = [](SavePlan&) {};
  const Case cases[] = {
      {"another user's record",
       [](const TempDir& dir) {
         dir.write(Record, Text(Plan(dir.path()), std::nullopt));
         Own(dir, Record, Alice);
       },
       Record},
      {"a FIFO", [](const TempDir& dir) { ::mkfifo(dir.pathOf(Record).c_str(), 0644); }, Record},
      {"a directory", [](const TempDir& dir) { ::mkdir(dir.pathOf(Record).c_str(), 0755); },
       Record},
      {"a symbolic link to a record",
       [](const TempDir& dir) {
         dir.write("elsewhere", Text(Plan(dir.path()), std::nullopt));
         ::symlink("elsewhere", dir.pathOf(Record).c_str());
       },
       Record},
      {"a socket",
       [](const TempDir& dir) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::string path = dir.pathOf(Record);
         if (path.size() < sizeof address.sun_path) {
           path.copy(address.sun_path, path.size());
           ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
         }
         ::close(fd);
       },
       Record},
      {"a record of two links",
       [](const TempDir& dir) {
         dir.write(Record, Text(Plan(dir.path()), std::nullopt));
         ::link(dir.pathOf(Record).c_str(), dir.pathOf("copy").c_str());
       },
       Record},
      {"an unreadable record of the bank's owner",
       [](const TempDir& dir) {
         dir.write(Record, Text(Plan(dir.path()), std::nullopt));
         ::chmod(dir.pathOf(Record).c_str(), 0);
       },
       Record, true},
      {"a name temporary of another file",
       record([](SavePlan& p) { p.nameTemporary = "notes.txt"; }), Record},
      {"PELNAM itself as a name temporary", record([](SavePlan& p) { p.nameTemporary = "PELNAM"; }),
       Record},
      {"a second name in another directory",
       record([](SavePlan& p) { p.secondName = "../PELNAM." + Id + ".old"; }), Record},
      {"the lock file as a name temporary",
       record([](SavePlan& p) { p.nameTemporary = "PELNAM.lock"; }), Record},
      {"a value temporary of PELNAM's form",
       record([](SavePlan& p) { p.valueTemporary = "PELNAM." + Id + ".tmp2"; }), Record},
      {"a second name of another id",
       record([](SavePlan& p) { p.secondName = "PELNAM.fedcba9876543210.old"; }), Record},
      {"an id other than the name's", record([](SavePlan& p) { p.id = "fedcba9876543210"; }),
       Record},
      {"an id of uppercase digits", record(keep, "PELNAM.0123456789ABCDEF.save"),
       "PELNAM.0123456789ABCDEF.save"},
      {"an id too short", record(keep, "PELNAM.x.save"), "PELNAM.x.save"},
      {"another real PELNAM", record([](SavePlan& p) { p.nameFile = "names"; }), Record},
      {"a record claiming a new PELDAT of 6 GB",
       [](const TempDir& dir) {
         SaveContents contents = Contents();
         contents.newValueFile = FileContents{6000000000ULL, 1};
         dir.write(Record, Text(Plan(dir.path()), contents));
       },
       Record},
      {"a record claiming a new PELNAM of 5,026 bytes",
       [](const TempDir& dir) {
         SaveContents contents = Contents();
         contents.newNameFile = FileContents{5026, 1};
         dir.write(Record, Text(Plan(dir.path()), contents));
       },
       Record},
  };
  TempDir scratch;
  std::string why;
  const std::string peltori = ProgramFor(Owner, PeltoriBinary(), scratch, why);
  const std::string pelbank = ProgramFor(Owner, PelbankBinary(), scratch, why);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asUser && (peltori.empty() || pelbank.empty() || CommandAsUser(Owner, "", {}).empty())) {
      std::printf("[ skipped  ] %s: %s\n", c.what, why.empty() ? "no setpriv here" : why.c_str());
      continue;
    }
    TempDir dir;
    auto run = [&](const std::string& root, const std::string& user,
                   const std::vector<std::string>& arguments, std::string_view input = {}) {
      std::vector<std::string> command = {root};
      command.insert(command.end(), arguments.begin(), arguments.end());
      return RunProgram(c.asUser ? CommandAsUser(Owner, user, arguments) : command, dir.path(),
                        input);
    };
    OldBank(dir);
    // Files a believed record would have made healing remove.
    dir.write(NameTemporary, "bob's notes\n");
    dir.write("notes.txt", "bob's notes\n");
    c.plant(dir);
    ASSERT_TRUE(There(dir, c.name));
    if (c.asUser) {
      ::chmod(dir.path().c_str(), 0755);
      for (const std::string& name : dir.names()) Own(dir, name, Owner);
      Own(dir, ".", Owner);
    }
    auto pelbankRun = [&](const std::vector<std::string>& arguments, std::string_view input = {}) {
      return run(PelbankBinary(), pelbank, arguments, input);
    };

    RunResult check = pelbankRun({"check"});
    EXPECT_NE(check.out.find(c.name + ":1:1: warning: " + c.name +
                             " is no file of a save; it was left alone\n"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("interrupted"), std::string::npos) << check.out;
    EXPECT_EQ(check.exitStatus, 1);

    RunResult export_ = pelbankRun({"export"});
    EXPECT_EQ(export_.exitStatus, 0) << export_.err;
    EXPECT_NE(export_.out.find("ALPHA"), std::string::npos) << export_.out;
    RunResult diff = pelbankRun({"diff", ".", "."});
    EXPECT_EQ(diff.exitStatus, 0) << diff.err;
    EXPECT_EQ(diff.out + diff.err, "");
    RunResult dryRun = pelbankRun({"import", "--dry-run", "-"}, "NAME,COMMENT\nGAMMA,x\n");
    EXPECT_EQ(dryRun.exitStatus, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out,
              "add material 3 \"GAMMA\"\n  COMMENT \"x\"\n"
              "dry run: PELNAM and PELDAT are not written\n");

    RunResult start = run(PeltoriBinary(), peltori, {}, ExitInput);
    EXPECT_EQ(start.exitStatus, 0) << start.err;
    EXPECT_EQ(start.err, "");
    EXPECT_EQ(start.out.find("An interrupted save"), std::string::npos);
    EXPECT_EQ(dir.read("PELNAM"), OldNames);
    EXPECT_EQ(dir.read(NameTemporary), "bob's notes\n");
    EXPECT_EQ(dir.read("notes.txt"), "bob's notes\n");
    EXPECT_TRUE(There(dir, "PELNAM.lock")) << "the run's own lock file was removed";
    EXPECT_TRUE(There(dir, c.name)) << "removed";

    RunResult import = pelbankRun({"import", "-"}, "NAME,COMMENT\nGAMMA,x\n");
    EXPECT_EQ(import.exitStatus, 0) << import.err;
    EXPECT_EQ(import.err, "");
    EXPECT_EQ(dir.read("PELNAM").find("ALPHA"), 0u);
    EXPECT_NE(dir.read("PELNAM").find("GAMMA"), std::string::npos);
    EXPECT_EQ(dir.read(NameTemporary), "bob's notes\n");
    EXPECT_EQ(dir.read("notes.txt"), "bob's notes\n");
    EXPECT_TRUE(There(dir, c.name)) << "removed by the import";
  }
}

// In a directory every user may write (sticky, or a group's), a record of
// another user is none for the bank's owner: the file it names stays, and
// every start, import and check goes on.
TEST(RecordTrust, AnotherUsersRecordIsNoRecordInASharedDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as other users";
  constexpr uid_t Bob = 4243;
  TempDir scratch;
  std::string why;
  const std::string peltori = ProgramFor(Bob, PeltoriBinary(), scratch, why);
  const std::string pelbank = ProgramFor(Bob, PelbankBinary(), scratch, why);
  if (peltori.empty() || pelbank.empty()) GTEST_SKIP() << why;
  if (CommandAsUser(Bob, peltori, {}).empty()) GTEST_SKIP() << "no setpriv here";
  for (mode_t mode : {01777, 02775}) {
    SCOPED_TRACE(mode == 01777 ? "a sticky directory" : "a group directory");
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    fs::path bank = fs::path(dir.path()) / "shared";
    fs::create_directory(bank);
    ::chmod(bank.c_str(), mode);
    ::chown(bank.c_str(), 0, Bob);  // a group of bob's
    auto write = [&](const std::string& name, const std::string& bytes, uid_t owner) {
      std::string path = (bank / name).string();
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      ::chown(path.c_str(), owner, owner);
    };
    write("PELNAM", OldNames, Bob);
    write("PELDAT", OldValues, Bob);
    write(NameTemporary, "bob's notes\n", Bob);
    write(Record, Text(Plan(bank.string()), std::nullopt),
          Alice);  // step 1: undoing removes what it names

    RunResult check = RunProgram(CommandAsUser(Bob, pelbank, {"check"}), bank.string());
    EXPECT_EQ(check.exitStatus, 1) << check.out;
    EXPECT_NE(check.out.find(Record + " is no file of a save"), std::string::npos) << check.out;
    RunResult start = RunProgram(CommandAsUser(Bob, peltori, {}), bank.string(), ExitInput);
    EXPECT_EQ(start.exitStatus, 0) << start.err;
    EXPECT_EQ(start.out.find("An interrupted save"), std::string::npos);
    EXPECT_TRUE(fs::exists(bank / NameTemporary)) << "bob's file was removed";
    EXPECT_TRUE(fs::exists(bank / Record));
    RunResult again = RunProgram(CommandAsUser(Bob, peltori, {}), bank.string(), ExitInput);
    EXPECT_EQ(again.exitStatus, 0) << again.err;
  }
}

// A save killed between its renames by another trusted user of the bank:
// a colleague's in a group directory (setgid, both users in its group), or
// root's on a user's bank. The record is made with PELNAM's read
// permissions whatever the saver's umask, and the owner's next start
// completes the save.
TEST(RecordTrust, ASaveKilledBetweenItsRenamesIsCompletedByTheBanksOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the programs as other users";
  constexpr uid_t Bob = 4243;
  constexpr gid_t Team = 4250;
  struct Case {
    const char* what;
    uid_t saver;  // 0: root
    mode_t directoryMode;
    gid_t group;  // of the directory and the bank files, and the users'
  };
  const Case cases[] = {
      {"a colleague's save in a group directory", Alice, 02775, Team},
      {"root's save on a user's bank", 0, 0755, Bob},
  };
  TempDir scratch;
  std::string why;
  std::string programs[2][2];  // [saver, owner][peltori, pelbank]
  for (int i = 0; i < 2; ++i) {
    uid_t user = i == 0 ? Alice : Bob;
    programs[i][0] = ProgramFor(user, PeltoriBinary(), scratch, why);
    programs[i][1] = ProgramFor(user, PelbankBinary(), scratch, why);
    if (programs[i][0].empty() || programs[i][1].empty()) GTEST_SKIP() << why;
  }
  if (CommandAsMember(Bob, Team, programs[1][0], {}).empty()) GTEST_SKIP() << "no setpriv here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path bank = fs::path(dir.path()) / "bank";
    fs::create_directory(bank);
    ASSERT_EQ(::chown(bank.c_str(), c.saver == 0 ? Bob : 0, c.group), 0);
    ASSERT_EQ(::chmod(bank.c_str(), c.directoryMode), 0);
    for (const auto& [name, bytes] : {std::pair{"PELNAM", OldNames}, {"PELDAT", OldValues}}) {
      const std::string path = (bank / name).string();
      FILE* f = std::fopen(path.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      ASSERT_EQ(::chown(path.c_str(), Bob, c.group), 0);
      ASSERT_EQ(::chmod(path.c_str(), c.group == Team ? 0664 : 0644), 0);
    }
    // The saver imports a material under umask 077 and is killed before
    // PELDAT's rename.
    const std::vector<std::string> importing = {"import", "-"};
    std::vector<std::string> save = {"/bin/sh", "-c", "umask 077; exec \"$0\" \"$@\""};
    std::vector<std::string> saver =
        c.saver == 0 ? std::vector<std::string>{PelbankBinary(), "import", "-"}
                     : CommandAsMember(c.saver, c.group, programs[0][1], importing);
    save.insert(save.end(), saver.begin(), saver.end());
    RunResult killed =
        RunProgram(save, bank.string(), "NAME,COMMENT\nGAMMA,x\n",
                   WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_KILL=1"}));
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    std::string record;
    for (const auto& entry : fs::directory_iterator(bank))
      if (entry.path().extension() == ".save") record = entry.path().string();
    ASSERT_FALSE(record.empty()) << "no record left";
    struct stat st {};
    ASSERT_EQ(::stat(record.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "the read permissions of PELNAM";
    EXPECT_EQ(st.st_uid, c.saver);

    RunResult check =
        RunProgram(CommandAsMember(Bob, c.group, programs[1][1], {"check"}), bank.string());
    EXPECT_EQ(check.out.find("no file of a save"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("by this user completes it"), std::string::npos) << check.out;
    RunResult start =
        RunProgram(CommandAsMember(Bob, c.group, programs[1][0], {}), bank.string(), ExitInput);
    EXPECT_EQ(start.exitStatus, 0) << start.err;
    EXPECT_EQ(start.err, "");
    EXPECT_NE(start.out.find(Completed), std::string::npos) << start.out;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bank))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"PELDAT", "PELNAM", "PELNAM.lock"}));
    RunResult exported =
        RunProgram(CommandAsMember(Bob, c.group, programs[1][1], {"export"}), bank.string());
    EXPECT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_NE(exported.out.find("GAMMA"), std::string::npos) << exported.out;
    EXPECT_NE(exported.out.find("ALPHA"), std::string::npos) << exported.out;
  }
}

// Where completing needs PELDAT's temporary and it is not the save's own,
// nothing is changed and every start says which file it is; files to be
// removed that are not the save's own are left alone.
TEST(RecordTrust, FilesARecordNamesMustPassTheTestOfTheirRole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file another owner";
  const std::string refused = "peltori: an interrupted save in . cannot be put right: ./" +
                              ValueTemporary +
                              " is not the save's own file; nothing was changed (remove ./" +
                              Record + " to keep the bank as it is)\n";
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
  };
  const Case cases[] = {
      {"owned by another user", [](const TempDir& dir) { Own(dir, ValueTemporary, Alice); }},
      {"a symbolic link",
       [](const TempDir& dir) {
         ::rename(dir.pathOf(ValueTemporary).c_str(), dir.pathOf("values").c_str());
         ::symlink("values", dir.pathOf(ValueTemporary).c_str());
       }},
      {"two links",
       [](const TempDir& dir) {
         ::link(dir.pathOf(ValueTemporary).c_str(), dir.pathOf("values").c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    BetweenTheRenames(dir);
    c.change(dir);
    const std::vector<std::string> before = dir.names();
    RunResult start = RunProgram({PeltoriBinary()}, dir.path(), ExitInput);
    EXPECT_EQ(start.exitStatus, 4);
    EXPECT_EQ(start.err, refused);
    EXPECT_EQ(dir.read("PELDAT"), OldValues);
    EXPECT_EQ(dir.names(), before);
    RunResult check = RunPelbank({"check"}, dir.path());
    EXPECT_NE(check.out.find("an interrupted save cannot be put right: ./" + ValueTemporary +
                             " is not the save's own file"),
              std::string::npos)
        << check.out;
    RunResult import = RunPelbank({"import", "-"}, dir.path(), "NAME,COMMENT\n");
    EXPECT_EQ(import.exitStatus, 2) << import.err;
    EXPECT_NE(import.err.find(ValueTemporary + " is not the save's own file; nothing is imported"),
              std::string::npos)
        << import.err;
  }

  // Undone, with a name temporary and a second name that hold other bytes
  // than the record says: they stay.
  TempDir dir;
  OldBank(dir);
  dir.write(NameTemporary, "bob's notes\n");
  dir.write(SecondName, "another backup\n");
  dir.write(ValueTemporary, NewValues);
  dir.write(Record, Text(Plan(dir.path())));
  RunResult start = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(start.exitStatus, 0) << start.err;
  EXPECT_NE(start.out.find(Undone), std::string::npos);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM", SecondName, NameTemporary}));
}

// A save that died between its renames, its directory then copied (cp -a,
// a restore): the copy heals like the original, and check tells the save's
// files as the save's.
TEST(RecordTrust, ACopiedDirectoryHealsLikeTheOriginal) {
  TempDir original, copy;
  BetweenTheRenames(original);
  original.write(Record, Text(Plan(original.path())));
  for (const std::string& name : original.names())
    fs::copy_file(original.pathOf(name), copy.pathOf(name));

  RunResult check = RunPelbank({"check"}, copy.path());
  EXPECT_EQ(check.out.find("no file of a save"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("by this user completes it"), std::string::npos) << check.out;
  RunResult exported = RunPelbank({"export"}, copy.path());
  EXPECT_EQ(exported.exitStatus, 0);
  EXPECT_EQ(exported.out.find("ALPHA"), std::string::npos) << "the old names";
  RunResult start = RunPeltori(copy.path(), ExitInput);
  EXPECT_EQ(start.exitStatus, 0) << start.err;
  EXPECT_NE(start.out.find(Completed), std::string::npos);
  EXPECT_EQ(copy.read("PELNAM"), NewNames);
  EXPECT_EQ(copy.read("PELDAT"), NewValues);
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

// Both bank files changed since the record (a later save beside a record
// that was no record for its user): the record and the save's own files go,
// without a notice; the bank stays as it is.
TEST(RecordTrust, ARecordOvertakenByLaterChangesOfBothFilesIsRemoved) {
  TempDir dir;
  const std::string laterNames = NameFile({"GAMMA"}), laterValues = ValueFile(1, 3);
  dir.write("PELNAM", laterNames);
  dir.write("PELDAT", laterValues);
  dir.write(NameTemporary, NewNames);
  dir.write(ValueTemporary, "not the new values\n");
  dir.write(Record, Text(Plan(dir.path())));
  RunResult check = RunPelbank({"check"}, dir.path());
  EXPECT_NE(check.out.find("PELNAM:1:1: warning: a save's record was overtaken by later changes "
                           "of both files"),
            std::string::npos)
      << check.out;
  RunResult start = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(start.exitStatus, 0) << start.err;
  EXPECT_EQ(start.err, "");
  EXPECT_EQ(start.out.find("An interrupted save"), std::string::npos);
  EXPECT_EQ(dir.read("PELNAM"), laterNames);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", ValueTemporary, "PELNAM"}));
}

// A record naming a sparse file of 6 GB as PELDAT's temporary, and one
// claiming 6 GB: check and a start stay below 16 MiB (told, not bounded,
// in a sanitizer build).
TEST(RecordTrust, ARecordOfHugeFilesKeepsMemoryBounded) {
  struct Case {
    const char* what;
    bool claims;
  };
  for (const Case& c : {Case{"names 6 GB", false}, Case{"claims 6 GB", true}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    BetweenTheRenames(dir);
    const std::uint64_t huge = 6000000000ULL;
    ASSERT_EQ(::truncate(dir.pathOf(ValueTemporary).c_str(), static_cast<off_t>(huge)), 0);
    SaveContents contents = Contents();
    if (c.claims) contents.newValueFile = FileContents{huge, 0};
    dir.write(Record, Text(Plan(dir.path()), contents));
    // Run with no input: the start ends at its first pause.
    long check =
        RunStreaming({PelbankBinary(), "check"}, dir.path(), "", "", 0, "").peakResidentKiB;
    long start = RunStreaming({PeltoriBinary()}, dir.path(), "", "", 0, "").peakResidentKiB;
    if (!SanitizerBuild) {
      EXPECT_LT(check, 16 * 1024) << "check";
      EXPECT_LT(start, 16 * 1024) << "start";
    }
    std::printf(
        "[ figures  ] a record that %s: peak resident size of check %ld KiB, of a "
        "start %ld KiB\n",
        c.what, check, start);
  }
}

}  // namespace
}  // namespace peltori::testing
