// An operator coming from another logbook tries the program as they know
// logging: words typed into the call field, the radio's mode, the own
// locator, windows closed and the program started again, a smaller screen.

#include "Utils/IniFile.h"
#include "station/Trx.h"
#include "tests/app/ZelqoProgram.h"
#include "tests/support/RigctldPeer.h"

#include <QElapsedTimer>
#include <QRect>

#include <gtest/gtest.h>

namespace {

QString ViewFile(const TZelqoProgram& Program)
{
  return Program.DataFolder() + QStringLiteral("/INI/zelqo_view.ini");
}

void WriteViewSetting(const TZelqoProgram& Program, const QString& Section, const QString& Key, const QString& Value)
{
  TQZIniFile view(ViewFile(Program));
  view.WriteString(Section, Key, Value);
  ASSERT_TRUE(view.SaveIfChanged());
}

// Radio 1 on Hamlib in network mode against Rigctld, read every 100 ms.
void UseRigctld(const TZelqoProgram& Program, const TRigctldPeer& Rigctld)
{
  TQZIniFile hamlib(Program.DataFolder() + QStringLiteral("/INI/CAT/Hamlib1.ini"));
  hamlib.WriteBool(QStringLiteral("RIGSetup"), QStringLiteral("NetworkRadio"), true);
  hamlib.WriteString(QStringLiteral("RIGSetup"), QStringLiteral("NetAddress"), QStringLiteral("127.0.0.1"));
  hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("NetPort"), Rigctld.Port);
  hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("StatusCommandPollInterval"), 100);
  ASSERT_TRUE(hamlib.SaveIfChanged());
  WriteViewSetting(Program, QStringLiteral("CATSetup"), QStringLiteral("CATType"), QString::number(ctHamlib));
}

// "x,y,w,h" of the driver's places.
QRect RectOf(const QString& Text)
{
  const QStringList parts = Text.split(u',');
  return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()) : QRect();
}

// The visible windows that do not lie wholly on their screen's work area.
QStringList WindowsOffScreen(TZelqoProgram& Program)
{
  QStringList off;
  for (const QString& line : Program.Ask(QStringLiteral("places")).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList parts = line.split(u'\t');
    if (parts.size() == 4 && !RectOf(parts[3]).contains(RectOf(parts[2]))) {
      off << line;
    }
  }
  return off;
}

bool IsShown(TZelqoProgram& Program, const QString& ObjectName)
{
  for (const QString& window : Program.Windows()) {
    if (window.section(u'\t', 1, 1) == ObjectName) {
      return true;
    }
  }
  return false;
}

}  // namespace

