#include "station/LogCat.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "station/Trx.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

namespace {

const QString LogCATSetup = QStringLiteral("LogCATSetup");
const QString LogPTTSetup = QStringLiteral("LogPTTSetup");
// A command longer than any the dialect knows is garbage, not a command in
// parts: past this the bytes kept for its ";" are dropped.
constexpr qsizetype MaxPendingBytes = 256;
// After the far end hung up, the wait looks again this often.
constexpr int HangupPauseMs = 100;
// The modem lines are read this often: a kernel wait for them cannot be
// woken by the thread's event.
constexpr int ModemLinePollMs = 10;

std::unique_ptr<TLogCatThread>& LogCatInstance()
{
  static std::unique_ptr<TLogCatThread> instance;
  return instance;
}

std::unique_ptr<TLogPttThread>& LogPttInstance()
{
  static std::unique_ptr<TLogPttThread> instance;
  return instance;
}

const TQZIniFile* ViewSettings()
{
  static const TQZIniFile none(QString{});
  const TQZIniFile* view = ViewIniFile();
  return view ? view : &none;
}

// The served radio of a setting: 2 radio 2, any other value radio 1.
int ServedRadio(int OperateRadio)
{
  return OperateRadio == 2 ? 2 : 1;
}

TTrxData* ServedRadioData(int RadioNumber)
{
  return Trx() ? Trx()->GetData(RadioNumber) : nullptr;
}

// A port of the emulation, 8N1 with DTR and RTS low; when it does not open,
// Who ("LogCAT", "LogPTT") reports it.
std::unique_ptr<TComPort> OpenEmulationPort(const QString& Name, TBaudRate Rate, const QString& Who)
{
  auto port = std::make_unique<TComPort>();
  port->SetPortName(Name);
  port->SetBaudRate(Rate);
  port->SetByteSize(bs8);
  port->SetParity(ptNONE);
  port->SetStopbits(sb1BITS);
  port->SetControlDTR(dtrDisable);
  port->SetControlRTS(rtsDisable);
  if (Name.isEmpty() || !port->Connect(false)) {
    MSG(Who + QStringLiteral(" Error: Can not open COM port: ") + Name, QStringLiteral("Error!"));
  }
  return port;
}

void ClosePort(TComPort& Port)
{
  if (Port.Connected()) {
    Port.ClearRXBuffer();
    Port.Close();
  }
}

TBaudRate StoredBaudRate(int Ordinal)
{
  return Ordinal >= br110 && Ordinal <= br115200 ? TBaudRate(Ordinal) : br9600;
}

enum TPortWait : quint8 { pwInput, pwWoken, pwHangup };

// Waits without a time-out for input on Fd or for the wake event.
TPortWait WaitForInput(int Fd, const TPortWakeEvent& Wake)
{
  std::array<pollfd, 2> entries = {pollfd{Fd, POLLIN, 0}, pollfd{Wake.Fd(), POLLIN, 0}};
  if (poll(entries.data(), entries.size(), -1) < 0 || entries[1].revents != 0) {
    return pwWoken;
  }
  if ((entries[0].revents & POLLIN) != 0) {
    return pwInput;
  }
  return pwHangup;
}

void PauseUnlessWoken(const TPortWakeEvent& Wake, int Milliseconds)
{
  pollfd wake{Wake.Fd(), POLLIN, 0};
  poll(&wake, 1, Milliseconds);
}

class TTtyModemLineWait : public TModemLineWait {
public:
  explicit TTtyModemLineWait(int Fd) : FFd(Fd) {}

  bool WaitForChange(int Lines, int& Status) override
  {
    for (;;) {
      int now = 0;
      if (ioctl(FFd, TIOCMGET, &now) == 0) {
        const bool changed = FKnown && ((now ^ FLast) & Lines) != 0;
        FLast = now;
        FKnown = true;
        if (changed) {
          Status = now;
          return true;
        }
      }
      pollfd wake{FWake.Fd(), POLLIN, 0};
      if (poll(&wake, 1, ModemLinePollMs) > 0) {
        return false;
      }
    }
  }

