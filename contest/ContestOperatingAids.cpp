#include "contest/ContestOperatingAids.h"

#include "Utils/MessageBox.h"
#include "contest/ContestCfg.h"

#include <mutex>

namespace {

constexpr double TenMinutes = 10.0 / 1440;
constexpr double OneHour = 1.0 / 24;
constexpr int ChangesPerHour = 10;

bool AskBandChange(const QString& Text)
{
  return MSG(Text, QStringLiteral("Warning!"), mbOKCancel | mbIconWarning) == idOK;
}

void TenMinutesRule(double Now)
{
  TLastBand& last = LastBand();
  if (Now - last.TimeBandSet >= TenMinutes || AskBandChange(QStringLiteral("10 min rule!\r\nChange band?"))) {
    last.TimeBandSet = Now;
  }
}

void TenChangesPerHourRule(double Now)
{
  TLastBand& last = LastBand();
  int& count = BandChangeCount();
  const bool sameHour = Now - last.TimeBandSet < OneHour;
  if (sameHour && count == ChangesPerHour) {
    // After OK the count passes the limit, so the hour asks no more.
    if (AskBandChange(QStringLiteral("10 changes per hour rule!\r\nChange band?"))) {
      ++count;
    }
  } else if (!sameHour) {
    last.TimeBandSet = Now;
    count = 0;
  } else {
    ++count;
  }
}

}  // namespace

TLastBand& LastBand()
{
  static TLastBand last;
  return last;
}

int& BandChangeCount()
{
  static int count = 0;
  return count;
}

void ResetBandChange(const QString& Band, const QString& Mode)
{
  LastBand() = TLastBand{Band, Mode, -1};
  BandChangeCount() = 0;
}

void ApplyBandChangeRule(int Rule, double Now)
{
  if (Rule == bcrTenMinutes) {
    TenMinutesRule(Now);
  } else if (Rule == bcrTenChangesPerHour) {
    TenChangesPerHourRule(Now);
  }
}

bool NoteBandChange(const QString& Band, int Rule, double Now)
{
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    if (ContestCfg().CheckBand(Band).isEmpty()) {
      return false;
    }
  }
  if (Band != LastBand().BandName) {
    ApplyBandChangeRule(Rule, Now);
    LastBand().BandName = Band;
  }
  return true;
}

TMultGridCells MultGridCells(const QStringList& Mults)
{
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  const TContestCfg& cfg = ContestCfg();
  TMultGridCells cells(cfg.Band.size(), std::vector<QString>(cfg.Mode.size(), MultCellUnknown));
  for (int i = 0; i < Mults.size(); ++i) {
    QString value = Mults[i];
    if (value.startsWith(QLatin1Char('-'))) {
      value.remove(0, 1);
    }
    if (value.isEmpty()) {
      continue;
    }
    for (size_t b = 0; b < cfg.Band.size(); ++b) {
      for (size_t m = 0; m < cfg.Mode.size(); ++m) {
        QString& cell = cells[b][m];
        if (IsNewMult(value, i, cfg.Band[b].BandName, cfg.Mode[m].ModeName)) {
          cell = cell == MultCellNew ? MultCellDoubleNew : MultCellNew;
        } else if (cell == MultCellUnknown) {
          cell.clear();
        }
      }
    }
  }
  return cells;
}

QString MultGridBandText(const QString& BandName)
{
  int length = 0;
  while (length < BandName.size() &&
         (BandName[length].isDigit() || BandName[length] == QLatin1Char(',') || BandName[length] == QLatin1Char('.'))) {
    ++length;
  }
  return BandName.left(length);
}

int MultGridColumnWidth(int WidestModeNamePx)
{
  return WidestModeNamePx < 20 ? 30 : WidestModeNamePx + 10;
}

int MultGridFixedRowHeight(int BandCount)
{
  return BandCount <= 4 ? 24 : 0;
}

QString ContestMacroSection(const QString& ModeGroup, bool CQMode)
{
  return ModeGroup + QStringLiteral("Macros") + (CQMode ? QStringLiteral("CQ") : QString());
}

void SendContestMacro(const QString& ModeGroup, const QString& Text, TContestMacroSinks& Sinks)
{
  const QString warning = QStringLiteral("Warning!");
  if (ModeGroup == QLatin1String("CW")) {
    Sinks.SendCW(Text);
  } else if (ModeGroup == QLatin1String("PHONE")) {
    if (!Sinks.PlayVoice(Text)) {
      MSG(QStringLiteral("For play file open Voice window!"), warning, mbOK | mbIconWarning);
    }
  } else if (ModeGroup == QLatin1String("DIGITAL")) {
    if (!Sinks.SendDigital(Text)) {
      MSG(QStringLiteral("For send open Digital window!"), warning, mbOK | mbIconWarning);
    }
  }
}
