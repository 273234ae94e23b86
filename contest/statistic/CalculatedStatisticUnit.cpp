#include "contest/statistic/CalculatedStatisticUnit.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <atomic>

const QString CountryStatisticName = QStringLiteral("CountryStatistic");
const QString DupeQSOStatisticName = QStringLiteral("DupeQSO");

namespace {

const QByteArray VersionText = QByteArrayLiteral("Ver.1.1");
// A longer version text is not the text form.
constexpr qint32 MaxVersionLength = 50;
const QString AllSubKey = QStringLiteral("ALL");

std::atomic<bool> DXCCModeFlag{false};
std::atomic<bool> P150CFlag{false};

// The mode as the statistic counts it. Taken before the statistic's lock,
// since the mode table has a lock of its own.
QString CountedMode(const QString& Mode)
{
  return StatisticDXCCMode() ? GetModeDXCC(Mode) : Mode;
}

QString BandModeKey(const QString& Band, const QString& Mode)
{
  return Band + QLatin1Char('#') + Mode;
}

// A stored subkey value: a number (non-zero is True) or True/False in any
// letter case; nothing for anything else.
std::optional<bool> StoredBoolean(const QString& Value)
{
  bool isNumber = false;
  const double number = Value.toDouble(&isNumber);
  if (isNumber) {
    return number != 0;
  }
  if (Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (Value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  return std::nullopt;
}

QString TrimRight(const QString& Text)
{
  qsizetype end = Text.size();
  while (end > 0 && Text.at(end - 1).isSpace()) {
    --end;
  }
  return Text.left(end);
}

QString TrimLeft(const QString& Text)
{
  qsizetype start = 0;
  while (start < Text.size() && Text.at(start).isSpace()) {
    ++start;
  }
  return Text.mid(start);
}

}  // namespace

bool IsStatisticRowCall(const QString& Call)
{
  for (const char* name : StatisticRowCalls) {
    if (Call.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

QString StatisticRowCallsSQL()
{
  QStringList calls;
  for (const char* call : StatisticRowCalls) {
    calls << QLatin1Char('\'') + QLatin1String(call) + QLatin1Char('\'');
  }
  return calls.join(QStringLiteral(", "));
}

void SetStatisticDXCCMode(bool Value)
{
  DXCCModeFlag = Value;
}

bool StatisticDXCCMode()
{
  return DXCCModeFlag;
}

void SetStatisticP150C(bool Value)
{
  P150CFlag = Value;
}

bool StatisticP150C()
{
  return P150CFlag;
}

void ReadStatisticFlags(const TQZIniFile& MainSettings)
{
  const QString section = QStringLiteral("ColorOfCountryStatus");
  SetStatisticDXCCMode(MainSettings.ReadBool(section, QStringLiteral("DXCCMode"), false));
  SetStatisticP150C(MainSettings.ReadBool(section, QStringLiteral("P150C"), false));
}

TStatistic::TStatistic(quint8 ID, const QString& IDStr) : ID(ID), IDStr(IDStr)
{
  if (const TQZIniFile* settings = MainIniFile()) {
    DatePeriod.ReadDatePeriod(*settings, IDStr + QStringLiteral("DatePeriod"));
  }
}

void TStatistic::Clear()
{
  const std::lock_guard lock(FLock);
  List.clear();
}

bool TStatistic::IsEmpty() const
{
  const std::lock_guard lock(FLock);
  return List.isEmpty();
}

void TStatistic::Add(const QString& StatisticField, const QString& Band, double Date, bool IsCfm, const QString& Mode)
{
  if (StatisticField.isEmpty() || Band.isEmpty() || Mode.isEmpty()) {
    return;
  }
  if (Date > 0 &&
      ((DatePeriod.UseFrom() && Date < DatePeriod.FromDate()) || (DatePeriod.UseTo() && Date > DatePeriod.ToDate()))) {
    return;
  }
  const QString mode = CountedMode(Mode);
  const std::lock_guard lock(FLock);
  TSubKeys& subKeys = List[StatisticField];
  for (const QString& subKey : {AllSubKey, Band, mode, BandModeKey(Band, mode)}) {
    const auto found = subKeys.find(subKey);
    if (found == subKeys.end()) {
      subKeys.insert(subKey, IsCfm);
    } else if (IsCfm) {
      // A confirmation is never taken back.
      found.value() = true;
    }
  }
}

int TStatistic::GetStatus(const QString& StatisticField, const QString& Band, const QString& Mode) const
{
  const QString mode = CountedMode(Mode);
  const std::lock_guard lock(FLock);
  const auto key = List.constFind(StatisticField);
  if (key == List.constEnd()) {
    return stAllStatisticBits;
  }
  const TSubKeys& subKeys = key.value();
  int bits = stAllStatisticBits & ~stNewCountry;
  if (subKeys.value(AllSubKey, false)) {
    bits &= ~stNotCfm;
  }
  const auto bandMode = subKeys.constFind(BandModeKey(Band, mode));
  if (bandMode != subKeys.constEnd()) {
    bits &= ~(stNewModeOnThisBand | stNewMode | stNewBand | stNewBandMode);
    if (bandMode.value()) {
      return bits & ~(stNotCfmModeOnThisBand | stNotCfmMode | stNotCfmBand | stNotCfmBandMode);
    }
  }
  const auto band = subKeys.constFind(Band);
  if (band != subKeys.constEnd()) {
    bits &= ~(stNewBand | stNewBandMode);
    if (band.value()) {
      bits &= ~(stNotCfmBand | stNotCfmBandMode);
    }
  }
  const auto modeKey = subKeys.constFind(mode);
  if (modeKey != subKeys.constEnd()) {
    bits &= ~(stNewMode | stNewBandMode);
    if (modeKey.value()) {
      bits &= ~(stNotCfmMode | stNotCfmBandMode);
    }
  }
  return bits;
}

TAreaStatistic TStatistic::AreaStatistic(const QString& StatisticField) const
{
  const std::lock_guard lock(FLock);
  const auto key = List.constFind(StatisticField);
  if (key == List.constEnd()) {
    return asNew;
  }
  for (const bool confirmed : key.value()) {
    if (confirmed) {
      return asCfm;
    }
  }
  return asWkd;
}

TStatistic::TSubKeys TStatistic::SubKeys(const QString& StatisticField) const
{
  const std::lock_guard lock(FLock);
  return List.value(StatisticField);
}

int TStatistic::KeyCount() const
{
  const std::lock_guard lock(FLock);
  return int(List.size());
}

void TStatistic::SaveToStream(QIODevice& AStream) const
{
  QString text;
  {
    const std::lock_guard lock(FLock);
    for (auto key = List.constBegin(); key != List.constEnd(); ++key) {
      text += QLatin1Char('[') + key.key() + QStringLiteral("]\r\n");
      for (auto subKey = key.value().constBegin(); subKey != key.value().constEnd(); ++subKey) {
        text += subKey.key() + (subKey.value() ? QStringLiteral("=-1\r\n") : QStringLiteral("=0\r\n"));
      }
    }
  }
  QByteArray bytes(4, '\0');
  qToLittleEndian<qint32>(qint32(VersionText.size()), bytes.data());
  bytes += VersionText;
  bytes += EncodeText8(text);
  AStream.seek(0);
  AStream.write(bytes);
}

bool TStatistic::LoadFromStream(QIODevice& AStream)
{
  const std::lock_guard lock(FLock);
  List.clear();
  AStream.seek(0);
  const QByteArray lengthBytes = AStream.read(4);
  if (lengthBytes.size() != 4) {
    return false;
  }
  const qint32 length = qFromLittleEndian<qint32>(lengthBytes.constData());
  if (length < 0 || length > MaxVersionLength) {
    return false;
  }
  QByteArray version = AStream.read(length);
  const qsizetype zero = version.indexOf('\0');
  if (zero >= 0) {
    version.truncate(zero);
  }
  if (version != VersionText) {
    return false;
  }
  const QByteArray rest = AStream.readAll();
  if (!FEncoding) {
    FEncoding = DetectByteOrderMark(rest);
  }
  return LoadStatisticLines(DecodeTextFile(rest, *FEncoding));
}

bool TStatistic::LoadStatisticLines(const QString& Text)
{
  QString keyName;
  TSubKeys subKeys;
  bool pending = false;
  // A key already in the list is continued in place; a new one joins the list
  // when the next key opens or the text ends.
  const auto openKey = [&](const QString& Name) {
    if (pending) {
      List.insert(keyName, subKeys);
    }
    keyName = Name;
    pending = !List.contains(Name);
    subKeys = TSubKeys();
  };
  const auto currentKeys = [&]() -> TSubKeys& {
    if (!pending && !List.contains(keyName)) {
      pending = true;  // values before any key belong to the key ""
    }
    return pending ? subKeys : List[keyName];
  };
  for (const QString& rawLine : Text.split(QStringLiteral("\n"))) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line == QLatin1String("=") || line.startsWith(QLatin1Char(';'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      openKey(line.mid(1, line.size() - 2).trimmed());
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      continue;
    }
    const std::optional<bool> value = StoredBoolean(TrimLeft(line.mid(equals + 1)));
    if (!value) {
      return false;
    }
    TSubKeys& keys = currentKeys();
    const QString subKey = TrimRight(line.left(equals));
    if (!keys.contains(subKey)) {
      keys.insert(subKey, *value);
    }
  }
  if (pending) {
    List.insert(keyName, subKeys);
  }
  return true;
}
