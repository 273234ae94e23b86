#include "spotserver/WWWThread.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/StringUtils.h"
#include "Utils/UTCTime.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/SpotFiles.h"
#include "spotserver/SpotSink.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

const QString DefaultWebClusterName = QStringLiteral("DXWatch");

namespace {

// A fetch that has not ended after this many one-second looks has failed.
constexpr int MaxFetchLooks = 30;
// Lines of this length or less are never spot lines.
constexpr int MinSpotLineLength = 60;
constexpr int SoonMs = 100;
constexpr int LookAgainMs = 1000;

// The columns Begin..End (from 1, both included), trimmed.
QString Columns(const QString& Line, int Begin, int End)
{
  return Line.mid(Begin - 1, End - Begin + 1).trimmed();
}

bool ReadTwoDigits(const QString& Line, int Begin, int Limit, int& Value)
{
  bool valid = false;
  Value = Columns(Line, Begin, Begin + 1).toInt(&valid);
  return valid && Value >= 0 && Value < Limit;
}

bool LineFitsColumns(const QString& Line, const TWebClusterColumns& C)
{
  const int longest = std::max({C.SpotterBegin, C.SpotterEnd, C.DXCallBegin, C.DXCallEnd, C.FreqBegin, C.FreqEnd,
                                C.InfoBegin, C.InfoEnd, C.HourBegin + 2, C.MinBegin + 2});
  return Line.size() >= longest;
}

// The frequency column in Hz: kHz with "," or "." as separator; 0 when it
// holds no usable number.
quint64 ReadFreqHz(const QString& Text)
{
  const double kHz = StrToFloatLoose(Text, 0);
  const double hz = std::round(kHz * 1000);
  return hz > 0 && hz <= double(MaxSpotFreqHz) ? quint64(hz) : 0;
}

int ReadColumnSetting(const TQZIniFile& File, const QString& Ident, int Default)
{
  return File.ReadInteger(QString(), Ident, Default);
}

}  // namespace

TWebClusterSetup ReadWebClusterSetup(const TQZIniFile& File)
{
  TWebClusterSetup setup;
  TWebClusterColumns& c = setup.Columns;
  setup.Address = File.ReadString(QString(), QStringLiteral("Address"), QString());
  setup.ParseBegin = File.ReadString(QString(), QStringLiteral("ParseBegin"), setup.ParseBegin);
  setup.ParseEnd = File.ReadString(QString(), QStringLiteral("ParseEnd"), setup.ParseEnd);
  for (const auto& [ident, value] : {std::pair{"SpotterBegin", &c.SpotterBegin}, std::pair{"SpotterEnd", &c.SpotterEnd},
                                     std::pair{"FreqBegin", &c.FreqBegin}, std::pair{"FreqEnd", &c.FreqEnd},
                                     std::pair{"DXCallBegin", &c.DXCallBegin}, std::pair{"DXCallEnd", &c.DXCallEnd},
                                     std::pair{"InfoBegin", &c.InfoBegin}, std::pair{"InfoEnd", &c.InfoEnd},
                                     std::pair{"HourBegin", &c.HourBegin}, std::pair{"MinBegin", &c.MinBegin}}) {
    *value = ReadColumnSetting(File, QString::fromLatin1(ident), *value);
  }
  return setup;
}

bool CutWebSpotList(const QString& Page, const QString& ParseBegin, const QString& ParseEnd, QStringList& Lines)
{
  Lines.clear();
  const qsizetype begin = Page.indexOf(ParseBegin);
  if (ParseBegin.isEmpty() || begin < 0) {
    return false;
  }
  const qsizetype start = begin + ParseBegin.size();
  const qsizetype end = ParseEnd.isEmpty() ? -1 : Page.indexOf(ParseEnd);
  if (end < start) {
    return true;
  }
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  Lines = StripHtmlTags(Page.mid(start, end - start + 1)).split(lineBreak);
  return true;
}

bool ParseWebSpotLine(const QString& Line, const TWebClusterColumns& Columns, TSpot& Spot,
                      const TCompleteSpot& Complete, double Now)
{
  Spot.ClearData();
  int hour = 0;
  int minute = 0;
  if (!LineFitsColumns(Line, Columns) || !ReadTwoDigits(Line, Columns.HourBegin, 24, hour) ||
      !ReadTwoDigits(Line, Columns.MinBegin, 60, minute)) {
    return false;
  }
  const quint64 freq = ReadFreqHz(::Columns(Line, Columns.FreqBegin, Columns.FreqEnd));
  if (freq == 0) {
    return false;
  }
  Spot.SetSpotterCall(::Columns(Line, Columns.SpotterBegin, Columns.SpotterEnd));
  Spot.SetDXCall(::Columns(Line, Columns.DXCallBegin, Columns.DXCallEnd));
  Spot.Freq = freq;
  Spot.DateTimeSpot = SpotTimeToDateTime(hour, minute, Now);
  Spot.SetInfo(::Columns(Line, Columns.InfoBegin, Columns.InfoEnd));
  Complete(Spot, true);
  SetIOTAFromComment(Spot);
  return true;
}

