#pragma once
// Starting outside programs and finding, closing and ending running ones:
// the helper programs, editors and decoders the main program starts, and a
// stale helper left by an earlier run. Programs start from an argument list,
// never through a shell, and leave no zombie behind. Finding looks only at
// this user's processes; closing and ending touch only a process that this
// system started itself (Utils/StartedPrograms.h), so a program of the same
// name that the user or another user runs is never ended. Calling thread; the
// waits keep the main thread's event loop running.

#include <QString>
#include <QStringList>

// Starts FileName with the arguments Params in WorkDir (the caller's folder
// when empty) and returns its process id; with Wait it waits for the
// program's end, at most WaitTimeout ms (negative: no limit), and returns 0.
// A missing file and a failed start are shown to the operator; the result is
// then 0. Starting as administrator is not available here. The program shows
// its own windows as it likes, and no program tells when it is ready for
// input: ShowCmd, IdleTimeoutMs and WaitInputIdle change nothing.
quint32 RunProgram(const QString& FileName, const QStringList& Params, bool Wait = false,
                   const QString& WorkDir = QString(), int ShowCmd = 1, bool RunAsAdmin = false, int IdleTimeoutMs = 0,
                   bool WaitInputIdle = false, qint64 WaitTimeout = -1);

// The first of this user's processes whose executable has ExeName's file
// name, letter case ignored; with MatchFullPath the whole path must be
// ExeName (case ignored too). 0 when none.
quint32 FindProcessByExeName(const QString& ExeName, bool MatchFullPath);
bool IsProgramRunning(const QString& ExeName, bool MatchFullPath);

// Ends the first process found as above that this system started (never
// this program itself): SIGTERM, SIGKILL when it has not ended within
// TerminateGraceMs, then waits for its end. True when one was ended. A
// refused signal throws std::runtime_error with the system's text.
bool TerminateProgramByExeName(const QString& ExeName, bool MatchFullPath);
constexpr int TerminateGraceMs = 3000;

// Asks the process to close (SIGTERM, which programs answer as a closed main
// window) and waits until it has ended, at most 5000 ms; gives up silently.
// Only for a process that this system started; nothing for process 0.
void CloseProcessWindow(quint32 ProcessId);
// CloseProcessWindow of the first such program found with its full path.
void CloseProgramByExeName(const QString& ExeName);

// COM servers and program manifests do not exist on this system.
// False.
bool IsComServerRegistered(const QString& CLSID);
// Says that registering is not available; false.
bool RegisterComDll(const QString& DllName);
bool CheckComDllRegistration(const QString& DllName, const QString& CLSID);
// Throws std::runtime_error saying that manifests are not available.
int GetManifestExecutionLevel(const QString& ExeName);
