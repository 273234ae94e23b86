#include "refdata/SolarIndex.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/RegularQZ.h"
#include "Utils/StringUtils.h"

#include <mutex>

namespace {

std::mutex GIndexLock;
TSolarIndex GIndex;

const QString NotLoaded = QStringLiteral("Solar indexes are not loaded!");
const QString SolarSection = QStringLiteral("SolarIndex");
// A page shorter than this is no report (an error page, an empty answer).
constexpr int MinPageLength = 8;

QString ReadMainString(const QString& Ident, const QString& Default)
{
  const TQZIniFile* ini = MainIniFile();
  return ini != nullptr ? ini->ReadString(SolarSection, Ident, Default) : Default;
}

}  // namespace

TSolarIndex SolarIndex()
{
  std::lock_guard lock(GIndexLock);
  return GIndex;
}

void ResetSolarIndex()
{
  std::lock_guard lock(GIndexLock);
  GIndex = TSolarIndex();
}

void SetSolarIndex(int SFI, int A, const QString& UpdatedBy, double K)
{
  if (SFI < 0 || A < 0 || K < 0) {
    return;
  }
  std::lock_guard lock(GIndexLock);
  GIndex.FSFI = SFI;
  GIndex.FA = A;
  GIndex.FK = K;
  GIndex.FUpdated = QDateTime::currentDateTime();
  GIndex.FUpdatedBy = UpdatedBy;
}

bool SetSSN(int Value)
{
  if (Value < 0) {
    return false;
  }
  std::lock_guard lock(GIndexLock);
  GIndex.FSSN = Value;
  return true;
}

void SolarIndexLabel(const TSolarIndex& Index, QString& Text, QString& Hint)
{
  QStringList parts;
  if (Index.FSFI >= 0) {
    parts.append(QStringLiteral("SFI=") + QString::number(Index.FSFI));
  }
  if (Index.FA >= 0) {
    parts.append(QStringLiteral("A=") + QString::number(Index.FA));
  }
  if (Index.FK >= 0) {
    parts.append(QStringLiteral("K=") + QString::number(Index.FK, 'g', 15));
  }
  Text = parts.join(u' ');
  if (Text.isEmpty()) {
    Text = NotLoaded;
    Hint.clear();
    return;
  }
  Hint = QStringLiteral("Updated: ") + FormatDateByPattern(QStringLiteral("DD-MMM-YYYY"), true, Index.FUpdated.date()) +
         QStringLiteral(" at ") + Index.FUpdated.time().toString(QStringLiteral("hh:mm")) + QStringLiteral("\r\n") +
         QStringLiteral("Updated by: ") + Index.FUpdatedBy;
}

bool ParseSolarReport(const QString& Report, int& SFI, int& A, double& K)
{
  if (Report.length() < MinPageLength) {
    return false;
  }
  qint32 sfi = -1;
  qint32 a = -1;
  double k = -1;
  // The report runs over several lines; the mask reads it as one.
  QString text = Report;
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  if (ScanStringQZ(text, QStringLiteral("%10SSolar flux%p%d*A-index%p%d.*was%p%f."), {&sfi, &a, &k},
                   soMaskMayEndFirst) == 0) {
    return false;
  }
  SFI = sfi;
  A = a;
  K = k;
  return true;
}

int ParseSunspots(const QString& Xml)
{
  QString value;
  if (!GetXmlTagValue(Xml, QStringLiteral("sunspots"), false, value)) {
    return -1;
  }
  return StrToIntOrDefault(value.trimmed(), -1);
}

QString SolarReportURL()
{
  return ReadMainString(QStringLiteral("ReportURL"), QStringLiteral("https://services.swpc.noaa.gov/text/wwv.txt"));
}

QString SolarXmlURL()
{
  return ReadMainString(QStringLiteral("XmlURL"), QStringLiteral("https://www.hamqsl.com/solarxml.php"));
}

TGetSolarIndexThread::TGetSolarIndexThread(const QString& ReportURL, const QString& XmlURL)
    : FReportURL(ReportURL), FXmlURL(XmlURL)
{
}

TGetSolarIndexThread::~TGetSolarIndexThread()
{
  TerminateAndWait();
}

void TGetSolarIndexThread::TerminateRequested()
{
  FBreak = true;
}

void TGetSolarIndexThread::Execute()
{
  if (Terminated()) {
    return;
  }
  const QString report = QString::fromUtf8(HTTPGetText(FReportURL, 0, &FBreak, false));
  int sfi = -1;
  int a = -1;
  double k = -1;
  if (!Terminated() && ParseSolarReport(report, sfi, a, k)) {
    SetSolarIndex(sfi, a, FReportURL, k);
    TThreadHelper::SynchronizeSafe(this, [this] { emit IndexLoaded(); });
  }
  if (Terminated()) {
    return;
  }
  const QString xml = QString::fromUtf8(HTTPGetText(FXmlURL, 0, &FBreak, false));
  if (!Terminated() && xml.length() >= MinPageLength) {
    TThreadHelper::SynchronizeSafe(this, [this, &xml] {
      const int ssn = ParseSunspots(xml);
      if (SetSSN(ssn)) {
        emit SunspotsLoaded(ssn);
      }
    });
  }
}

namespace {

std::unique_ptr<TGetSolarIndexThread>& IndexThread()
{
  static std::unique_ptr<TGetSolarIndexThread> thread;
  return thread;
}

}  // namespace

TGetSolarIndexThread* StartGetSolarIndexThread()
{
  if (!FreeThreadIfFinished(IndexThread())) {
    return nullptr;
  }
  IndexThread() = std::make_unique<TGetSolarIndexThread>(SolarReportURL(), SolarXmlURL());
  IndexThread()->Start();
  return IndexThread().get();
}

TGetSolarIndexThread* GetSolarIndexThread()
{
  return IndexThread().get();
}

void FreeGetSolarIndexThread()
{
  IndexThread().reset();
}
