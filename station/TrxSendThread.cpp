// The radio's control of its CW send thread.

#include "station/GetCharThread.h"
#include "station/Trx.h"
#include "station/WinKey2.h"

#include "Utils/IniFile.h"

void TTrxData::StartTXThread()
{
  TCWSendWindow* window = CWSendWindow();
  if (!window || HasTXThread()) {
    return;
  }
  // A thread that has ended is freed here; it cannot free itself while its
  // end handler runs.
  FGetCharThread.reset();
  FGetCharThread = std::make_unique<TGetCharThread>(window, this, CWPortType() == cwpttWinKey2);
  FTXThreadEnded = false;
  FGetCharThread->SetOnTerminate([this](TThread*) { TXThreadEnded(); });
  FGetCharThread->Start();
}

void TTrxData::TXThreadEnded()
{
  FTXThreadEnded = true;
  if (CWSendWindow()) {
    SleepPrecise(CWSendWindow()->RXDelay());
  }
  SetTxOn(false);
}

void TTrxData::StopTXThread()
{
  if (!FGetCharThread) {
    return;
  }
  FGetCharThread->Terminate();
  FGetCharThread->WaitFor();
  FGetCharThread.reset();
}

void TTrxData::PauseTXThread()
{
  if (HasTXThread()) {
    FGetCharThread->Pause();
  }
}

bool TTrxData::HasTXThread() const
{
  return FGetCharThread && !FTXThreadEnded;
}

int TTrxData::CWPriority() const
{
  return FTrxViewSetupFile ? FTrxViewSetupFile->ReadInteger(CATSection(), QStringLiteral("CWPriority"), 0) : 0;
}
