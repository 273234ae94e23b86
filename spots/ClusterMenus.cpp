#include "spots/ClusterMenus.h"

namespace {

TClusterMenuRow Item(TClusterPopup Popup, const char* Name, const char* Caption, const QString& Submenu = QString())
{
  TClusterMenuRow row;
  row.Popup = Popup;
  row.Name = QLatin1String(Name);
  row.Caption = QLatin1String(Caption);
  row.Submenu = Submenu;
  return row;
}

TClusterMenuRow Kept(const char* Name, const char* Caption, bool Default)
{
  TClusterMenuRow row = Item(cpSpots, Name, Caption);
  row.Checkable = true;
  row.Default = Default;
  row.Kept = true;
  return row;
}

TClusterMenuRow Check(TClusterPopup Popup, const char* Name, const char* Caption)
{
  TClusterMenuRow row = Item(Popup, Name, Caption);
  row.Checkable = true;
  return row;
}

TClusterMenuRow Marker(TClusterPopup Popup, TClusterMenuRowKind Kind, const QString& Submenu = QString())
{
  TClusterMenuRow row;
  row.Popup = Popup;
  row.Kind = Kind;
  row.Submenu = Submenu;
  return row;
}

TClusterMenuRow Submenu(TClusterPopup Popup, const char* Name, const QString& Caption,
                        const QString& Parent = QString())
{
  TClusterMenuRow row = Marker(Popup, cmrSubmenu, Parent);
  row.Name = QLatin1String(Name);
  row.Caption = Caption;
  return row;
}

const QString SortBy = QStringLiteral("Sort by");
const QString CopyTo = QStringLiteral("Copy to...");
const QString Setup = QStringLiteral("Setup...");

std::vector<TClusterMenuRow> SpotsRows()
{
  std::vector<TClusterMenuRow> rows = {
      Item(cpSpots, "DeleteSpotMenu", "Delete spot: "),
      Item(cpSpots, "ClearSpotsMenu", "Clear spots table"),
      Submenu(cpSpots, "", SortBy),
  };
  const std::pair<const char*, const char*> sorts[] = {{"Time spot", "DateTimeOfGet"},
                                                       {"DX call", "DXCall"},
                                                       {"Freq", "Freq"},
                                                       {"Spotter call", "SpotterCall"},
                                                       {"Info", "Info"}};
  for (const auto& [caption, field] : sorts) {
    TClusterMenuRow row = Item(cpSpots, "", caption, SortBy);
    row.Kind = cmrSort;
    row.Name = QStringLiteral("SortBy") + QLatin1String(field);
    row.Field = QLatin1String(field);
    rows.push_back(row);
  }
  rows.push_back(Marker(cpSpots, cmrSeparator));
  rows.insert(rows.end(), ClusterKeptCheckItems().begin(), ClusterKeptCheckItems().end());
  rows.push_back(Marker(cpSpots, cmrBandButtons));
  rows.push_back(Item(cpSpots, "ResendTCIMenu", "Resend all spots via TCI"));
  rows.push_back(Item(cpSpots, "SetupMenu", "Setup"));
  rows.push_back(Item(cpSpots, "SetupSpotMachineMenu", "Setup spot machine"));
  rows.push_back(Item(cpSpots, "SpotterCollectorSpotsMenu", "Spotter Collector"));
  rows.push_back(Marker(cpSpots, cmrButtonMacros));
  return rows;
}

std::vector<TClusterMenuRow> TelnetRows()
{
  std::vector<TClusterMenuRow> rows = {
      Item(cpTelnet, "TelnetConnectMenu", "Connect"),
      Item(cpTelnet, "TelnetDisconnectMenu", "Disconnect"),
      Item(cpTelnet, "SpotterCollectorMenu", "Spotter Collector"),
      Item(cpTelnet, "SendSpotViaTelnetMenu", "Send spot via Telnet"),
      Item(cpTelnet, "SH/DX/50", "SH/DX/50"),
      Item(cpTelnet, "SH/DX/100", "SH/DX/100"),
      Marker(cpTelnet, cmrSeparator),
      Item(cpTelnet, "TelnetCopyMenu", "Copy to clipboard"),
      Submenu(cpTelnet, "CopyToMenu", CopyTo),
      Item(cpTelnet, "CopyToViaMenu", "Via", CopyTo),
      Item(cpTelnet, "CopyToNameMenu", "Name", CopyTo),
      Item(cpTelnet, "CopyToQTHMenu", "QTH", CopyTo),
      Submenu(cpTelnet, "", Setup),
      Item(cpTelnet, "TelnetSetupMenu", "Setup", Setup),
      Item(cpTelnet, "TelnetSetupSpotMachineMenu", "Setup spot machine", Setup),
      Item(cpTelnet, "SetupTelnetServerMenu", "Setup Telnet Server", Setup),
      Item(cpTelnet, "SetupScriptMenu", "Setup script", Setup),
      Marker(cpTelnet, cmrTextSetup, Setup),
      Item(cpTelnet, "WWVColorMenu", "WWV color", Setup),
      Check(cpTelnet, "WordWrapMenu", "Word wrap"),
      Check(cpTelnet, "TelnetHighlightMenu", "Hightlight DX calls"),
      Check(cpTelnet, "TelnetStopDisplayMenu", "Stop display DX spot"),
      Check(cpTelnet, "ShowSelfSpotsMenu", "Show self spots on maps"),
      Check(cpTelnet, "LocalSkimmerMenu", "Use this telnet with local skimmer"),
  };
  return rows;
}

}  // namespace