  void Wake() override { FWake.SetEvent(); }

private:
  const int FFd;
  TPortWakeEvent FWake;
  int FLast = 0;
  bool FKnown = false;
};

}  // namespace

std::unique_ptr<TModemLineWait> MakeTtyModemLineWait(int Fd)
{
  return std::make_unique<TTtyModemLineWait>(Fd);
}

// ---------------------------------------------------------------- TPortWakeEvent

TPortWakeEvent::TPortWakeEvent() : FFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TPortWakeEvent::~TPortWakeEvent()
{
  if (FFd >= 0) {
    close(FFd);
  }
}

void TPortWakeEvent::SetEvent()
{
  const quint64 one = 1;
  (void)!write(FFd, &one, sizeof(one));
}

// ----------------------------------------------------------------- TLogCatThread

TLogCatThread::TLogCatThread(int RadioNumber) : FRadioNumber(ServedRadio(RadioNumber))
{
  const TQZIniFile* view = ViewSettings();
  FPort = OpenEmulationPort(view->ReadString(LogCATSetup, QStringLiteral("COMPort"), QString()),
                            StoredBaudRate(view->ReadInteger(LogCATSetup, QStringLiteral("BaudRate"), br9600)),
                            QStringLiteral("LogCAT"));
  Start();
}

TLogCatThread::~TLogCatThread()
{
  TerminateAndWait();
}

void TLogCatThread::CloseLogCat()
{
  Terminate();
}

void TLogCatThread::TerminateRequested()
{
  ReadOL.SetEvent();
}

void TLogCatThread::Execute()
{
  while (!Terminated() && FPort->Connected()) {
    switch (WaitForInput(FPort->Handle(), ReadOL)) {
      case pwInput:
        if (ReadWaiting()) {
          HandleBuffer();
        } else {
          PauseUnlessWoken(ReadOL, HangupPauseMs);
        }
        break;
      case pwHangup:
        PauseUnlessWoken(ReadOL, HangupPauseMs);
        break;
      case pwWoken:
        break;
    }
  }
  ClosePort(*FPort);
}

// Appends the waiting bytes to the buffer; false when none came.
bool TLogCatThread::ReadWaiting()
{
  const int count = FPort->WaitingData();
  if (count <= 0) {
    return false;
  }
  QByteArray bytes(count, '\0');
  bytes.truncate(FPort->ReadBytes(bytes.data(), count));
  FBuffer += bytes;
  return !bytes.isEmpty();
}

// Handles the buffer's commands once it ends with a ";": a command that
// arrives in parts is completed first.
void TLogCatThread::HandleBuffer()
{
  if (!FBuffer.endsWith(';')) {
    if (FBuffer.size() > MaxPendingBytes) {
      FBuffer.clear();
      Answer(LogCatRefusal);
    }
    return;
  }
  for (qsizetype end = FBuffer.indexOf(';'); end >= 0 && !Terminated(); end = FBuffer.indexOf(';')) {
    FGetCommand = FBuffer.left(end);
    FBuffer.remove(0, end + 1);
    HandleCommand();
  }
}

void TLogCatThread::HandleCommand()
{
  switch (LogCatCommandAction(FGetCommand)) {
    case lcaPurge:
      FPort->ClearRXBuffer();
      break;
    case lcaSetCommand:
      RunSetCommand();
      break;
    case lcaAnswer:
      if (LogCatCommandNeedsState(FGetCommand)) {
        ReadRadioState();
      }
      Answer(LogCatAnswer(FGetCommand, FState));
      break;
  }
}

// The answer of a set command goes out without purging: the other program
// may already have sent its next command.
void TLogCatThread::RunSetCommand()
{
  const bool ran = TThreadHelper::SynchronizeBool(this, [this] {
    DoSetCommand();
    return true;
  });
  if (ran && !FGetCommand.isEmpty()) {
    FPort->WriteString(FGetCommand);
  }
}

