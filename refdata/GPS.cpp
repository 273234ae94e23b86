#include "refdata/GPS.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "refdata/GPSComPort.h"

#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <cmath>
#include <ctime>
#include <vector>

namespace {

constexpr quint32 cOpenTimeout = 5000;
const QString cSettingsSection = QStringLiteral("GPSSettingForm");

// The sentence type of an identifier such as "GPRMC" or "GNGGA": the three
// letters after a two-letter talker; empty for proprietary ("P...") ones.
QString SentenceType(const QString& Identifier)
{
  if (Identifier.size() != 5 || Identifier.startsWith(QLatin1Char('P'))) {
    return QString();
  }
  return Identifier.mid(2);
}

bool ToDouble(const QString& Text, double& Value)
{
  bool ok = false;
  Value = Text.toDouble(&ok);
  return ok;
}

// "4807.038" as degrees: the characters before the last two digits ahead of
// the "." are degrees, the rest minutes.
bool CoordinateToDegrees(const QString& Text, double& Degrees)
{
  int point = Text.indexOf(QLatin1Char('.'));
  if (point < 0) {
    point = int(Text.size());
  }
  if (point < 2) {
    return false;
  }
  double whole = 0;
  double minutes = 0;
  const QString degreeText = Text.left(point - 2);
  if (!degreeText.isEmpty() && !ToDouble(degreeText, whole)) {
    return false;
  }
  if (!ToDouble(Text.mid(point - 2), minutes)) {
    return false;
  }
  Degrees = whole + minutes / 60.0;
  return true;
}

// hhmmss[.ss] and ddmmyy as UTC; invalid when either does not convert.
QDateTime FixDateTime(const QString& Time, const QString& Date)
{
  if (Time.size() < 6 || Date.size() != 6) {
    return QDateTime();
  }
  const QTime time(Time.mid(0, 2).toInt(), Time.mid(2, 2).toInt(), Time.mid(4, 2).toInt());
  const QDate date(2000 + Date.mid(4, 2).toInt(), Date.mid(2, 2).toInt(), Date.mid(0, 2).toInt());
  if (!time.isValid() || !date.isValid()) {
    return QDateTime();
  }
  return QDateTime(date, time, Qt::UTC);
}

struct TGPSListeners {
  std::vector<std::function<void(TGPS&)>> Fix;
  std::vector<std::function<void()>> LinkLost;
};

TGPSListeners& Listeners()
{
  static TGPSListeners listeners;
  return listeners;
}

std::unique_ptr<TGPS>& ProgramReceiver()
{
  static std::unique_ptr<TGPS> receiver;
  return receiver;
}

void NotifyLinkLost()
{
  for (const auto& listener : Listeners().LinkLost) {
    listener();
  }
}

}  // namespace

TGPSPortSettings ReadGPSPortSettings(const TQZIniFile& Ini)
{
  TGPSPortSettings s;
  s.PortName = Ini.ReadString(cSettingsSection, QStringLiteral("PortComboBox_Text"), s.PortName);
  s.BaudRate = Ini.ReadInteger(cSettingsSection, QStringLiteral("BaudRateComboBox_ItemIndex"), s.BaudRate);
  s.DataBits = Ini.ReadInteger(cSettingsSection, QStringLiteral("DataBitsComboBox_ItemIndex"), s.DataBits);
  s.Parity = Ini.ReadInteger(cSettingsSection, QStringLiteral("ParityComboBox_ItemIndex"), s.Parity);
  s.StopBits = Ini.ReadInteger(cSettingsSection, QStringLiteral("StopBitsComboBox_ItemIndex"), s.StopBits);
  s.DTRControl = Ini.ReadInteger(cSettingsSection, QStringLiteral("DTRControlComboBox_ItemIndex"), s.DTRControl);
  s.RTSControl = Ini.ReadInteger(cSettingsSection, QStringLiteral("RTSControlComboBox_ItemIndex"), s.RTSControl);
  return s;
}

const QStringList& GPSBaudRateItems()
{
  static const QStringList items = {QStringLiteral("110"),    QStringLiteral("300"),    QStringLiteral("600"),
                                    QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),
                                    QStringLiteral("9600"),   QStringLiteral("14400"),  QStringLiteral("19200"),
                                    QStringLiteral("38400"),  QStringLiteral("56000"),  QStringLiteral("57600"),
                                    QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")};
  return items;
}

bool NmeaChecksumValid(const QString& Sentence)
{
  const int star = Sentence.indexOf(QLatin1Char('*'));
  if (star < 0) {
    return false;
  }
  int start = 0;
  if (Sentence.startsWith(QLatin1Char('$')) || Sentence.startsWith(QLatin1Char('!'))) {
    start = 1;
  }
  quint8 sum = 0;
  for (int i = start; i < star; ++i) {
    sum ^= quint8(Sentence[i].unicode());
  }
  const QString expected = QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
  return Sentence.mid(star + 1, 2) == expected;
}

