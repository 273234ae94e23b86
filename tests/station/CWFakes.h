#pragma once
// Fakes of what the macro language, the CW window, its send thread and the
// radios' CW lines ask of the program: each answers from its public
// members and records what it was told, in the order it was told.

#include "platform/MainThreadCall.h"
#include "station/CWKeyerServer.h"
#include "station/CWModes.h"
#include "station/CWPTTLines.h"
#include "station/Macros.h"
#include "station/gui/CWForm.h"

#include <QStringList>

#include <functional>
#include <map>
#include <mutex>

// Records "entry save", "contest save" and each entry key's number.
class TFakeMacroContext : public TMacroContext {
public:
  TQZIniFile* MacroFile(const QString& ModeGroup) const override
  {
    const auto file = Files.find(ModeGroup);
    return file != Files.end() ? file->second : AnyFile;
  }
  void SaveEntryQSO() override { Record(QStringLiteral("entry save")); }
  void EntryKeyDown(int Key) override { Record(QString::number(Key)); }
  bool EntryFieldText(const QString& Name, QString& Text) const override
  {
    const auto field = EntryFields.find(Name);
    if (field == EntryFields.end()) {
      return false;
    }
    Text = field->second;
    return true;
  }
  QString NextCall() const override { return Next; }
  bool ContestWindowExists() const override { return ContestExists; }
  bool ContestIsOpen() const override { return ContestOpen; }
  void AppendQSOInLog() override { Record(QStringLiteral("contest save")); }
  QString ContestValue(const QString& Name) const override { return ContestValueOf ? ContestValueOf(Name) : QString(); }

  // The file of every mode group not in Files.
  TQZIniFile* AnyFile = nullptr;
  std::map<QString, TQZIniFile*> Files;
  std::map<QString, QString> EntryFields;
  QString Next;
  bool ContestExists = false;
  bool ContestOpen = false;
  std::function<QString(const QString& Name)> ContestValueOf;
  QStringList Calls;
  // Every call so far came on the main thread.
  bool AllOnMainThread = true;

private:
  void Record(const QString& Call)
  {
    Calls << Call;
    AllOnMainThread = AllOnMainThread && IsMainThread();
  }
};

// The keying server's buffer and commands; the buffer is read and written
// by the send thread.
class TFakeKeyerServer : public TCWKeyerServer {
public:
  void WriteBuffer(const QByteArray& Text) override
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FBuffer = Text;
    FWrites << Text;
  }
  QByteArray ReadBuffer() override
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FBuffer;
  }
  void StartCW(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay, int Priority) override
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FCommands << QStringLiteral("STARTCW %1 %2 %3 %4 %5 %6")
                     .arg(Radio)
                     .arg(Speed)
                     .arg(DashLength)
                     .arg(DashDotDelay)
                     .arg(LetterDelay)
                     .arg(Priority);
  }
  void SetSpeed(int Radio, int Speed, int DashLength, int DashDotDelay, int LetterDelay) override
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FCommands << QStringLiteral("SETSPEED %1 %2 %3 %4 %5")
                     .arg(Radio)
                     .arg(Speed)
                     .arg(DashLength)
                     .arg(DashDotDelay)
                     .arg(LetterDelay);
  }

  // The server's side: it takes the text (or answers) by replacing it.
  void SetBuffer(const QByteArray& Text)
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FBuffer = Text;
  }
  QList<QByteArray> Writes() const
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FWrites;
  }
  QStringList Commands() const
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    return FCommands;
  }

private:
  mutable std::mutex FMutex;
  QByteArray FBuffer;
  QList<QByteArray> FWrites;
  QStringList FCommands;
};

// The QSO entry and the contest window; focus changes are recorded in Log.
class TFakeCWModeEntry : public TCWModeEntry {
public:
  explicit TFakeCWModeEntry(QStringList& Log) : FLog(Log) {}
  bool DXpeditionMode() const override { return DXpedition; }
  bool DXHunterMode() const override { return DXHunter; }
  QString Call() const override { return EntryCall; }
  bool Visible() const override { return true; }
  void FocusCall() override { FLog << QStringLiteral("focus entry call"); }

  bool DXpedition = false;
  bool DXHunter = false;
  QString EntryCall;

private:
  QStringList& FLog;
};

class TFakeCWModeContest : public TCWModeContest {
public:
  explicit TFakeCWModeContest(QStringList& Log) : FLog(Log) {}
  bool ESMode() const override { return ES; }
  bool RunState() const override { return Run; }
  QString Call() const override { return ContestCall; }
  QString ReceivedNumber() const override { return Number; }
  bool Visible() const override { return true; }
  void FocusCall() override { FLog << QStringLiteral("focus contest call"); }
  void FocusNumber() override { FLog << QStringLiteral("focus contest number"); }

  bool ES = true;
  bool Run = false;
  QString ContestCall;
  QString Number;

private:
  QStringList& FLog;
};

// The CW window's peer: the fakes above, no contest window taking keys, and
// the main window's key handler recording the keys it is given.
class TFakeCWFormPeer : public TCWFormPeer {
public:
  TMacroContext& Macros() override { return MacroContext; }
  TCWModeEntry& ModeEntry() override { return Entry; }
  TCWModeContest& ModeContest() override { return Contest; }
  TCWKeyerServer& KeyerServer() override { return Server; }
  bool ContestKeyDown(int& Key, Qt::KeyboardModifiers) override
  {
    if (!ContestTakesKeys) {
      return false;
    }
    Log << QStringLiteral("contest key %1").arg(Key);
    return true;
  }
  void MainKeyDown(int& Key, Qt::KeyboardModifiers) override { MainKeys << Key; }

  QStringList Log;
  TFakeMacroContext MacroContext;
  TFakeCWModeEntry Entry{Log};
  TFakeCWModeContest Contest{Log};
  TFakeKeyerServer Server;
  bool ContestTakesKeys = false;
  QList<int> MainKeys;
};

// The program's end of the radios' CW lines: each handed descriptor gets
// the next number from 1 (InvalidPortHandle with Refuse); closes and the
// ports' state are recorded.
class TFakeCWLineHost : public TCWLineHost {
public:
  quint32 HandPort(int Fd, bool) override
  {
    Handed << Fd;
    return Refuse ? InvalidPortHandle : quint32(Handed.size());
  }
  void ClosePort(quint32 Number) override { Commands << QStringLiteral("close %1").arg(Number); }
  void PortsOpenChanged(int NumberRadio, bool Opened) override
  {
    Commands << QStringLiteral("radio %1 %2").arg(NumberRadio).arg(Opened ? "open" : "closed");
  }

  bool Refuse = false;
  QList<int> Handed;
  QStringList Commands;
};
