/*
 * Gathers what a log statistic needs: an open connection, a period, and the bands, modes and QSL
 * kinds to count. The period and the band and mode choice live in the view settings under a
 * section the caller names, while the QSL kinds come from the main settings. A selection function
 * and its reading counterpart meet only through that section, so both must be given the same one.
 */
#include "contest/gui/LogStatisticWindow.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "contest/gui/WkdCfmFrame.h"
#include "contest/statistic/QSLStatusKinds.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

namespace {

QStringList Bands()
{
  QStringList bands;
  FillBandADIFList(bands, true);
  return bands;
}

}  // namespace

TSqlConnection* OpenLogOf(TLogStatisticPeer& Peer)
{
  TSqlConnection* log = Peer.LogConnection();
  return log != nullptr && log->IsOpen() ? log : nullptr;
}

// Without view settings Period keeps the value the caller gave it.
void ReadWindowPeriod(TDatePeriod& Period, const QString& Section)
{
  if (const TQZIniFile* view = ViewIniFile()) {
    Period.ReadDatePeriod(*view, Section);
  }
}

bool SelectWindowPeriod(TDatePeriod& Period, const QString& Section)
{
  TQZIniFile* view = ViewIniFile();
  return view != nullptr && Period.SelectDatePeriod(*view, Section);
}

QStringList LogModes()
{
  QStringList modes;
  FillModeList(modes, true);
  return modes;
}

// Modes keep the order of their first appearance: groups listing "A,B" and "B,C" give A, B, C. An
// empty list splits into one empty item, which is skipped.
QStringList LogModesOfGroups(const QStringList& Groups)
{
  QStringList modes;
  for (const QString& group : Groups) {
    for (const QString& mode : GetModeListForModeDXCC(group, QStringLiteral(","), false).split(QLatin1Char(','))) {
      if (!mode.isEmpty() && !modes.contains(mode)) {
        modes << mode;
      }
    }
  }
  return modes;
}

TLogCountsChoice StatisticChoice(TLogStatisticPeer& Peer, const QString& ChoiceSection, const QStringList& Modes,
                                 const TDatePeriod& Period)
{
  TLogCountsChoice choice;
  choice.Logs = Peer.Logs();
  choice.Bands = ChosenBandModeItems(Bands(), ChoiceSection);
  choice.Modes = ChosenBandModeItems(Modes, ChoiceSection);
  choice.Confirmed.Received = ReadQSLKinds(MainIniFile(), ReceivedQSLKinds);
  choice.Period = Period;
  return choice;
}

// Offers the same Bands() that StatisticChoice filters; pass both the same Modes, or the dialog
// and the count work on different lists.
bool SelectStatisticBandsModes(QWidget* Parent, const QString& ChoiceSection, const QStringList& Modes)
{
  TQZIniFile* view = ViewIniFile();
  return view != nullptr && SelectBandModeChoice(Parent, *view, ChoiceSection, Bands(), Modes);
}