QString FixProgressText(int Code)
{
  switch (Code) {
    case 1:
      return QStringLiteral("Fix not available");
    case 2:
      return QStringLiteral("2D Fix");
    case 3:
      return QStringLiteral("3D Fix");
    default:
      return QStringLiteral("--");
  }
}

QString FixQualityText(int Code)
{
  switch (Code) {
    case 0:
      return QStringLiteral("Fix Not Valid");
    case 1:
      return QStringLiteral("GPS Fix (SPS)");
    case 2:
      return QStringLiteral("DGPS");
    case 3:
      return QStringLiteral("PPS Fix");
    case 6:
      return QStringLiteral("Estimated");
    case 7:
      return QStringLiteral("Manual Input");
    case 8:
      return QStringLiteral("Simulation Mode");
    default:
      return QStringLiteral("--");
  }
}

TGPS::TGPS() : fTimer(std::make_unique<QTimer>())
{
  fTimer->setInterval(int(fTimeout));
  QObject::connect(fTimer.get(), &QTimer::timeout, [this] { WatchdogExpired(); });
}

TGPS::~TGPS()
{
  DisconnectComPort();
}

bool TGPS::ConnectComPort(const TGPSPortSettings& Settings)
{
  DisconnectComPort();
  CPort = std::make_unique<TGPSComPort>();
  if (!CPort->Open(Settings)) {
    CPort.reset();
    MSG(QStringLiteral("GPS: Error open COM port!\r\n") + Settings.PortName, QStringLiteral("Error"));
    return false;
  }
  CPort->OnBytes = [this](const QByteArray& Bytes) { ReceiveBytes(Bytes); };
  SetTimeout(cOpenTimeout);
  fTimer->start();
  return true;
}

void TGPS::DisconnectComPort()
{
  if (CPort) {
    fTimer->stop();
    CPort->OnBytes = nullptr;
    CPort->Close();
    CPort.reset();
  }
}

bool TGPS::Connected() const
{
  return CPort && CPort->IsOpen();
}

void TGPS::SetTimeout(quint32 Milliseconds)
{
  fTimeout = Milliseconds;
  fTimer->setInterval(int(Milliseconds));
}

void TGPS::ReceiveBytes(const QByteArray& Bytes)
{
  for (const char c : Bytes) {
    if (c == '$') {
      fMsgBuffer = QStringLiteral("$");
    } else if (c == '\n') {
      continue;
    } else if (c == '\r') {
      const QString sentence = fMsgBuffer;
      fMsgBuffer.clear();
      Accepted(sentence);
    } else {
      fMsgBuffer.append(QLatin1Char(c));
    }
  }
}

bool TGPS::Accepted(const QString& Sentence)
{
  if (CPort) {
    fTimer->start();
  }
  const int oldProg = fFixProgIdx;
  const quint32 oldQual = fFixQalIdx;
  const bool wasValid = fFixValid;
  bool result = false;
  if (!NmeaChecksumValid(Sentence)) {
    fError = QStringLiteral("Checksum failed");
  } else {
    fNmeaSen = Sentence;
    QString body = Sentence;
    const int start = std::max(body.indexOf(QLatin1Char('$')), body.indexOf(QLatin1Char('!')));
    body = body.mid(start + 1);
    body.truncate(body.indexOf(QLatin1Char('*')));
    const QStringList fields = body.split(QLatin1Char(','));
    A = TDataArray();
    for (int i = 0; i < int(A.size()) && i < fields.size(); ++i) {
      A[i] = fields[i];
    }
    result = HandleFields();
  }
  FireChanges(result, wasValid, oldProg, oldQual);
  return result;
}

bool TGPS::HandleFields()
{
  const QString type = SentenceType(A[0]);
  if (type == QLatin1String("RMC")) {
    return ReadRMC();
  }
  if (type == QLatin1String("GGA")) {
    return ReadGGA();
  }
  if (type == QLatin1String("GSA")) {
    return ReadGSA();
  }
  return true;
}

bool TGPS::ReadRMC()
{
  fFixValid = A[2] == QLatin1String("A");
  if (!fFixValid) {
    return true;
  }
  fDateTime = FixDateTime(A[1], A[9]);
  double lat = 0;
  double lon = 0;
  double speed = 0;
  double course = 0;
  bool ok = CoordinateToDegrees(A[3], lat) && CoordinateToDegrees(A[5], lon) && ToDouble(A[7], speed);
  // A receiver standing still may leave the course empty.
  ok = ok && (A[8].isEmpty() || ToDouble(A[8], course));
  double variation = 0;
  const bool hasVariation = !A[10].isEmpty();
  ok = ok && (!hasVariation || ToDouble(A[10], variation));
  if (!ok) {
    fError = QStringLiteral("GPRMC is invalid");
    return false;
  }
  fLatInDeg = A[4] == QLatin1String("S") ? -lat : lat;
  fLonInDeg = A[6] == QLatin1String("W") ? -lon : lon;
  fSOG = speed;
  fCOG = course;
  fHasMagVar = hasVariation;
  fMagVar = A[11] == QLatin1String("W") ? -variation : variation;
  return true;
}