// ---- TWWWThread

TWWWThread::TWWWThread(const QString& Address, bool ShowError, TThreadsafeString& Page)
    : FAddress(Address), FShowError(ShowError), FPage(Page)
{
}

TWWWThread::~TWWWThread()
{
  DoBreakReceive = true;
  TerminateAndWait();
}

void TWWWThread::Execute()
{
  FPage.SetStr(DecodeText8(HTTPGetText(FAddress, 0, &DoBreakReceive, FShowError)));
}

// ---- TWebClusterPoller

TWebClusterPoller::TWebClusterPoller(TSpotSink& Sink, const TQZIniFile& Settings, TAnswer Answer)
    : FSink(Sink), FSettings(Settings), FAnswer(std::move(Answer))
{
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &TWebClusterPoller::WWWClusterTimerTimer);
}

TWebClusterPoller::~TWebClusterPoller()
{
  StopWebPoll();
}

void TWebClusterPoller::StartWebPoll()
{
  StartTimer(SoonMs);
}

void TWebClusterPoller::StopWebPoll()
{
  FTimer.stop();
  FThread.reset();
}

void TWebClusterPoller::RearmWebPoll()
{
  StopWebPoll();
  FCounter = 0;
  FReceivedPage.Clear();
  if (Setup.Use && !Setup.LoadOnce) {
    // A period below one minute would poll the page without pause.
    const qint64 period = std::max(Setup.Minutes, 1) * MinuteMs;
    StartTimer(int(std::min<qint64>(period, std::numeric_limits<int>::max())));
  }
}

void TWebClusterPoller::WWWClusterTimerTimer()
{
  FTimer.stop();
  const QString name = ClusterName();
  const TQZIniFile file(WebClusterFile(FSink.DataFolder(), name));
  const TWebClusterSetup setup = ReadWebClusterSetup(file);
  if (!FReceivedPage.IsEmpty()) {
    ParsePage(name, setup);
    RearmWebPoll();
  } else if (!FThread || FThread->Finished()) {
    FThread.reset();
    if (FCounter != 0) {
      SendAnswer(QStringLiteral("Nothing received!"), name);
      RearmWebPoll();
      return;
    }
    const bool showError = FSettings.ReadBool(QStringLiteral("MainSetup"), QStringLiteral("ShowErrorInternet"), false);
    FThread = std::make_unique<TWWWThread>(setup.Address, showError, FReceivedPage);
    FThread->Start();
    StartTimer(SoonMs);
    FCounter = 1;
  } else if (FCounter >= MaxFetchLooks) {
    SendAnswer(QStringLiteral("Nothing received!"), name);
    RearmWebPoll();
  } else {
    ++FCounter;
    StartTimer(LookAgainMs);
  }
}

QString TWebClusterPoller::ClusterName() const
{
  return FSettings.ReadString(QStringLiteral("WWWClusterSetup"), QStringLiteral("ClusterName"), DefaultWebClusterName);
}

// The page's spots go to the sink under the spot-file mutex, so the main
// program takes all spots of one page at once.
void TWebClusterPoller::ParsePage(const QString& Name, const TWebClusterSetup& Setup)
{
  FTimer.stop();
  FCounter = 0;
  SendAnswer(QStringLiteral("Begin get spots"), Name);
  QStringList lines;
  if (!CutWebSpotList(FReceivedPage.GetStrAndClear(), Setup.ParseBegin, Setup.ParseEnd, lines)) {
    SendAnswer(QStringLiteral("Can not parse rcvd str!"), Name);
    return;
  }
  const TSpotFileLock lock(FSink.SpotFileMutex(), WaitInfinite);
  const TCompleteSpot complete = FSink.SpotCompletion();
  int count = 0;
  TSpot spot;
  for (const QString& line : lines) {
    if (line.size() <= MinSpotLineLength ||
        !ParseWebSpotLine(line, Setup.Columns, spot, complete, DateTimeToSerial(NowUTC()))) {
      continue;
    }
    spot.SpotSource = ssWWWCluster;
    spot.Skimmer = false;
    FSink.WriteSpotToFiles(spot);
    ++count;
    SendAnswer(QStringLiteral("Parse spot ") + QString::number(count), Name);
  }
  SendAnswer(QStringLiteral("End get spots"), Name);
}

void TWebClusterPoller::StartTimer(int Milliseconds)
{
  FTimer.start(Milliseconds);
}

void TWebClusterPoller::SendAnswer(const QString& Text, const QString& Name)
{
  FAnswer(QStringLiteral("WWWSpotCount:") + Text + QStringLiteral(" [") + Name + u']');
}
