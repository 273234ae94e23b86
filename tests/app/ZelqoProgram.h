#pragma once
// `TZelqoProgram`, the real Zelqo3 as an operator meets it, for the tests
// that drive whole stories through the program. It owns a private data
// folder (INI/zelqo.ini with the own station DL1ABC at home in Berlin and
// the log Main of Log/Station.qzd2 as the open log), a program folder of
// this test process holding a link to the built Zelqo3 (the program takes
// its country files from beside itself and names its single-instance guard
// after its path), or an installed Zelqo3 with a fresh home whose per-user
// data folder it chooses itself, and the running program: offscreen, with the program
// driver (tests/app/driver/ProgramDriver.h) loaded by LD_PRELOAD and
// connected to a local socket of the test. It ends the program as its close
// button does and kills it only when it hangs. Every message box the
// program showed and the test did not answer fails the test. Main thread
// of the test only; it never reads or writes the data folder while the
// program runs, except to read the log without a write lock.

#include "tests/support/ChildProcess.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

class TZelqoProgram {
public:
  static constexpr int TimeoutMs = 60000;
  static inline const QString OwnCall = QStringLiteral("DL1ABC");
  static inline const QString LogBase = QStringLiteral("Station.qzd2");
  static inline const QString LogName = QStringLiteral("Main");

  // The built program, run from a program folder of this test process with
  // the D switch naming its data folder.
  TZelqoProgram();
  // The program installed under Prefix (<Prefix>/bin/Zelqo3, its shipped
  // data in <Prefix>/share/zelqo), started without a D switch in a fresh
  // home: its data folder is that home's ~/.local/share/Zelqo, prepared as
  // a first start leaves it.
  explicit TZelqoProgram(const QString& Prefix);
  ~TZelqoProgram();
  TZelqoProgram(const TZelqoProgram&) = delete;
  TZelqoProgram& operator=(const TZelqoProgram&) = delete;

  QString DataFolder() const;
  // The program folder of the run: its shipped data (and, for the built
  // program, the programs: ClusterRelay is placed there too).
  QString ProgramFolder() const;
  // A setting of INI/zelqo.ini, to be written before Start.
  void WriteSetting(const QString& Section, const QString& Key, const QString& Value);
  // The program's one screen for the next Start (else the offscreen
  // platform's default, 800 x 600).
  void SetScreen(int Width, int Height);

  // Starts the program and waits until its main window is up.
  testing::AssertionResult Start();
  // Sends Line to the driver; the payload of an "ok" answer (unescaped),
  // or a failure with the driver's error or the program's end.
  testing::AssertionResult Command(const QString& Line, QString* Payload = nullptr);
  // Command that must succeed; its payload.
  QString Ask(const QString& Line);
  // Polls the text of the widget Name until Condition holds (generous
  // time-out); the failure names the last text and the open windows.
  testing::AssertionResult WaitForText(const QString& Name, const std::function<bool(const QString&)>& Condition,
                                       int Timeout = TimeoutMs);
  testing::AssertionResult WaitForTextContaining(const QString& Name, const QString& Part, int Timeout = TimeoutMs);
  // Types Call into the QSO entry's call field, as the operator does.
  testing::AssertionResult TypeCall(const QString& Call);
  // Saves the entry's QSO with its save key (Ctrl+Enter) and waits until
  // the log grid shows Call.
  testing::AssertionResult SaveQSO(const QString& Call);
  // The visible top-level windows, "class\tobjectName\ttitle[\ttext]".
  QStringList Windows();
  // Clicks Button on the message box whose text holds Part, once it shows.
  testing::AssertionResult AnswerBox(const QString& Part, const QString& Button);
  // Opens every tool window of the "Windows" menu and the other menus in
  // turn, one line each: "<menu item> -> <window>: <state>", the state
  // "open" (its window shows), "not registered" (the item is greyed: the
  // program has no factory for it), "no window", after the text of each
  // message box or dialog the opening showed ("[title text] ", closed again
  // at once). A failure when the program ends or stops answering.
  testing::AssertionResult OpenEveryToolWindow(QStringList& Report);
  // Closes the main window and waits for the program's end (killing it
  // when it hangs); fails on a message box the test did not answer.
  testing::AssertionResult Stop();

  // The columns of the newest row of the log whose Call is Call; empty
  // when there is none. Read-only; safe while the program runs.
  QVariantMap ReadQSO(const QString& Call) const;
  // The program logs the program and its helpers (ClusterRelay) wrote into
  // the data folder's Debug folder, each under its name.
  QString ProgramLogs() const;

private:
  void PrepareDataFolder();
  // The program Name: in the program folder, or in <prefix>/bin.
  QString ProgramPath(const QString& Name) const;
  testing::AssertionResult ReadAnswer(const QString& Line, QString& Answer);
  testing::AssertionResult UnansweredBoxes();
  void KillOrphanedRelay();
  QString Diagnosis();

  QString FPrefix;      // empty for the built program
  QTemporaryDir FData;  // the data folder, or the fresh home of an installed program
  QString FPlatform = QStringLiteral("offscreen");
  QLocalServer FServer;
  QLocalSocket* FDriver = nullptr;
  std::unique_ptr<TChildProcess> FProcess;
  QStringList FAnsweredBoxes;
  QStringList FBoxes;
};