// With "Enter - save QSO" a mode word is a command and never a call; a
// word that no call can be is refused with a message; a call is saved.
TEST(AppOperator, ModeWordsAreCommandsAndNoCallIsNotSaved)
{
  TZelqoProgram program;
  WriteViewSetting(program, QStringLiteral("QSOEntryForm"), QStringLiteral("EnterSaveQSOMenu_Checked"),
                   QStringLiteral("1"));
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  for (const QString& word : {QStringLiteral("SSB"), QStringLiteral("USB"), QStringLiteral("LSB")}) {
    ASSERT_TRUE(program.TypeCall(word));
    ASSERT_TRUE(program.Command(QStringLiteral("key Return")));
    EXPECT_TRUE(program.WaitForText(QStringLiteral("QSOEntryForm/Dop1Edit_0"), &QString::isEmpty))
        << word.toStdString();
  }
  ASSERT_TRUE(program.TypeCall(QStringLiteral("XYZ")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Return")));
  EXPECT_TRUE(
      program.AnswerBox(QStringLiteral("The QSO was not saved: \"XYZ\" is not a call sign"), QStringLiteral("OK")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Ctrl+Delete")));
  ASSERT_TRUE(program.TypeCall(QStringLiteral("DL2ABC")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Return")));
  EXPECT_TRUE(program.WaitForTextContaining(QStringLiteral("GridForm/GridLog"), QStringLiteral("DL2ABC")));
  ASSERT_TRUE(program.Stop());

  for (const char* word : {"SSB", "USB", "LSB", "XYZ"}) {
    EXPECT_TRUE(program.ReadQSO(QLatin1String(word)).isEmpty()) << word << " was saved as a QSO";
  }
  EXPECT_FALSE(program.ReadQSO(QStringLiteral("DL2ABC")).isEmpty());
}

// The radio sits in the band plan's CW segment; the operator's SSB stays.
TEST(AppOperator, AModeTypedIntoTheCallFieldHoldsOnTheRadio)
{
  TRigctldPeer rigctld;
  ASSERT_TRUE(rigctld.Listening());
  TZelqoProgram program;
  UseRigctld(program, rigctld);
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  ASSERT_TRUE(
      program.WaitForTextContaining(QStringLiteral("QSOEntryForm/FreqCaptionLabel"), QStringLiteral("Hamlib1:")));
  rigctld.Rigctl({QStringLiteral("F"), QStringLiteral("7025000")});
  ASSERT_TRUE(program.WaitForTextContaining(QStringLiteral("QSOEntryForm/FreqLabel"), QStringLiteral("7.025")));
  const auto rigMode = [&rigctld] { return rigctld.Rigctl({QStringLiteral("m")}).value(0); };
  // The band map puts the segment's CW on the radio.
  EXPECT_TRUE(WaitForCondition(10000, [&] { return rigMode() == QStringLiteral("CW"); })) << rigMode().toStdString();

  ASSERT_TRUE(program.TypeCall(QStringLiteral("SSB")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Return")));
  EXPECT_TRUE(WaitForCondition(10000, [&] { return rigMode() == QStringLiteral("LSB"); })) << rigMode().toStdString();
  // Well past the radio's next readings, the operator's mode is still on.
  QElapsedTimer held;
  held.start();
  QString mode = rigMode();
  while (held.elapsed() < 3000 && mode == QStringLiteral("LSB")) {
    WaitForCondition(200, [] { return false; });
    mode = rigMode();
  }
  EXPECT_EQ(mode.toStdString(), "LSB");
  EXPECT_TRUE(program.WaitForTextContaining(QStringLiteral("QSOEntryForm/ModeLabel"), QStringLiteral("SSB")));
  ASSERT_TRUE(program.Stop());
}

// A locator the check calls wrong is never saved, nor a place made of part
// of it.
TEST(AppOperator, OKWithAWrongLocatorSaysSoAndSavesNothingOfIt)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("menu GeneralSetupMenu")));
  ASSERT_TRUE(program.Command(QStringLiteral("wait LocatorEdit 60000")));
  ASSERT_TRUE(program.Command(QStringLiteral("focus LocatorEdit")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Ctrl+A")));
  ASSERT_TRUE(program.Command(QStringLiteral("type JN18ZZ")));
  EXPECT_EQ(program.Ask(QStringLiteral("exists WrongLocatorLabel")).toStdString(), "visible");
  ASSERT_TRUE(program.Command(QStringLiteral("click OKButton")));
  EXPECT_TRUE(program.AnswerBox(QStringLiteral("Wrong locator!"), QStringLiteral("OK")));
  // The settings stay open to be corrected; Cancel leaves them.
  ASSERT_TRUE(program.Command(QStringLiteral("wait LocatorEdit 60000")));
  ASSERT_TRUE(program.Command(QStringLiteral("click CancelButton")));
  ASSERT_TRUE(program.Stop());

  const TQZIniFile main(program.DataFolder() + QStringLiteral("/INI/zelqo.ini"));
  EXPECT_EQ(main.ReadString(QStringLiteral("MainSetup"), QStringLiteral("LatitudeGr"), QString()).toStdString(), "52");
  EXPECT_EQ(main.ReadString(QStringLiteral("MainSetup"), QStringLiteral("LongitudeGr"), QString()).toStdString(), "13");
}

// Closed by their close button or by their menu item, windows stay closed
// at the next start.
TEST(AppOperator, WindowsClosedEitherWayStayClosedAfterARestart)
{
  const QStringList items = {QStringLiteral("LoTWUsersMenu"), QStringLiteral("Bandmap2Menu"),
                             QStringLiteral("HorizontalBandmapMenu"), QStringLiteral("HorizontalBandmap2Menu")};
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  QStringList names;
  for (const QString& item : items) {
    const QStringList before = program.Windows();
    ASSERT_TRUE(program.Command(QStringLiteral("menu ") + item));
    QString opened;
    ASSERT_TRUE(WaitForCondition(20000, [&] {
      for (const QString& window : program.Windows()) {
        if (!before.contains(window)) {
          opened = window.section(u'\t', 1, 1);
          return true;
        }
      }
      return false;
    })) << item.toStdString();
    names << opened;
  }
  // Open at the end, they come back at the next start.
  ASSERT_TRUE(program.Stop());
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  for (const QString& name : names) {
    EXPECT_TRUE(WaitForCondition(10000, [&] { return IsShown(program, name); })) << name.toStdString() << " not back";
  }
  // Three by their close button, one by its menu item.
  for (int window = 0; window < 3; ++window) {
    ASSERT_TRUE(program.Command(QStringLiteral("closewindow ") + names[window]));
  }
  ASSERT_TRUE(program.Command(QStringLiteral("menu ") + items[3]));
  ASSERT_TRUE(WaitForCondition(10000, [&] {
    return std::none_of(names.begin(), names.end(), [&](const QString& Name) { return IsShown(program, Name); });
  }));
  for (const QString& line : program.Ask(QStringLiteral("actions")).split(u'\n')) {
    if (items.contains(line.section(u'\t', 0, 0))) {
      EXPECT_EQ(line.section(u'\t', 4, 4).toStdString(), "0") << line.toStdString();
    }
  }
  ASSERT_TRUE(program.Stop());

  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  WaitForCondition(2000, [] { return false; });
  for (const QString& name : names) {
    EXPECT_FALSE(IsShown(program, name)) << name.toStdString() << " came back";
  }
  ASSERT_TRUE(program.Stop());
}

// Places kept from a larger screen and windows taller than the screen all
// open wholly on a 1280 x 1000 screen.
TEST(AppOperator, EveryWindowOpensWhollyOnTheScreen)
{
  const QStringList items = {QStringLiteral("BandmapMenu"),       QStringLiteral("HorizontalBandmapMenu"),
                             QStringLiteral("ShowAwardMenu"),     QStringLiteral("BandModeStatisticMenu"),
                             QStringLiteral("UniqueCallsMenu"),   QStringLiteral("ManagerMenu"),
                             QStringLiteral("JTActiveCallsMenu"), QStringLiteral("WorkedConfirmedMenu")};
  TZelqoProgram program;
  program.SetScreen(1280, 1000);
  ASSERT_TRUE(program.Start());
  for (const QString& item : items) {
    ASSERT_TRUE(program.Command(QStringLiteral("menu ") + item));
  }
  WaitForCondition(3000, [] { return false; });
  EXPECT_EQ(WindowsOffScreen(program).join(u'\n').toStdString(), "");
  QStringList names;
  for (const QString& line : program.Ask(QStringLiteral("places")).split(u'\n', Qt::SkipEmptyParts)) {
    names << line.section(u'\t', 1, 1);
  }
  ASSERT_TRUE(program.Stop());

  // As a 2560 x 1600 screen left them: far right and low down.
  TQZIniFile view(ViewFile(program));
  for (const QString& name : names) {
    view.WriteInteger(name, QStringLiteral("Left"), 2200);
    view.WriteInteger(name, QStringLiteral("Top"), 1300);
  }
  ASSERT_TRUE(view.SaveIfChanged());
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  WaitForCondition(3000, [] { return false; });
  EXPECT_EQ(WindowsOffScreen(program).join(u'\n').toStdString(), "");
  ASSERT_TRUE(program.Stop());
}

// Cancelling the choice of the calls list of "Worked calls" closes the
// window and says nothing more; the program goes on.
TEST(AppOperator, CancellingTheWorkedCallsListSaysNothing)
{
  TZelqoProgram program;
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(program.Command(QStringLiteral("wait QSOEntryForm 60000")));
  ASSERT_TRUE(program.Command(QStringLiteral("menu WkdCallsMenu")));
  EXPECT_TRUE(program.AnswerBox(QStringLiteral("Select file with calls."), QStringLiteral("OK")));
  ASSERT_TRUE(program.Command(QStringLiteral("wait QFileDialog 60000")));
  ASSERT_TRUE(program.Command(QStringLiteral("key Escape")));
  EXPECT_TRUE(WaitForCondition(10000, [&] { return !IsShown(program, QStringLiteral("WkdCallsForm")); }));
  WaitForCondition(1000, [] { return false; });
  const QString boxes = program.Ask(QStringLiteral("boxes"));
  EXPECT_FALSE(boxes.contains(QStringLiteral("Error open Call list file!"))) << boxes.toStdString();
  EXPECT_FALSE(boxes.contains(QStringLiteral("Выберите"))) << boxes.toStdString();
  ASSERT_TRUE(program.Stop());
}
