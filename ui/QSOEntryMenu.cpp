/*
 * Builds the popup menu as a flat table of rows and supplies the related name lists for look-up
 * services and radio back ends. Small helpers each produce one kind of row, and BuildRows strings
 * them together in display order, parents and children alike. A row belongs to a submenu by
 * carrying that submenu's caption in Menu. The table is built on the first request and then shared
 * as constant data, and the list of kept check rows is filtered from it, so a new row is added in
 * BuildRows alone.
 */
#include "ui/QSOEntryMenu.h"

namespace {

// Each text serves twice: as the caption of a submenu row and as the Menu value of the rows inside
// it. Both uses must go through the same constant, or the children would no longer match their
// parent. The texts must also differ from one another.
const QString VisibleMenu = QStringLiteral("Visible fields");
const QString ClearMenu = QStringLiteral("Mouse click - clear fields by...");
const QString CWModeMenu = QStringLiteral("CW mode...");
const QString TimeoutMenu = QStringLiteral("Set search timeout...");
const QString FontMenu = QStringLiteral("Font setup...");
const QString FindMenu = QStringLiteral("Find...");
const QString SpotMenu = QStringLiteral("Spot via...");

// Key starts as a copy of Name, so a row with a name is found under the same text in both fields.
// Fields not set here keep the defaults of TEntryMenuRow.
TEntryMenuRow Row(TEntryMenuRowKind Kind, const QString& Menu, const char* Name, const char* Caption)
{
  TEntryMenuRow row;
  row.Kind = Kind;
  row.Menu = Menu;
  row.Name = QLatin1String(Name);
  row.Key = row.Name;
  row.Caption = QString::fromUtf8(Caption);
  return row;
}

// Kept is what brings a row into EntryKeptCheckRows; a check row made with plain Row, such as
// VisibleSecondFieldMenu, stays out of that list.
TEntryMenuRow Kept(const QString& Menu, const char* Name, const char* Caption, bool Default,
                   TEntryMenuGroup Group = emgNone)
{
  TEntryMenuRow row = Row(emrCheck, Menu, Name, Caption);
  row.Default = Default;
  row.Kept = true;
  row.Group = Group;
  return row;
}

TEntryMenuRow Command(const QString& Menu, const char* Name, const char* Caption)
{
  return Row(emrCommand, Menu, Name, Caption);
}

// A command without a component name.
TEntryMenuRow Unnamed(const QString& Menu, const char* Key, const char* Caption)
{
  TEntryMenuRow row = Row(emrCommand, Menu, "", Caption);
  // Must follow the call of Row, which derived an empty Key from the empty Name. Afterwards Key
  // identifies the row while Name stays empty.
  row.Key = QLatin1String(Key);
  return row;
}

// The caption is a QString, unlike Row's parameter, so it is set afterwards. Menu is always empty
// here, so submenus sit at the top level and cannot be nested through this helper.
TEntryMenuRow Submenu(const char* Name, const QString& Caption)
{
  TEntryMenuRow row = Row(emrSubmenu, QString(), Name, "");
  row.Caption = Caption;
  return row;
}

TEntryMenuRow Separator(const QString& Menu = QString())
{
  return Row(emrSeparator, Menu, "", "");
}

std::vector<TEntryMenuRow> BuildRows()
{
  // Rows with this empty Menu belong to the top level, the same value that Submenu and a Separator
  // without argument use.
  const QString top;
  // The vector's order is the order of the rows. Defaults must agree within a group: the
  // emgOneOrNone pair starts with both off, while of the three emgOne rows exactly one,
  // NormalModeMenu, starts on.
  std::vector<TEntryMenuRow> rows = {
      Submenu("", VisibleMenu),
      Kept(VisibleMenu, "ShowFreqPanelMenu", "Show freq panel", true),
      Kept(VisibleMenu, "ShowInfoPanelMenu", "Show info panel", true),
      Kept(VisibleMenu, "CountryInfoMenu", "Show country info", true),
      Kept(VisibleMenu, "AzDistLatLonInfoMenu", "Show Azimuth/Distance info", true),
      Kept(VisibleMenu, "WAZITUSunSetInfoMenu", "Show WAZ/ITU/Sun info", true),
      Kept(VisibleMenu, "ShowBottomPanelMenu", "Show bottom panel", false),
      Kept(VisibleMenu, "ShowButtonPanelMenu", "Show button panel", false),
      Kept(VisibleMenu, "ShowCWSpeedMenu", "Show CW Speed", false),
      Submenu("", ClearMenu),
      Kept(ClearMenu, "ClearOnClickMenu", "On Click", false, emgOneOrNone),
      Kept(ClearMenu, "ClearOnDblClickMenu", "On Dubble Click", false, emgOneOrNone),
      Submenu("", CWModeMenu),
      Kept(CWModeMenu, "NormalModeMenu", "Normal mode", true, emgOne),
      Kept(CWModeMenu, "DXpedtionModeMenu", "DXpedtion mode", false, emgOne),
      Kept(CWModeMenu, "DXHunterModeMenu", "DX hunter mode", false, emgOne),
      Separator(CWModeMenu),
      Unnamed(CWModeMenu, "SetupCWModesMenu", "Setup CW modes"),
      Kept(top, "DropDownCallMenu", "Drop down callsign", false),
      Kept(top, "EnterSaveQSOMenu", "Enter - save QSO", false),
      Kept(top, "SpaceNextFieldMenu", "Space - go to next field", false),
      Kept(top, "AutoInsertCallToSpotMenu", "Auto insert call to spot (Ctrl+S for manually insert)", false),
      Kept(top, "AutoClearCallFieldMenu", "Auto clear call field", false),
      Kept(top, "AutoInsertSpotMenu", "Auto insert spot", false),
      Kept(top, "CheckStateCountyMenu", "Check for valid State/County", true),
      Kept(top, "ChangeRSTbyUPDOWNkeysMenu", "Change RST by UP/DOWN keys", false),
      Kept(top, "AutoFontHeightMenu", "Auto Font Height", false),
      Kept(top, "ColorForCountryMenu", "Color for country", false),
      Kept(top, "SetDateTimeQSOMenu", "Set date/time/band/mode before save QSO", false),
      Kept(top, "SaveToInternalCallbookWhenSaveMenu", "Save call data to internal Callbook when save", false),
      Kept(top, "GrabFocusMenu", "Grab focus from other Apps when Radio is Tuned", false),
      Kept(top, "ShadowFieldsMenu", "Shadow not active fields", false),
      Kept(top, "AutoSetCursorEndCallMenu", "Auto set cursor to end of call after edit", false),
      Kept(top, "BigCallFieldMenu", "Increased height of the Call field", true),
      Kept(top, "AutoCopyCallToClipboardMenu", "Auto-copying callsign to clipboard after selection", false),
      Kept(top, "CheckPortableMenu", "Not insert QTH, State etc. for /P, /M, /MM stations", false),
      Separator(),
      Unnamed(top, "SetFreqStepMenu", "Set freq step"),
      Submenu("", TimeoutMenu),
      Unnamed(TimeoutMenu, "InternetTimeoutMenu", "In internet"),
      Unnamed(TimeoutMenu, "LocalBaseTimeoutMenu", "In local base"),
      Separator(),
      Command(top, "SetLogFieldMenu", "Set log field"),
      Submenu("FontSetupMenu", FontMenu),
      Command(FontMenu, "FontMenu", "Font"),
      Command(FontMenu, "SetAllFontsMenu", "Set all fonts"),
      Command(FontMenu, "ColorMenu", "Color"),
      Command(FontMenu, "RestoreDefaultFontMenu", "Restore Default Font"),
      Command(FontMenu, "RestoreDefaultColorMenu", "Restore Default Color"),
      // The line items stay outside the font menu: they also act on a line's
      // background, where the font items are disabled.
      Row(emrCheck, top, "VisibleSecondFieldMenu", "Visible second field in line"),
      Command(top, "SetCountLinesMenu", "Set count visible edit lines"),
      Command(top, "PasteMenu", "Paste"),
      Command(top, "CopyMenu", "Copy"),
      Command(top, "CutMenu", "Cut"),
      Command(top, "DeleteMenu", "Delete"),
      Submenu("", FindMenu),
  };
  // Passing false leaves eQSL out, so seven rows are added. They have neither Name nor Key; only
  // the caption tells which service a row stands for, so it must stay the exact text from
  // EntryFindServices.
  for (const QString& service : EntryFindServices(false)) {
    TEntryMenuRow row = Row(emrFind, FindMenu, "", "");
    row.Caption = service;
    rows.push_back(row);
  }
  rows.push_back(Submenu("", SpotMenu));
  // The command is stored beside its caption because it does not follow from the position: the
  // rows run 81, 82, 83 and then 80.
  const std::pair<const char*, int> spots[] = {
      {"Spot via Telnet", 81}, {"Spot via Telnet2", 82}, {"Spot via Telnet3", 83}, {"Local Spot", 80}};
  for (const auto& [caption, command] : spots) {
    TEntryMenuRow row = Row(emrSpot, SpotMenu, "", caption);
    row.HotKeyCommand = command;
    rows.push_back(row);
  }
  rows.push_back(Separator());
  rows.push_back(Unnamed(top, "ClearQSODataMenu", "Clear QSO data (Alt+W)"));
  rows.push_back(Unnamed(top, "CloseMenu", "Close"));
  return rows;
}

}  // namespace