bool TGPS::ReadGGA()
{
  bool ok = false;
  const int quality = A[6].toInt(&ok);
  if (!ok || quality < 0) {
    fError = QStringLiteral("GPGGA is invalid");
    return false;
  }
  fFixQalIdx = quint32(quality);
  fFixValid = quality != 0;
  if (!fFixValid) {
    return true;
  }
  const quint32 satellites = A[7].toUInt(&ok);
  double altitude = 0;
  ok = ok && ToDouble(A[9], altitude) && !A[10].isEmpty();
  double geoid = 0;
  const bool hasGeoid = !A[11].isEmpty();
  ok = ok && (!hasGeoid || (ToDouble(A[11], geoid) && !A[12].isEmpty()));
  double age = 0;
  const bool isDGPS = !A[13].isEmpty() && !A[14].isEmpty();
  ok = ok && (!isDGPS || ToDouble(A[13], age));
  if (!ok) {
    fError = QStringLiteral("GPGGA is invalid");
    return false;
  }
  fFixSatCount = satellites;
  fAltitude = altitude;
  fAltUnits = A[10][0];
  fHasGeoidDelta = hasGeoid;
  if (hasGeoid) {
    fGeoidDelta = geoid;
    fDeltaUnits = A[12][0];
  }
  fIsDGPS = isDGPS;
  if (isDGPS) {
    fAgeDGPS = age;
    fStnDGPS = A[14];
  }
  return true;
}

bool TGPS::ReadGSA()
{
  if (A[1] == QLatin1String("A")) {
    fFixMode = QStringLiteral("Automatic");
  } else if (A[1] == QLatin1String("V")) {
    fFixMode = QStringLiteral("Manual");
  } else {
    fFixMode = QStringLiteral("Not defined");
  }
  bool ok = false;
  const int code = A[2].toInt(&ok);
  if (!ok) {
    fError = QStringLiteral("GPGSA is invalid");
    return false;
  }
  fFixProgIdx = code;
  fFixValid = code > 1;
  fFixPrnSet.reset();
  fHDOP = fVDOP = fPDOP = 100;
  if (code <= 1) {
    return true;
  }
  for (int i = 3; i <= 14; ++i) {
    bool isNumber = false;
    const int prn = A[i].toInt(&isNumber);
    if (isNumber && prn >= 0 && prn <= 31) {
      fFixPrnSet.set(size_t(prn));
    }
  }
  if (!ToDouble(A[15], fPDOP) || !ToDouble(A[16], fHDOP) || !ToDouble(A[17], fVDOP)) {
    fError = QStringLiteral("GPGSA is invalid");
    return false;
  }
  return true;
}

void TGPS::FireChanges(bool Result, bool WasValid, int OldProg, quint32 OldQual)
{
  if (WasValid && !fFixValid) {
    if (OnFixLoss) {
      OnFixLoss(*this);
    }
    if (fAlarm) {
      SoundFixLoss();
    }
  }
  if (!Result) {
    if (OnErr) {
      OnErr(*this, fError);
    }
    if (fBeep && Sounds != nullptr) {
      Sounds->Beep();
    }
    return;
  }
  if (OnSen) {
    OnSen(*this, A[0], A);
  }
  if (SentenceType(A[0]) == QLatin1String("RMC") && fFixValid && OnFix) {
    OnFix(*this, Latitude(), Longitude(), Speed(), fCOG);
  }
  if (fFixProgIdx != OldProg && OnProg) {
    OnProg(*this, FixProgressText(fFixProgIdx), fFixProgIdx);
  }
  if (fFixQalIdx != OldQual && OnQal) {
    OnQal(*this, FixQualityText(int(fFixQalIdx)), int(fFixQalIdx));
  }
}

void TGPS::SoundFixLoss()
{
  if (Sounds != nullptr) {
    Sounds->PlayTones({{750, 500}, {1000, 700}, {750, 500}}, 25);
  }
}

void TGPS::WatchdogExpired()
{
  fTimer->stop();
  if (OnComLoss) {
    OnComLoss(*this);
  }
}

