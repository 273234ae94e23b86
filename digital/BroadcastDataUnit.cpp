#include "digital/BroadcastDataUnit.h"

#include "Utils/StringUtils.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgQSO.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "station/Trx.h"

#include <cmath>

namespace {

constexpr double TenHzPerMHz = 100000.0;
constexpr int MinADIFLength = 10;
const QString ADIFCommandHeader = QStringLiteral("<command:3>Log<parameters:");

QString Element(const QString& Text, const char* Tag, bool HtmlDecode = false)
{
  QString value;
  GetXmlTagValue(Text, QLatin1String(Tag), HtmlDecode, value);
  return value;
}

// A frequency in units of 10 Hz; 0 for a text that is not a whole number.
quint64 TenHzElement(const QString& Text, const char* Tag)
{
  bool ok = false;
  const qint64 value = Element(Text, Tag).trimmed().toLongLong(&ok);
  return ok && value > 0 ? quint64(value) : 0;
}

// A contact's moment: its "YYYY-MM-DD HH:MM:SS" UTC timestamp; invalid when
// it has none that reads.
QDateTime ContactTime(const QString& Contact)
{
  const QDateTime local =
      QDateTime::fromString(Element(Contact, "timestamp").trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return local.isValid() ? QDateTime(local.date(), local.time(), Qt::UTC) : QDateTime();
}

// The ADIF text behind an optional "<command:3>Log<parameters:N>" header.
QString ADIFPart(const QString& Text)
{
  const int header = int(Text.indexOf(ADIFCommandHeader, 0, Qt::CaseInsensitive));
  if (header < 0) {
    return Text;
  }
  const int digits = header + int(ADIFCommandHeader.size());
  const int close = int(Text.indexOf(u'>', digits));
  if (close < 0) {
    return Text;
  }
  bool ok = false;
  const int length = Text.mid(digits, close - digits).toInt(&ok);
  return Text.mid(close + 1, ok && length > 0 ? length : 0);
}

TTrxData* Radio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

}  // namespace

TBroadcastDataServer::TBroadcastDataServer(TDigitalLinks& Links, TAcceptBroadcastData AcceptBroadcastData,
                                           const QString& Port, TListenInterface ListenInterface)
    : FLinks(Links),
      FAcceptBroadcastData(AcceptBroadcastData),
      FSpool(Links, QStringLiteral("Broadcast") + Port),
      FServer(std::make_unique<TUDPServer>(Port, ListenInterface))
{
  LogUndone();
  FServer->OnRecvBatch = [this](TThread* Sender, std::vector<TReceivedDatagram>& Batch) { PostBatch(Sender, Batch); };
  FServer->OnError = [this, Port](TThread* Sender, int, const QString& ErrorMsg) {
    TThreadHelper::QueueSafe(&FPostContext, Sender, [this, Port, ErrorMsg] {
      FLinks.ReportProblem(QStringLiteral("Broadcast listener"),
                           QStringLiteral("Broadcast listener on port %1: %2").arg(Port, ErrorMsg));
    });
  };
  FServer->Start();
}

TBroadcastDataServer::~TBroadcastDataServer()
{
  FServer.reset();
}

// The contacts are marked done only once every datagram of the batch has
// asked for its write.
void TBroadcastDataServer::PostBatch(TThread* Sender, std::vector<TReceivedDatagram>& Batch)
{
  std::vector<QByteArray> datagrams;
  std::vector<TIntakeEntry> contacts;
  for (TReceivedDatagram& datagram : Batch) {
    if (CarriesContact(datagram.Data)) {
      contacts.push_back({0, datagram.Sender, datagram.Data});
    }
    datagrams.push_back(std::move(datagram.Data));
  }
  FSpool.Append(contacts);
  TThreadHelper::QueueSafe(&FPostContext, Sender,
                           [this, datagrams = std::move(datagrams), contacts = std::move(contacts)] {
                             for (const QByteArray& datagram : datagrams) {
                               SocketData(datagram);
                             }
                             FSpool.MarkDoneAfterWrites(contacts);
                           });
}

bool TBroadcastDataServer::CarriesContact(const QByteArray& Datagram) const
{
  const QByteArray lower = Datagram.toLower();
  return ((FAcceptBroadcastData & bstContact_N1MM) && lower.contains("<contactinfo")) ||
         ((FAcceptBroadcastData & bstContact_ADIF) && lower.contains("<eor>"));
}

void TBroadcastDataServer::LogUndone()
{
  const std::vector<TIntakeEntry> undone = FSpool.TakeUndone();
  for (const TIntakeEntry& entry : undone) {
    const QString text = DecodeText8(entry.Data);
    if (FAcceptBroadcastData & bstContact_N1MM) {
      TakeContact(text);
    }
    if (FAcceptBroadcastData & bstContact_ADIF) {
      TakeADIF(text);
    }
  }
  FSpool.MarkDoneAfterWrites(undone);
}

void TBroadcastDataServer::SocketData(const QByteArray& Buff)
{
  const QString text = DecodeText8(Buff);
  if (FAcceptBroadcastData & bstRadio_N1MM) {
    TakeRadio(text);
  }
  if (FAcceptBroadcastData & bstContact_N1MM) {
    TakeContact(text);
  }
  if ((FAcceptBroadcastData & bstSpots_N1MM) && !TakeSpot(text)) {
    return;
  }
  if (FAcceptBroadcastData & bstContact_ADIF) {
    TakeADIF(text);
  }
}

void TBroadcastDataServer::TakeRadio(const QString& Text)
{
  QString radio;
  if (!GetXmlTagValue(Text, QStringLiteral("RadioInfo"), false, radio)) {
    return;
  }
  if (const quint64 freq = TenHzElement(radio, "Freq"); freq != 0) {
    emit FLinks.RadioFreqReceived(freq * 10);
  }
  if (const QString mode = Element(radio, "Mode"); !mode.isEmpty()) {
    emit FLinks.RadioModeReceived(mode);
  }
}

void TBroadcastDataServer::TakeContact(const QString& Text)
{
  if (!FLinks.Peer().QSOEntryOpen()) {
    return;
  }
  QString contact;
  if (!GetXmlTagValue(Text, QStringLiteral("contactinfo"), false, contact)) {
    QString lookup;
    if (GetXmlTagValue(Text, QStringLiteral("lookupinfo"), false, lookup)) {
      emit FLinks.EntryCallReceived(Element(lookup, "call"));
    }
    return;
  }
  TTrxData* radio = Radio();
  const double radioHz = radio != nullptr ? double(radio->TrxFreqTx()) : 0;
  const quint64 tx = TenHzElement(contact, "txfreq");
  const quint64 rx = TenHzElement(contact, "rxfreq");
  const double txHz = tx != 0 ? double(tx) * 10 : radioHz;
  const double rxHz = rx != 0 ? double(rx) * 10 : radioHz;
  const QString call = Element(contact, "call");
  TLogRecord values = NewExtProgRecord(FLinks, txHz, rxHz);
  SetLogFrequencies(values, txHz, rxHz);
  SetLogField(values, "BandADIF_Rx", values[size_t(GetFieldTagIndex(QStringLiteral("BandADIF")))]);
  // The contact carries one moment: the QSO starts and ends at it.
  if (const QDateTime moment = ContactTime(contact); moment.isValid()) {
    const double serial = DateTimeToSerial(moment);
    for (const auto& [date, time] : {std::pair("DateQSO", "TimeQSO"), std::pair("DateQSO_Off", "TimeQSO_Off")}) {
      SetLogField(values, date, std::trunc(serial));
      SetLogField(values, time, serial - std::trunc(serial));
    }
  }
  SetLogFieldIfAny(values, "Call", call);
  SetLogFieldIfAny(values, "WWLoc", Element(contact, "gridsquare"));
  SetLogMode(values, Element(contact, "mode"));
  SetLogFieldIfAny(values, "RSTS", Element(contact, "snt"));
  SetLogFieldIfAny(values, "RSTR", Element(contact, "rcv"));
  SetLogFieldIfAny(values, "Name", Element(contact, "name"));
  SetLogFieldIfAny(values, "Info", Element(contact, "comment"));
  InsertExtProgQSO(FLinks, values, QStringLiteral("a broadcast contact"));
}

bool TBroadcastDataServer::TakeSpot(const QString& Text)
{
  QString spot;
  if (!GetXmlTagValue(Text, QStringLiteral("spot"), false, spot)) {
    return true;
  }
  const QString call = Element(spot, "dxcall");
  const quint64 freq = quint64(std::max(0.0, StrToFloatLoose(Element(spot, "frequency"), 0) * 1000));
  if (call.isEmpty() || freq == 0) {
    return false;
  }
  // A spot that is withdrawn ("delete") must not come back as a new one.
  const QString action = Element(spot, "action").trimmed();
  if (!action.isEmpty() && action.compare(QLatin1String("add"), Qt::CaseInsensitive) != 0) {
    return true;
  }
  QString mode = Element(spot, "mode");
  if (mode == QLatin1String("LSB") || mode == QLatin1String("USB")) {
    mode = QStringLiteral("SSB");
  }
  emit FLinks.SpotReceived(call, mode, 1, Element(spot, "comment", true), Element(spot, "spottercall"), freq);
  return true;
}

void TBroadcastDataServer::TakeADIF(const QString& Text)
{
  if (Text.size() <= MinADIFLength) {
    return;
  }
  const QByteArray adif = EncodeText8(ADIFPart(Text));
  if (adif.size() <= MinADIFLength) {
    return;
  }
  InsertExtProgADIF(FLinks, adif, [&Links = FLinks](const TIntakeResult* Result) {
    if (Result == nullptr || !Result->Error.isEmpty()) {
      Links.ReportProblem(QStringLiteral("Broadcast ADIF"),
                          QStringLiteral("ADIF contact not logged: %1")
                              .arg(Result == nullptr ? QStringLiteral("no log is open") : Result->Error));
    }
  });
}

std::unique_ptr<TBroadcastDataServerBase> TBroadcastDataServerMaker::CreateBroadcastDataServer(
    int Accept, TListenInterface Interface, quint16 Port) const
{
  return std::make_unique<TBroadcastDataServer>(FLinks, Accept, QString::number(Port), Interface);
}