const std::vector<TEntryMenuRow>& EntryPopupMenuRows()
{
  // Built once, on the first call; later calls return the same vector, so references to its rows
  // stay valid until the program's static data is destroyed.
  static const std::vector<TEntryMenuRow> rows = BuildRows();
  return rows;
}

const std::vector<TEntryMenuRow>& EntryKeptCheckRows()
{
  // Holds copies of the kept rows in menu order. The first call also builds the full table if
  // nobody asked for it yet, so BuildRows must never call this function: the two initialisations
  // would wait on each other.
  static const std::vector<TEntryMenuRow> rows = [] {
    std::vector<TEntryMenuRow> kept;
    for (const TEntryMenuRow& row : EntryPopupMenuRows()) {
      if (row.Kept) {
        kept.push_back(row);
      }
    }
    return kept;
  }();
  return rows;
}

QStringList EntryFindServices(bool WithEQSL)
{
  QStringList services = {QStringLiteral("QRZ.com"),   QStringLiteral("QRZ.ru"), QStringLiteral("425 DX News"),
                          QStringLiteral("DX Summit"), QStringLiteral("QslDir"), QStringLiteral("HamQTH"),
                          QStringLiteral("Club Log")};
  if (WithEQSL) {
    // Appended last, so the positions of the other seven services are the same with and without
    // it.
    services << QStringLiteral("eQSL");
  }
  return services;
}

