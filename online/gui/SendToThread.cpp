/*
 * Uploads QSOs one at a time per service, while different services work side by side.
 * StartSendToThread puts the request body into the service's slot, and StartNext gives the front
 * entry to a thread if none is running. Complete handles the outcome and posts AdvanceSlot, which
 * frees the sender and starts the next. Slots and queues have no lock because only the main thread
 * touches them; the worker does just the upload.
 */
#include "online/gui/SendToThread.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SystemInfo.h"
#include "Utils/ThreadHelper.h"
#include "online/QSLServiceBackEnds.h"
#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <deque>
#include <map>
#include <memory>

namespace {

TSendToThreadLog* GLog = nullptr;

// One QSO on its way to one service.
class TSendToThread : public TThread {
public:
  TSendToThread(qint64 KeyField, const TQSLServiceBackEnd& SendTo, QByteArray SendInfo)
      : FKeyField(KeyField), FSendTo(SendTo), FSendInfo(std::move(SendInfo))
  {
  }
  // Waits so that the members stay alive until Execute has returned.
  ~TSendToThread() override { TerminateAndWait(); }

  const qint64 FKeyField;
  const TQSLServiceBackEnd& FSendTo;
  const QByteArray FSendInfo;
  // This and FRcvResult are written by Execute and read in Complete, after the request.
  bool FSendResult = false;
  QString FRcvResult;

protected:
  void Execute() override { FSendResult = FSendTo.UploadQSO(FSendInfo, FRcvResult); }
};

struct TPending {
  qint64 KeyField;
  QByteArray SendInfo;
};

// The sender and the waiting QSOs of one service.
struct TSendSlot {
  // Declared before Running and so destroyed after it, because the running thread refers to this
  // object.
  std::unique_ptr<TQSLServiceBackEnd> Service;
  std::unique_ptr<TSendToThread> Running;
  std::deque<TPending> Pending;
};

// The slots of the services that take single QSOs, made as they are first
// needed; a slot never moves.
std::map<quint64, TSendSlot>& Slots()
{
  // The callbacks hold slots by reference; std::map keeps those valid when other slots are added,
  // and no slot is erased.
  static std::map<quint64, TSendSlot> sendSlots;
  return sendSlots;
}

TSendSlot* SlotOf(quint64 Service)
{
  auto found = Slots().find(Service);
  if (found == Slots().end()) {
    std::unique_ptr<TQSLServiceBackEnd> backEnd = QSLServiceFactory()(Service);
    // A refused service gets no slot, so the factory is asked again next time.
    if (!backEnd || !backEnd->Supports().SendQSO) {
      return nullptr;
    }
    found = Slots().emplace(Service, TSendSlot{std::move(backEnd), nullptr, {}}).first;
  }
  return &found->second;
}

bool ShowInfo(const TSendSlot& Slot)
{
  const TQZIniFile* store = ServiceIniFile();
  // Without a settings store, or without the entry, messages are shown.
  return store == nullptr || store->ReadBool(Slot.Service->Names().Section, QStringLiteral("ShowInfo"), true);
}

void AddMessage(const QString& Text)
{
  if (GLog != nullptr) {
    GLog->AddMessage(Text);
  }
}

void StartNext(TSendSlot& Slot);

void AdvanceSlot(TSendSlot& Slot)
{
  // Must come before StartNext, which does nothing while Running is set.
  Slot.Running.reset();
  StartNext(Slot);
}

// Main thread, after the request: the flag on acknowledgement, the message
// on request or on failure, then the next QSO of the queue.
void Complete(TSendSlot& Slot, const TSendToThread& Sender)
{
  const QString& sentField = Slot.Service->Names().SentField;
  // The log may have been taken away since the QSO was queued, so it is checked again.
  if (Sender.FSendResult && !sentField.isEmpty() && GLog != nullptr) {
    GLog->MarkSent(Sender.FKeyField, sentField);
  }
  if (!Sender.FSendResult || ShowInfo(Slot)) {
    AddMessage(Slot.Service->QSOAnswerLine(Sender.FRcvResult));
  }
  // The sender is freed once its thread has left this hand-off.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&Slot] { AdvanceSlot(Slot); }, Qt::QueuedConnection);
}

void StartNext(TSendSlot& Slot)
{
  // Allowing one sender per slot is what keeps the QSOs of a service in order.
  if (Slot.Running || Slot.Pending.empty()) {
    return;
  }
  TPending next = std::move(Slot.Pending.front());
  // The entry leaves the queue before its upload, and a failure does not put it back.
  Slot.Pending.pop_front();
  Slot.Running = std::make_unique<TSendToThread>(next.KeyField, *Slot.Service, std::move(next.SendInfo));
  // Set before Start, so that even a very quick upload finds its handler.
  Slot.Running->SetOnTerminate([&Slot](TThread* Sender) { Complete(Slot, *static_cast<TSendToThread*>(Sender)); });
  Slot.Running->Start();
}

}  // namespace

void SetSendToThreadLog(TSendToThreadLog* Log)
{
  GLog = Log;
}

void StartSendToThread(qint64 KeyField, quint64 Service)
{
  TSendSlot* slot = SlotOf(Service);
  // In these cases the QSO is skipped, not kept for later.
  if (slot == nullptr || GLog == nullptr || !HasLocalIPAddress()) {
    return;
  }
  const QByteArray record = GLog->GetQSOAsADIF(KeyField, Service);
  if (record.isEmpty()) {
    return;
  }
  if (ShowInfo(*slot)) {
    AddMessage(slot->Service->Names().MessageName + QStringLiteral(" QSO: \r\n") + DecodeText8(record));
  }
  // Goes through the queue even when the slot is idle, so it cannot overtake waiting QSOs.
  slot->Pending.push_back({KeyField, slot->Service->QSOBody(record)});
  StartNext(*slot);
}

void WaitForSendToThreads()
{
  for (auto& [service, slot] : Slots()) {
    // Running stays set until AdvanceSlot runs from the event loop. The wait must therefore
    // process messages; a plain sleep would never see it end.
    while (slot.Running || !slot.Pending.empty()) {
      SleepWithMessages(50);
    }
  }
}
