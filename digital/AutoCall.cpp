#include "digital/AutoCall.h"

#include "Utils/IniFile.h"

namespace {

quint64 GAutoCallMask = 0;

QStringList& GAutoCallList()
{
  static QStringList list;
  return list;
}

bool SameLetter(QChar A, QChar B)
{
  return A.toUpper() == B.toUpper();
}

// Set is the text between the brackets: characters and "a-z" ranges, all
// negated by a leading "!".
bool InCharSet(QChar C, QStringView Set)
{
  const bool negated = Set.startsWith(u'!');
  if (negated) {
    Set = Set.mid(1);
  }
  const QChar upper = C.toUpper();
  bool found = false;
  for (qsizetype i = 0; i < Set.size() && !found; ++i) {
    if (i + 2 < Set.size() && Set[i + 1] == u'-') {
      found = upper >= Set[i].toUpper() && upper <= Set[i + 2].toUpper();
      i += 2;
    } else {
      found = SameLetter(C, Set[i]);
    }
  }
  return found != negated;
}

bool MatchFrom(QStringView Call, QStringView Mask)
{
  while (!Mask.isEmpty()) {
    const QChar m = Mask.front();
    if (m == u'*') {
      const QStringView rest = Mask.mid(1);
      for (qsizetype i = 0; i <= Call.size(); ++i) {
        if (MatchFrom(Call.mid(i), rest)) {
          return true;
        }
      }
      return false;
    }
    if (Call.isEmpty()) {
      return false;
    }
    const qsizetype close = m == u'[' ? Mask.indexOf(u']', 1) : -1;
    if (close > 0) {
      if (!InCharSet(Call.front(), Mask.mid(1, close - 1))) {
        return false;
      }
      Mask = Mask.mid(close + 1);
    } else {
      if (m != u'?' && !SameLetter(m, Call.front())) {
        return false;
      }
      Mask = Mask.mid(1);
    }
    Call = Call.mid(1);
  }
  return Call.isEmpty();
}

}  // namespace

const std::vector<TAutoCallStatus>& AutoCallStatuses()
{
  static const std::vector<TAutoCallStatus> statuses = {
      {"NewCountry", true, 0x2000, "New country"},
      {"NewBandMode", false, 0x1000, "New band/mode"},
      {"NewBand", false, 0x800, "New band"},
      {"NewMode", false, 0x400, "New mode"},
      {"NewModeOnThisBand", false, 0x200, "New mode on this band"},
      {"NotCfm", false, 0x100, "Not cfm"},
      {"NotCfmBandMode", false, 0x80, "Not cfm band/mode"},
      {"NotCfmBand", false, 0x40, "Not cfm band"},
      {"NotCfmMode", false, 0x20, "Not cfm mode"},
      {"NotCfmModeOnThisBand", false, 0x10, "Not cfm mode on this band"},
      {"NewCall", false, 8, "New Call"},
      {"NewCall2", false, 4, "New Call(On Band)"},
      {"NewCall3", false, 2, "New Call (On Band+Mode)"},
  };
  return statuses;
}

quint64 ReadAutoCallMask(const TQZIniFile* IniFile)
{
  quint64 mask = 0;
  for (const TAutoCallStatus& status : AutoCallStatuses()) {
    const bool wanted = IniFile != nullptr
                            ? IniFile->ReadBool(AutoCallSection, QLatin1String(status.Key), status.Default)
                            : status.Default;
    if (wanted) {
      mask |= status.Bit;
    }
  }
  return mask;
}

QStringList ReadAutoCallList(const TQZIniFile* IniFile)
{
  if (IniFile == nullptr) {
    return {};
  }
  return IniFile->ReadString(AutoCallSection, AutoCallCallsKey, QString()).split(u';', Qt::SkipEmptyParts);
}

void WriteAutoCallList(TQZIniFile& IniFile, const QStringList& Calls)
{
  IniFile.WriteString(AutoCallSection, AutoCallCallsKey, Calls.join(u';'));
}

void LoadAutoCallSetup(const TQZIniFile* IniFile)
{
  GAutoCallMask = ReadAutoCallMask(IniFile);
  GAutoCallList() = ReadAutoCallList(IniFile);
}

quint64 AutoCallMask()
{
  return GAutoCallMask;
}

const QStringList& AutoCallList()
{
  return GAutoCallList();
}

bool CallMatchesMask(const QString& Call, const QString& Mask)
{
  return Call == Mask || MatchFrom(Call, Mask);
}

bool IsAlarmListCall(const QString& Call, const QStringList& List)
{
  for (const QString& entry : List) {
    if (CallMatchesMask(Call, entry)) {
      return true;
    }
  }
  return false;
}
