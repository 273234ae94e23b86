#include "spots/ClusterTables.h"

#include "Utils/CountryStatus.h"
#include "Utils/DrawingHelpers.h"
#include "spots/SpotGrids.h"

namespace {

const QString VHFName = QStringLiteral("VHF");
const QString AllName = QStringLiteral("All");

QString Hashed(const QString& Item)
{
  return u'#' + Item + u'#';
}

// The filter without its first and last character.
QString FilterInner(const QString& Filter)
{
  return Filter.size() < 2 ? QString() : Filter.mid(1, Filter.size() - 2);
}

}  // namespace

const std::array<TClusterBandButton, ClusterBandButtonCount>& ClusterBandButtons()
{
  static const std::array<TClusterBandButton, ClusterBandButtonCount> buttons = {{
      {"All", "All"},
      {"2200M", "136"},
      {"160M", "1.8"},
      {"80M", "3.5"},
      {"60M", "5"},
      {"40M", "7"},
      {"30M", "10.1"},
      {"20M", "14"},
      {"17M", "18"},
      {"15M", "21"},
      {"12M", "24.9"},
      {"10M", "28"},
      {"6M", "50"},
      {"VHF", "VHF"},
  }};
  return buttons;
}

const QString& VHFBandList()
{
  static const QString list =
      QStringLiteral("#4M##2M##1.25M##70CM##33CM##23CM##13CM##9CM##6CM##3CM##1.25CM##6MM##4MM##2.5MM##2MM##1MM#");
  return list;
}

QString BandFilterForButton(const QString& Name)
{
  if (Name == AllName) {
    return QString();
  }
  return Hashed(Name == VHFName ? VHFBandList() : Name);
}

QString ButtonForBandFilter(const QString& Filter)
{
  const QString inner = FilterInner(Filter);
  if (inner == VHFBandList()) {
    return VHFName;
  }
  for (const TClusterBandButton& button : ClusterBandButtons()) {
    if (inner == QLatin1String(button.Name) && inner != AllName) {
      return inner;
    }
  }
  return QString();
}

bool PassesSpotFilter(const QString& Filter, const QString& Value)
{
  if (Filter.isEmpty()) {
    return true;
  }
  return !Value.isEmpty() && Filter.contains(Hashed(Value));
}

QString BandFilterCaption(const QString& Filter)
{
  if (Filter.isEmpty()) {
    return QString();
  }
  const QString inner = FilterInner(Filter);
  return inner.contains(u'#') ? QStringLiteral("(filter on)") : u'(' + inner + u')';
}

void FavoriteFiltersFromTicks(const QStringList& Ticked, QString& BandFilter, QString& ModeFilter)
{
  BandFilter.clear();
  ModeFilter.clear();
  for (const QString& item : Ticked) {
    if (item.isEmpty()) {
      continue;
    }
    (item[0].isDigit() ? BandFilter : ModeFilter) += Hashed(item);
  }
}

void StepSpotSort(const QString& Field, bool UserAsked, QString& SortField, bool& Ascending)
{
  if (UserAsked && Field == SortField) {
    Ascending = !Ascending;
  }
  SortField = Field;
}

std::vector<TSpotTableRow> BuildSpotTable(const TSpotsCall& Store, const TSpotTableQuery& Query,
                                          const QString& SortField, bool Ascending)
{
  std::vector<TSpotTableRow> rows;
  Store.SpotsToTable(rows, Query.TimeLifeSpot, Query.BandFilter, Query.ModeFilter, Query.ShowOnlyColoredSpots,
                     Query.CallMask, 0);
  SortSpotRows(rows, BuildSpotSortOrder(SortField, Ascending));
  return rows;
}

bool IsNoLongerAlarm(quint32 CountryStatus, bool ContestOpen)
{
  if (ContestOpen) {
    return (CountryStatus & 0x30) == 0;
  }
  return GetTopCountryStatus(CountryStatus) < 6;
}

quint32 TCISpotColour(quint32 CountryStatus, const TTCISpotColours& Colours)
{
  if ((CountryStatus & 0x4000) != 0 || CountryStatus == 0x10000000) {
    return 0xC0C0C0;
  }
  if ((CountryStatus & 0x2000) != 0) {
    return Colours.NewCountry;
  }
  if ((CountryStatus & 0x800) != 0) {
    return Colours.NewBand;
  }
  if ((CountryStatus & 0x40) != 0) {
    return Colours.NotConfirmedBand;
  }
  return Colours.NotNeeded;
}

TTCISpot TCISpotOf(const TSpot& Spot, const TTCISpotColours& Colours)
{
  const quint32 colour = quint32(ColorToBGR(TColor(TCISpotColour(Spot.CountryStatus, Colours))));
  return {Spot.GetDXCall(), Spot.GetMode(), Spot.Freq, colour, Spot.GetInfo()};
}

QUrl RightClickAddress(const QString& Template, const QString& Call)
{
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(Call));
  QString address = Template;
  address.replace(QLatin1String("%call%"), encoded, Qt::CaseInsensitive);
  const QUrl url(address, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
    return QUrl();
  }
  return url;
}

QString TelnetMacroSection(int Connection)
{
  return QStringLiteral("Telnet") + (Connection > 1 ? QString::number(Connection) : QString()) +
         QStringLiteral("Macros");
}

QString ExpandTelnetMacroLine(QString Line, const TTelnetMacroValues& Values)
{
  Line.replace(QStringLiteral("[CALL]"), Values.Call);
  Line.replace(QStringLiteral("[KHZ]"), QString::number((Values.TxFreqHz + 500) / 1000));
  Line.replace(QStringLiteral("[MODE]"), Values.Mode);
  Line.replace(QStringLiteral("[BAND]"), Values.Band);
  return Line;
}

void RunTelnetMacroLine(const QString& Line, const std::function<void(const QString& Text)>& Command,
                        const std::function<void(const QString& Word)>& Control)
{
  QString rest = Line;
  while (!rest.isEmpty()) {
    const qsizetype open = rest.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : rest.indexOf(u']', open + 1);
    if (close < 0) {
      Command(rest);
      return;
    }
    if (open > 0) {
      Command(rest.left(open));
    }
    Control(rest.mid(open + 1, close - open - 1));
    rest = rest.mid(close + 1);
  }
}

QString BandButtonForRadio(quint64 TxFreqHz, const QString& RxBand)
{
  if (TxFreqHz > 70000000) {
    return VHFName;
  }
  for (const TClusterBandButton& button : ClusterBandButtons()) {
    if (RxBand == QLatin1String(button.Name) && RxBand != VHFName) {
      return RxBand;
    }
  }
  return AllName;
}
