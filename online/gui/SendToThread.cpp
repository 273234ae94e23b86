#include "online/gui/SendToThread.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "online/QSLServices.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <array>
#include <deque>
#include <memory>

namespace {

TSendToThreadHooks& Hooks()
{
  static TSendToThreadHooks hooks;
  return hooks;
}

// One QSO on its way to one service.
class TSendToThread : public TThread {
public:
  TSendToThread(qint64 KeyField, quint64 SendTo, QByteArray SendInfo)
      : FKeyField(KeyField), FSendTo(SendTo), FSendInfo(std::move(SendInfo))
  {
  }
  ~TSendToThread() override { TerminateAndWait(); }

  const qint64 FKeyField;
  const quint64 FSendTo;
  const QByteArray FSendInfo;
  bool FSendResult = false;
  QString FRcvResult;

protected:
  void Execute() override
  {
    switch (FSendTo) {
      case qslEQSL:
        FSendResult = UploadToeQSL(QString(), FSendInfo, FRcvResult, false);
        break;
      case qslClublog:
        FSendResult = UploadToClublog(QString(), FSendInfo, FRcvResult, false);
        break;
      case qslQRZCOM:
        FSendResult = UploadToQRZCOM(FSendInfo, FRcvResult);
        break;
      case qslHRDlog:
        FSendResult = PostToHRDlog(FSendInfo, FRcvResult);
        break;
      default:
        break;
    }
  }
};

struct TPending {
  qint64 KeyField;
  QByteArray SendInfo;
};

// The sender and the waiting QSOs of one service.
struct TSendSlot {
  quint64 Service;
  const char* Section;    // of the service settings
  const char* Prefix;     // of its messages
  const char* SentField;  // empty: the service has no sent flag
  std::unique_ptr<TSendToThread> Running;
  std::deque<TPending> Pending;
};

std::array<TSendSlot, 4>& Slots()
{
  static std::array<TSendSlot, 4> sendSlots{{
      {qslEQSL, "eQSL", "eQSL", "eQSLS", nullptr, {}},
      {qslClublog, "ClubLog", "ClubLog", "ClublogS", nullptr, {}},
      {qslQRZCOM, "QRZCOM", "QRZCOM", "", nullptr, {}},
      {qslHRDlog, "HRDlog", nullptr, "", nullptr, {}},
  }};
  return sendSlots;
}

TSendSlot* SlotOf(quint64 Service)
{
  for (TSendSlot& slot : Slots()) {
    if (slot.Service == Service) {
      return &slot;
    }
  }
  return nullptr;
}

QString Prefix(const TSendSlot& Slot)
{
  return Slot.Prefix != nullptr ? QLatin1String(Slot.Prefix) : cHRDlogDisplayName;
}

bool ShowInfo(const TSendSlot& Slot)
{
  const TQZIniFile* store = ServiceIniFile();
  return store == nullptr || store->ReadBool(QLatin1String(Slot.Section), QStringLiteral("ShowInfo"), true);
}

void AddMessage(const QString& Text)
{
  if (Hooks().AddMessage) {
    Hooks().AddMessage(Text);
  }
}

// The text of an eQSL answer page's body.
QString EQSLAnswerText(const QString& Answer)
{
  QString body;
  return GetXmlTagValue(Answer, QStringLiteral("BODY"), true, body) ? body.trimmed() : Answer;
}

void StartNext(TSendSlot& Slot);

void AdvanceSlot(TSendSlot& Slot)
{
  Slot.Running.reset();
  StartNext(Slot);
}

// Main thread, after the request: the flag on acknowledgement, the message
// on request or on failure, then the next QSO of the queue.
void Complete(TSendSlot& Slot, const TSendToThread& Sender)
{
  QString answer = Sender.FRcvResult;
  if (Slot.Service == qslEQSL) {
    answer = EQSLAnswerText(answer);
  }
  if (Sender.FSendResult && *Slot.SentField != '\0' && Hooks().MarkSent) {
    Hooks().MarkSent(Sender.FKeyField, QLatin1String(Slot.SentField));
  }
  if (!Sender.FSendResult || ShowInfo(Slot)) {
    AddMessage(Slot.Service == qslHRDlog ? answer : Prefix(Slot) + QStringLiteral(": ") + answer);
  }
  // The sender is freed once its thread has left this hand-off.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&Slot] { AdvanceSlot(Slot); }, Qt::QueuedConnection);
}

void StartNext(TSendSlot& Slot)
{
  if (Slot.Running || Slot.Pending.empty()) {
    return;
  }
  TPending next = std::move(Slot.Pending.front());
  Slot.Pending.pop_front();
  Slot.Running = std::make_unique<TSendToThread>(next.KeyField, Slot.Service, std::move(next.SendInfo));
  Slot.Running->SetOnTerminate([&Slot](TThread* Sender) { Complete(Slot, *static_cast<TSendToThread*>(Sender)); });
  Slot.Running->Start();
}

}  // namespace

void SetSendToThreadHooks(TSendToThreadHooks NewHooks)
{
  Hooks() = std::move(NewHooks);
}

void StartSendToThread(qint64 KeyField, quint64 Service)
{
  TSendSlot* slot = SlotOf(Service);
  if (slot == nullptr || !Hooks().GetQSOAsADIF) {
    return;
  }
  if (Hooks().HasNetwork && !Hooks().HasNetwork()) {
    return;
  }
  const QByteArray record = Hooks().GetQSOAsADIF(KeyField, Service);
  if (record.isEmpty()) {
    return;
  }
  if (ShowInfo(*slot)) {
    AddMessage(Prefix(*slot) + QStringLiteral(" QSO: \r\n") + DecodeText8(record));
  }
  // The HRDlog body is made now: the settings of this moment count.
  slot->Pending.push_back({KeyField, Service == qslHRDlog ? HRDlogBody(record) : record});
  StartNext(*slot);
}

void WaitForSendToThreads()
{
  for (TSendSlot& slot : Slots()) {
    while (slot.Running || !slot.Pending.empty()) {
      SleepWithMessages(50);
    }
  }
}