bool TGPS::SetSysClock()
{
  if (!fFixValid || !fDateTime.isValid()) {
    return false;
  }
  const qint64 ms = fDateTime.toMSecsSinceEpoch();
  timespec ts{};
  ts.tv_sec = time_t(ms / 1000);
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

double TGPS::InFloatUnits(double Degrees) const
{
  switch (fFloatUnits) {
    case Min:
      return Degrees * 60;
    case Sec:
      return Degrees * 3600;
    case Rad:
      return Degrees * M_PI / 180;
    default:
      return Degrees;
  }
}

double TGPS::Speed() const
{
  switch (fUnits) {
    case Statute:
      return fSOG * 1.150779;
    case Metric:
      return fSOG * 1.852;
    default:
      return fSOG;
  }
}

double TGPS::GetAltitude() const
{
  if (fAltUnits == QLatin1Char('M') && fUnits == Metric) {
    return fAltitude;
  }
  return fAltitude * 3.2808;
}

void TGPS::GDOP(double& HDOP, double& VDOP, double& PDOP) const
{
  HDOP = fHDOP;
  VDOP = fVDOP;
  PDOP = fPDOP;
}

namespace {

void SplitDegrees(double Value, int& Deg, int& Min, int& Sec)
{
  Deg = int(std::trunc(Value));
  const double minutes = (std::fabs(Value) - std::trunc(std::fabs(Value))) * 60;
  Min = int(std::trunc(minutes));
  Sec = int(std::trunc((minutes - std::trunc(minutes)) * 60));
}

}  // namespace

void TGPS::LatInDegMinSec(int& Deg, int& Min, int& Sec) const
{
  SplitDegrees(fLatInDeg, Deg, Min, Sec);
}

void TGPS::LonInDegMinSec(int& Deg, int& Min, int& Sec) const
{
  SplitDegrees(fLonInDeg, Deg, Min, Sec);
}

QString TGPS::PositionText(double Degrees, bool IsLat) const
{
  double seconds = Degrees * 3600;
  if (seconds >= 648000) {
    seconds -= 1296000;
  }
  QString hemisphere;
  if (IsLat) {
    hemisphere = seconds > 0 ? QStringLiteral("N") : QStringLiteral("S");
  } else {
    hemisphere = seconds > 0 ? QStringLiteral("E") : QStringLiteral("W");
  }
  const qint64 s = std::llround(std::fabs(seconds));
  const qint64 deg = s / 3600;
  const qint64 min = s % 3600 / 60;
  const qint64 sec = s % 60;
  const qint64 hundredths = std::llround(sec * 1.667);
  switch (fStrFormat) {
    case DDMMSS:
      return QString::asprintf("%s %lld %.2lld %.2lld", qPrintable(hemisphere), deg, min, sec);
    case DDMMmm:
      return QString::asprintf("%s %lld %.2lld.%.2lld", qPrintable(hemisphere), deg, min, hundredths);
    default:
      return QString::asprintf("%s %.4f", qPrintable(hemisphere), std::fabs(seconds / 3600));
  }
}

QString TGPS::GetLatAsStr() const
{
  return fFixValid ? PositionText(fLatInDeg, true) : QStringLiteral("--");
}

QString TGPS::GetLonAsStr() const
{
  return fFixValid ? PositionText(fLonInDeg, false) : QStringLiteral("--");
}

// ---- The program's receiver

void AddGPSFixListener(std::function<void(TGPS&)> Listener)
{
  Listeners().Fix.push_back(std::move(Listener));
}

void AddGPSLinkLostListener(std::function<void()> Listener)
{
  Listeners().LinkLost.push_back(std::move(Listener));
}

bool StartGPS(const TQZIniFile& GPSIni, const TGPSSounds* Sounds)
{
  StopGPS();
  auto receiver = std::make_unique<TGPS>();
  receiver->fAlarm = true;
  receiver->fBeep = true;
  receiver->Sounds = Sounds;
  receiver->OnFix = [](TGPS& Sender, double, double, double, double) {
    for (const auto& listener : Listeners().Fix) {
      listener(Sender);
    }
  };
  receiver->OnFixLoss = [](TGPS&) { NotifyLinkLost(); };
  receiver->OnComLoss = [](TGPS&) { NotifyLinkLost(); };
  if (!receiver->ConnectComPort(ReadGPSPortSettings(GPSIni))) {
    return false;
  }
  ProgramReceiver() = std::move(receiver);
  return true;
}

QString GPSIniFileName()
{
  return DataPath(QStringLiteral("INI/GPS.ini"));
}

bool StartGPS(const TGPSSounds* Sounds)
{
  const TQZIniFile ini(GPSIniFileName());
  return StartGPS(ini, Sounds);
}

void StopGPS()
{
  if (ProgramReceiver()) {
    ProgramReceiver().reset();
    NotifyLinkLost();
  }
}

TGPS* GPSReceiver()
{
  return ProgramReceiver().get();
}
