#include "digital/DM780Unit.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgLinks.h"

#include <algorithm>
#include <iterator>

namespace {

const QString Section = QStringLiteral("DM780");
constexpr int WatchIntervalMs = 100;
const QString DM780Title = QStringLiteral("Digital Master 780");
// The main window's class of version 5 and of the versions before it.
const QString Version5ClassName = QStringLiteral("DM780v5-Application");
const QString ClassicClassName = QStringLiteral("DM780-Application");
const QString DialogClass = QStringLiteral("#32770");
const QString StaticClass = QStringLiteral("Static");

// The fields of the "Add Log Entry" dialog: the control's class, its number
// among the controls of that class, and where its text goes.
struct TAddLogEntryField {
  const char* ClassName;
  size_t Number;
  const char* Field;
};
const TAddLogEntryField AddLogEntryFields[] = {
    {"Edit", 1, "Call"}, {"Edit", 2, "Name"},     {"Edit", 3, "QTH"},      {"Edit", 4, "Locator"},
    {"Edit", 7, "RSTR"}, {"ComboBox", 3, "Mode"}, {"ComboBox", 4, "RSTS"},
};

TAutomationWindow FirstDialogIn(TAutomationWindow Parent)
{
  return NthAutomationChild(Parent, DialogClass, 1);
}

}  // namespace

TDM780_ExtProg::TDM780_ExtProg(TDigitalLinks& Links) : TExtProgData(epDM780, Links) {}

TDM780_ExtProg::~TDM780_ExtProg()
{
  WorkTimer()->stop();
  UDPServer.reset();
}

void TDM780_ExtProg::Start()
{
  const TQZIniFile& main = ExtProgMainSettings();
  StartExtProgData(*this, ReadExtProgSettings(Section), false);
  // QSOs go into the log, so only this machine is heard unless the
  // settings name another interface and sender.
  FIntake = std::make_unique<TADIFDatagramIntake>(
      Links(), Section, main.ReadString(Section, QStringLiteral("SenderAddress"), QStringLiteral("127.0.0.1")));
  const qint32 listen = main.ReadInteger(Section, QStringLiteral("Interface"), liLocalhost);
  UDPServer =
      std::make_unique<TUDPServer>(QString::number(main.ReadInteger(Section, QStringLiteral("Port"), 13002)),
                                   listen >= liAny && listen <= liEthernet ? TListenInterface(listen) : liLocalhost);
  FSpool = std::make_unique<TExtProgSpool>(Links(), Section);
  const std::vector<TIntakeEntry> undone = FSpool->TakeUndone();
  TakeEntries(undone, undone);
  UDPServer->OnRecvBatch = [this](TThread* Sender, std::vector<TReceivedDatagram>& Batch) { PostBatch(Sender, Batch); };
  // On the socket thread (a port already in use is found there): the box
  // shows without holding the thread.
  UDPServer->OnError = [](TThread*, int ErrorId, const QString& ErrorMsg) {
    MSG(QStringLiteral("UDP Error connect to DM780 (%1): %2").arg(ErrorId).arg(ErrorMsg), QStringLiteral("UDP Error!"),
        mbOK | mbIconError, false);
  };
  UDPServer->Start();
  FWinClassName = main.ReadBool(Section, QStringLiteral("Version5"), true) ? Version5ClassName : ClassicClassName;
  WorkTimer()->setInterval(WatchIntervalMs);
  connect(WorkTimer(), &QTimer::timeout, this, &TDM780_ExtProg::TimerProc, Qt::UniqueConnection);
  WorkTimer()->start();
}

// Datagrams of another sender are not spooled: the intake counts them and
// drops them.
void TDM780_ExtProg::PostBatch(TThread* Sender, std::vector<TReceivedDatagram>& Batch)
{
  std::vector<TIntakeEntry> entries;
  for (TReceivedDatagram& datagram : Batch) {
    entries.push_back({0, std::move(datagram.Sender), std::move(datagram.Data)});
  }
  std::vector<TIntakeEntry> accepted;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(accepted),
               [this](const TIntakeEntry& Entry) { return Entry.Sender == FIntake->AcceptedSender(); });
  FSpool->Append(accepted);
  TThreadHelper::QueueSafe(this, Sender, [this, entries = std::move(entries), accepted = std::move(accepted)] {
    TakeEntries(entries, accepted);
  });
}

void TDM780_ExtProg::TakeEntries(const std::vector<TIntakeEntry>& Datagrams, const std::vector<TIntakeEntry>& Spooled)
{
  for (const TIntakeEntry& datagram : Datagrams) {
    DataFromDM780(datagram.Data, datagram.Sender);
  }
  FSpool->MarkDoneAfterWrites(Spooled);
}

void TDM780_ExtProg::DataFromDM780(const QByteArray& Buff, const QString& Sender)
{
  if (FIntake != nullptr) {
    FIntake->TakeDatagram(Buff, Sender);
  }
}

void TDM780_ExtProg::TimerProc()
{
  WorkTimer()->stop();
  if (!CheckPID()) {
    return;
  }
  if (const TAutomationWindow dialog = FindAddLogEntryDialog(); dialog != 0) {
    ReadAddLogEntry(dialog);
  }
  WorkTimer()->start();
}

// The main window, its docked "Add Log Entry" pane, the pane's first dialog,
// then the dialogs nested from that dialog's first "Static" down to the one
// that holds the "Call:" label; 0 when any step finds nothing.
TAutomationWindow TDM780_ExtProg::FindAddLogEntryDialog() const
{
  const TAutomationWindow main = FindAutomationChild(0, FWinClassName, DM780Title, wtmBeginsWith);
  const TAutomationWindow pane = main != 0
                                     ? FindAutomationWindowByText(main, QStringLiteral("XTPDockingPaneTabbedContainer"),
                                                                  QStringLiteral("Add Log Entry"), wtmEqual)
                                     : 0;
  const TAutomationWindow paneDialog = pane != 0 ? FirstDialogIn(pane) : 0;
  const TAutomationWindow label = paneDialog != 0 ? NthAutomationChild(paneDialog, StaticClass, 1) : 0;
  for (TAutomationWindow dialog = label != 0 ? FirstDialogIn(label) : 0; dialog != 0; dialog = FirstDialogIn(dialog)) {
    if (FindAutomationChild(dialog, StaticClass, QStringLiteral("Call:"), wtmEqual) != 0) {
      return dialog;
    }
  }
  return 0;
}

void TDM780_ExtProg::ReadAddLogEntry(TAutomationWindow Dialog)
{
  for (const TAddLogEntryField& field : AddLogEntryFields) {
    const TAutomationWindow control = NthAutomationChild(Dialog, QLatin1String(field.ClassName), field.Number);
    if (control == 0) {
      continue;
    }
    const QString text = AutomationWindows()->Text(control);
    const QLatin1String name(field.Field);
    if (name == QLatin1String("Call")) {
      SetCall_QSOEntry(text);
    } else if (name == QLatin1String("Mode")) {
      SetMode(text);
    } else {
      SetField_QSOEntry(name, text);
    }
  }
}