void TLogCatThread::DoSetCommand()
{
  TTrxData* radio = ServedRadioData(FRadioNumber);
  FGetCommand = radio ? DoLogCatSetCommand(*radio, FGetCommand) : QByteArray();
}

// A skipped hand-off leaves the state of the last reading.
void TLogCatThread::ReadRadioState()
{
  TThreadHelper::SynchronizeSafe(this, [this] {
    if (const TTrxData* radio = ServedRadioData(FRadioNumber)) {
      FState = LogCatRadioState(*radio);
    }
  });
}

// Bytes the driver holds that the loop has not read yet are dropped first.
void TLogCatThread::Answer(const QByteArray& Text)
{
  FPort->ClearRXBuffer();
  FPort->WriteString(Text);
}

// ----------------------------------------------------------------- TLogPttThread

TLogPttThread::TLogPttThread(int RadioNumber, std::unique_ptr<TModemLineWait> Wait)
    : FRadioNumber(ServedRadio(RadioNumber))
{
  const TQZIniFile* view = ViewSettings();
  FPort = OpenEmulationPort(view->ReadString(LogPTTSetup, QStringLiteral("COMPort"), QString()), br9600,
                            QStringLiteral("LogPTT"));
  Control = view->ReadInteger(LogPTTSetup, QStringLiteral("Control"), pttRTS) == pttDTR ? pttDTR : pttRTS;
  ReadOL = Wait ? std::move(Wait) : MakeTtyModemLineWait(FPort->Handle());
  Start();
}

TLogPttThread::~TLogPttThread()
{
  TerminateAndWait();
}

void TLogPttThread::CloseLogPTT()
{
  Terminate();
}

void TLogPttThread::TerminateRequested()
{
  ReadOL->Wake();
}

void TLogPttThread::Execute()
{
  const int line = Control == pttDTR ? TIOCM_DSR : TIOCM_CTS;
  while (!Terminated() && FPort->Connected()) {
    int status = 0;
    if (!ReadOL->WaitForChange(line, status)) {
      continue;
    }
    const bool on = (status & line) != 0;
    TThreadHelper::SynchronizeSafe(this, [this, on] {
      if (TTrxData* radio = ServedRadioData(FRadioNumber)) {
        radio->SetTxOn(on);
      }
    });
  }
  ClosePort(*FPort);
}

// ---------------------------------------------------------------- start and stop

void StartLogCatAndPtt()
{
  StopLogCatAndPtt();
  const TQZIniFile* view = ViewSettings();
  const int radio = ServedRadio(view->ReadInteger(LogCATSetup, QStringLiteral("OperateRadio"), 0));
  // The served radio tells the start-up window.
  const auto report = [radio](const QString& Line) {
    if (TTrxData* served = ServedRadioData(radio)) {
      emit served->StartupLine(Line);
    }
  };
  if (view->ReadBool(LogCATSetup, QStringLiteral("UseLogCAT"), false)) {
    LogCatInstance() = std::make_unique<TLogCatThread>(radio);
    report(QStringLiteral("Init Log Cat done!"));
  }
  if (view->ReadBool(LogPTTSetup, QStringLiteral("UseLogPTT"), false)) {
    LogPttInstance() = std::make_unique<TLogPttThread>(radio);
    report(QStringLiteral("Init Log PTT done!"));
  }
}

void StopLogCatAndPtt()
{
  if (LogCatInstance()) {
    LogCatInstance()->CloseLogCat();
    LogCatInstance().reset();
  }
  if (LogPttInstance()) {
    LogPttInstance()->CloseLogPTT();
    LogPttInstance().reset();
  }
}

TLogCatThread* LogCatThread()
{
  return LogCatInstance().get();
}

TLogPttThread* LogPttThread()
{
  return LogPttInstance().get();
}
