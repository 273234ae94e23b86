#include "station/TestCAT.h"

#include "Utils/CommandLine.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/Rig.h"
#include "station/RigCommands.h"
#include "station/Trx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 MutexWaitMs = 1000;

// The name-table entry of a state word without its "PM".
QString StateName(quint32 Word)
{
  return ParamBitToName(Word).mid(2);
}

QString OnText(quint32 Word, TRigParam On)
{
  return Word == ParamBit(On) ? QStringLiteral("True") : QStringLiteral("False");
}

// Releases the mutex when it goes out of scope, if it was obtained.
class TMutexHold {
public:
  explicit TMutexHold(TNamedMutex& Mutex) : FMutex(Mutex), FHeld(Mutex.Acquire(MutexWaitMs) == wrSignaled) {}
  ~TMutexHold()
  {
    if (FHeld) {
      FMutex.Release();
    }
  }
  TMutexHold(const TMutexHold&) = delete;
  TMutexHold& operator=(const TMutexHold&) = delete;
  bool Held() const { return FHeld; }

private:
  TNamedMutex& FMutex;
  const bool FHeld;
};

}  // namespace

QString TestCATFileName()
{
  return DataFolder() + QStringLiteral("Debug/TotalTestCATFile.dat");
}

// ------------------------------------------------------------------ TTestCATTrace

TTestCATTrace::TTestCATTrace() : FMutex(CreateGlobalMutex(QStringLiteral("WriteToTestCATFile.Mutex"), false))
{
  QFile::remove(TestCATFileName());
}

TTestCATTrace::~TTestCATTrace()
{
  Finish();
}

void TTestCATTrace::WritetoTestTile(const QString& S)
{
  const TMutexHold hold(*FMutex);
  if (!hold.Held() || FFinished) {
    return;
  }
  const QString fileName = TestCATFileName();
  QDir().mkpath(QFileInfo(fileName).path());
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(S.toUtf8()) < 0) {
    // A trace is a diagnostic: a text it cannot keep is only logged.
    qWarning("CAT test trace not written: %s", qPrintable(file.errorString()));
  }
}

// Only the first call acts: the last holder of the trace may be an engine
// thread, long after a new window began a trace of its own.
void TTestCATTrace::Finish()
{
  // Taken without a limit: a text being appended ends first.
  FMutex->Acquire(WaitInfinite);
  const bool finished = FFinished;
  FFinished = true;
  FMutex->Release();
  if (finished) {
    return;
  }
  SetRigTrace(nullptr);
  QFile::remove(TestCATFileName());
}

void TTestCATTrace::BindEngines(const std::shared_ptr<TTestCATTrace>& Self)
{
  SetRigTrace([Self](int, const QString& Text) { Self->WritetoTestTile(Text); });
}

// ------------------------------------------------------------------------ labels

TTestCATCaptions TestCATCaptions(quint32 inModeTrx, qint32 inXitOffset, qint32 inRitOffset, quint32 inVfo,
                                 quint32 inSplitOn, quint32 inXitOn, quint32 inRitOn, quint64 inFreqB, quint64 inFreqA,
                                 quint64 inFreq)
{
  TTestCATCaptions captions;
  captions.Freq = QStringLiteral("Freq = ") + QString::number(inFreq);
  captions.FreqA = QStringLiteral("FreqA = ") + QString::number(inFreqA);
  captions.FreqB = QStringLiteral("FreqB = ") + QString::number(inFreqB);
  captions.Mode = QStringLiteral("Mode =  / ") + StateName(inModeTrx);
  captions.VFO = QStringLiteral("VFO = ") + StateName(inVfo);
  captions.Split = QStringLiteral("Split = ") + OnText(inSplitOn, pmSplitOn);
  captions.Rit = QStringLiteral("Rit = ") + OnText(inRitOn, pmRitOn);
  captions.Xit = QStringLiteral("Xit = ") + OnText(inXitOn, pmXitOn);
  captions.RitOffset = QStringLiteral("RitOffset = ") + QString::number(inRitOffset);
  captions.XitOffset = QStringLiteral("XitOffset = ") + QString::number(inXitOffset);
  return captions;
}

QString TestCATSaveName(const TTrxData& Radio)
{
  const TQZIniFile* backEnd = Radio.CATSetupFile();
  const QString name =
      Radio.Has(rcRigFile) && backEnd ? ReadRigSettings(*backEnd).Radio : GetCATTypeName(Radio.CATType);
  return name + QStringLiteral(".dat");
}