std::vector<TClusterMenuRow> ClusterMenuRows(TClusterPopup Popup)
{
  switch (Popup) {
    case cpSpots:
      return SpotsRows();
    case cpAlarms:
      return {Item(cpAlarms, "DeleteAlarmSpotMenu", "Delete spot: "),
              Item(cpAlarms, "ClearAlarmsMenu", "Clear Alarms Table"),
              Item(cpAlarms, "DeleteNotAlarmedMenu", "Delete not alarmed spots")};
    case cpFavorites:
      return {Item(cpFavorites, "DeleteFavoriteSpotMenu", "Delete spot"),
              Item(cpFavorites, "DeleteAllFavoriteSpotsMenu", "Delete All Spots")};
    case cpTelnet:
      return TelnetRows();
  }
  return {};
}

const std::vector<TClusterMenuRow>& ClusterKeptCheckItems()
{
  static const std::vector<TClusterMenuRow> rows = {
      Kept("ShowOnlyColoredSpotsMenu", "Show only Colored spots", false),
      Kept("HighlightSpotsOnFreqMenu", "Highlight spots on freq", true),
      Kept("HighlightCallMenu", "Highlight callsign cell only", false),
      Kept("UseGridFontForSpotsMenu", "Use table font size for highlighted spots", false),
      Kept("StopDisplaySpotsMenu", "Stop display spots", false),
      Kept("DoubleClickMenu", "Use double click for insert spots", false),
      Kept("CallInsertOnlyMenu", "Click DXCall - insert call to QSOEntry without change freq", false),
      Kept("RightClickMenu", "Right click DXCall - open browser", false),
      Kept("InsertInfoFromSpotMenu", "Insert info from Spot to log", false),
      Kept("ClearSplitFreqSpotMenu", "Clear split after spot click", false),
      Kept("AutoChangeBandMenu", "Auto change bands spots", false),
      Kept("HightlightDXCallsMenu", "Highlight DX calls in telnet text", true),
      Kept("ShowHintsMenu", "Show hints", true),
      Kept("ShowWkdCfmHintsMenu", "Show Wkd/Cfm hints", false),
      Kept("CountryNameMenu", "Show country name", false),
      Kept("InfoWordWrapMenu", "Word wrap Info", false),
      Kept("ShowVerticalScrollbarMenu", "Show vertical scrollbar", true),
      Kept("ShowHorizontalScrollbarMenu", "Show horizontal scrollbar", true),
      Kept("RestoreScrollAfterLossFocusMenu", "Restore scrolling after losing focus", false),
      Kept("ShowSpotsOnMapsMenu", "Show spots on maps", false),
      Kept("HideButtonsMenu", "Hide buttons", false),
      Kept("FavoriteSpotBandsModesFilterMenu", "Set filter", false),
      Kept("GroupByBandMenu", "Group by Band", false),
      Kept("GroupByBandAlarmsMenu", "Group by Band", false),
  };
  return rows;
}

std::vector<TClusterColumn> ClusterSpotColumns(bool Alarms)
{
  std::vector<TClusterColumn> columns = {
      {QStringLiteral("DXCall"), QStringLiteral("DXCall")}, {QStringLiteral("DateTimeSpot"), QStringLiteral("Time")},
      {QStringLiteral("Freq"), QStringLiteral("Freq")},     {QStringLiteral("SpotterCall"), QStringLiteral("Spotter")},
      {QStringLiteral("Info"), QStringLiteral("Info")},
  };
  const std::vector<TClusterColumn> flags = {{QStringLiteral("LoTWUser"), QStringLiteral("L")},
                                             {QStringLiteral("eQSLUser"), QStringLiteral("E")},
                                             {QStringLiteral("HamlogUser"), QStringLiteral("H")}};
  const TClusterColumn mode{QStringLiteral("Mode"), QStringLiteral("Mode")};
  if (Alarms) {
    columns.push_back(mode);
    columns.push_back(flags[1]);
    columns.push_back(flags[0]);
    columns.push_back(flags[2]);
  } else {
    columns.insert(columns.end(), flags.begin(), flags.end());
    columns.push_back(mode);
  }
  for (const char* field : {"IOTA", "Country", "BandADIF", "BandName"}) {
    columns.push_back({QLatin1String(field), QLatin1String(field)});
  }
  return columns;
}

int ClusterMacroButtonPage(const QString& ButtonName)
{
  return ButtonName.contains(QStringLiteral("_3")) ? 3 : ButtonName.contains(QStringLiteral("_2")) ? 2 : 1;
}

QString ClusterMacroIdent(int Tag)
{
  return QStringLiteral("F") + QString::number(Tag);
}

bool SameMacroCaption(const QString& A, const QString& B)
{
  return QString(A).remove(u'&').toUpper() == QString(B).remove(u'&').toUpper();
}

const QStringList& ClusterStateProperties()
{
  static const QStringList props = [] {
    QStringList list;
    for (const char* memo : {"TelnetMemo", "Telnet2Memo", "Telnet3Memo", "AnnounceMemo", "MessagesMemo"}) {
      list << QLatin1String(memo) + QStringLiteral(".Font") << QLatin1String(memo) + QStringLiteral(".Color");
    }
    return list;
  }();
  return props;
}
