#pragma once
// What the CAT test window does without its widgets: the trace file that
// the serial CAT engines of both radios append to while the window is open
// (Debug/TotalTestCATFile.dat in the data folder, ordered by the named
// mutex "WriteToTestCATFile.Mutex", which other programs may share), the
// captions of a radio's state labels, and the file name offered for saving
// the trace. The trace is written from the engine threads; everything else
// runs on the main thread. Never shows a box.

#include <QString>

#include <memory>

class TNamedMutex;
class TTrxData;

// The data folder's Debug/TotalTestCATFile.dat.
QString TestCATFileName();

class TTestCATTrace {
public:
  // Deletes a trace left from before and opens the mutex; raises
  // EGlobalMutexError when the mutex cannot be made.
  TTestCATTrace();
  ~TTestCATTrace();
  TTestCATTrace(const TTestCATTrace&) = delete;
  TTestCATTrace& operator=(const TTestCATTrace&) = delete;

  // Appends S as 8-bit text when the mutex comes within 1000 ms; otherwise,
  // or after Finish, S is dropped. Any thread.
  void WritetoTestTile(const QString& S);
  // Ends the trace: later texts are dropped and the file is deleted.
  void Finish();
  // Sends every serial engine's trace here until Finish.
  void BindEngines(const std::shared_ptr<TTestCATTrace>& Self);

private:
  std::unique_ptr<TNamedMutex> FMutex;
  bool FFinished = false;  // guarded by FMutex
};

// The label captions of one radio's state, from the raw reported values.
struct TTestCATCaptions {
  QString Freq, FreqA, FreqB, Mode, VFO, Split, Rit, RitOffset, Xit, XitOffset;
};
TTestCATCaptions TestCATCaptions(quint32 inModeTrx, qint32 inXitOffset, qint32 inRitOffset, quint32 inVfo,
                                 quint32 inSplitOn, quint32 inXitOn, quint32 inRitOn, quint64 inFreqB, quint64 inFreqA,
                                 quint64 inFreq);

// The name offered for saving the trace: the radio's rig description name
// with ".dat"; a radio without the serial engine has none, so its back
// end's name ("Hamlib", "None") stands in.
QString TestCATSaveName(const TTrxData& Radio);