QString EntryFindServiceMenu(const QString& Service)
{
  // A table is needed because the names follow no common pattern: "QRZ.com" gives "QRZCOMMenu",
  // but "425 DX News" gives "Search425Menu". A service added to EntryFindServices needs its pair
  // here too.
  const std::pair<const char*, const char*> services[] = {
      {"QRZ.com", "QRZCOMMenu"},     {"QRZ.ru", "QRZRUMenu"},    {"425 DX News", "Search425Menu"},
      {"DX Summit", "DXSummitMenu"}, {"QslDir", "QslDirMenu"},   {"HamQTH", "HamQTHMenu"},
      {"Club Log", "ClublogMenu"},   {"eQSL", "eQSLSearchMenu"},
  };
  for (const auto& [name, menu] : services) {
    // The comparison is exact, including letter case; a service not in the table yields an empty
    // string.
    if (Service == QLatin1String(name)) {
      return QLatin1String(menu);
    }
  }
  return QString();
}

const QStringList& EntryRadioBackEnds()
{
  static const QStringList backEnds = {QStringLiteral("RovAD"),  QStringLiteral("OmniRig"), QStringLiteral("TCI"),
                                       QStringLiteral("Hamlib"), QStringLiteral("Flrig"),   QStringLiteral("No Radio")};
  return backEnds;
}

QString EntryRadioMenuItemName(const QString& BackEnd)
{
  // Works on a copy because remove changes the string in place. "No Radio" becomes "NoRadioMenu"
  // and "TCI" becomes "TCIMenu", so renaming a back end in EntryRadioBackEnds also changes its
  // item name.
  return QString(BackEnd).remove(u' ') + QStringLiteral("Menu");
}

QString EntryRadioLabelCaption()
{
  return QStringLiteral("Freq:");
}
