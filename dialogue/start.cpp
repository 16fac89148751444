#include "dialogue/start.h"

#include "dialogue/answers.h"
#include "dialogue/interrupt.h"
#include "dialogue/main_loop.h"
#include "dialogue/one_writer.h"
#include "dialogue/screens.h"
#include "recio/failure_report.h"

namespace peltori {

void RunProgram(const std::string& directory) {
  InstallInterruptHandlers();
  Session s;  // the whole run's state; the run never returns from here
  RequireSuccess(s, OpenUnit(s.units, s.units.consoleIn, "CON", OpenStatus::Old));
  RequireSuccess(s, OpenUnit(s.units, s.units.consoleOut, "CON", OpenStatus::Old));
  RunDialogue(s, directory);
}

void RunDialogue(Session& s, const std::string& directory, FileSystem& files) {
  // The file names are set, and the bank's directories opened, before the
  // banner: the bank's lock needs them, and every later file call uses them.
  s.names = BankFileNames{};
  s.names.directory = directory;
  const BankPlace place(s.names, files);
  s.place = &place;
  BankLock lock(place);  // held to the end of the run: the kernel drops it at exit
  TakeBankLock(s, lock);
  const bool unsavable = TellUnsavableBank(place);
  Show(s, screens::Banner);
  Show(s, screens::HelpText);
  ContinuePause(s);

  if (!unsavable) HealBank(s, lock);
  LoadNotices notices;
  RequireSuccess(s, LoadDataBank(s.units.bank, place, s.bank, notices));
  if (notices.pastCapacity) Show(s, screens::PastCapacityNotice);
  if (notices.afterBlankName) Show(s, screens::AfterBlankNameNotice);
  if (notices.afterEndMark) Show(s, screens::AfterEndMarkNotice);

  if (s.bank.count == 0) {
    Show(s, screens::BankEmpty);
    MainLoop(s, LoopStart::AtMenu);
  }
  MainLoop(s, LoopStart::AtList);
}

}  // namespace peltori
