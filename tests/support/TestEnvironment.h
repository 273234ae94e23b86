#pragma once
// The private world of one test process, set up by the tests' main before
// anything else runs: a temporary root that holds the home folder (HOME, and
// the XDG settings, data and cache folders under it), the runtime folder of
// the named objects (XDG_RUNTIME_DIR), the temporary folder (TMPDIR) and,
// made on first use, a program folder with a copy of the data the build
// ships. So nothing a user's run left in the build tree or home (settings,
// logs, locks, sockets) reaches a test, no test writes into the build tree,
// and test processes running side by side never meet. Child processes
// inherit it. The root goes when the environment object does. Main thread.

#include <QString>

#include <memory>

class QTemporaryDir;

class TTestEnvironment {
public:
  TTestEnvironment();
  ~TTestEnvironment();
  TTestEnvironment(const TTestEnvironment&) = delete;
  TTestEnvironment& operator=(const TTestEnvironment&) = delete;

private:
  std::unique_ptr<QTemporaryDir> FRoot;
};

// The program folder of this test process, without a trailing "/": a copy
// of what the build ships (CountryData/, DATA/, flags.dll, ...), made on the
// first call, which tests may change freely.
QString TestProgramFolder();
