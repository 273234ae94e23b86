#pragma once
// `TClusterForm`, the operator's main view of DX-cluster spots: the general
// and alarm spot tables rebuilt from the spot machine's stores, the favourite
// spots, the text of the three telnet connections with their command lines,
// and the announcements and talk messages. Band buttons filter, scrolling
// away from the newest spots pauses the table until the operator scrolls
// back, a click puts a spot into the QSO entry (spots/gui/SpotGridsGui.h).
// The menus' rows are in spots/ClusterMenus.h, built in ClusterFormMenus.cpp.
// At most one instance; the spot machine and the main form reach it through
// Instance(). Main thread.

#include "controls/gui/CaptionPanelQZ.h"
#include "spots/ClusterMenus.h"
#include "spots/ClusterTables.h"
#include "spots/gui/SpotGridView.h"
#include "spots/gui/SpotGridsGui.h"
#include "spots/gui/TelnetTextPage.h"

#include <QHash>
#include <QPoint>

#include <array>
#include <functional>
#include <map>

class QAbstractItemModel;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TThreadsafeStringList;
class QTabWidget;
class QTableView;
class QToolButton;
class TEditQZ;
class TQZIniFile;
class TSetBandFilterForm;
class TDXCCHint;
class TSpotMachine;
class TSpotTableModel;
class TVolgaTable;
class TFavoriteSpotsModel;

// What the cluster window asks of the program around it.
class TClusterFormPeer : public TSpotGridDialogs {
public:
  // The QSO entry window is open (its lines take the "Copy to..." texts).
  virtual bool QSOEntryOpen() const = 0;
};

// What the window works on. The peer outlives it; none: the grid dialogs and
// "Copy to..." are greyed and no layouts are kept.
struct TClusterFormContext {
  TSpotMachine* Machine = nullptr;
  TVolgaTable* Favorites = nullptr;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  TClusterFormPeer* Peer = nullptr;
  // The worked/confirmed hint over the service flags (none: no hint).
  TDXCCHint* DXCCHint = nullptr;
};

class TColorButtonQZ;

class TClusterForm : public TCaptionPanelForm, private TTelnetTextHost {
  Q_OBJECT

public:
  explicit TClusterForm(TClusterFormContext Context, QWidget* Parent = nullptr);
  ~TClusterForm() override;
  static TClusterForm* Instance();

  void RefreshSpotTable(bool ResetStopScrollSpots);
  void RefreshAlarmSpotTable(bool ResetStopScrollSpots);
  void RefreshFavoriteSpots();
  void RefreshTelnetText(int Connection) override;
  // "Continue scroll" of telnet page Connection (1-3).
  void ContinueScroll(int Connection);
  using TCaptionPanelForm::SetCaption;
  void SetCaption(int ActivePage);
  // The active radio changed: the frame of the spots on its frequency moves.
  void GlobalCatProc();
  // The active radio changed band: with "Auto change bands spots" ticked the
  // band buttons follow it.
  void BandChangeProc();
  // Alt+C / Alt+D: connect or disconnect the source of the active page.
  void ConnectKey(bool Connect);

  bool StopScrollSpots_All() const { return FStopScrollSpots_All; }
  void SetStopScrollSpots_All(bool Value);
  bool StopScrollSpots_Alarm() const { return FStopScrollSpots_Alarm; }
  void SetStopScrollSpots_Alarm(bool Value);
  bool NewSpotsWaiting = false;

  // A band button of the spots page (Favorite: of the favourites page).
  QToolButton* BandButton(const QString& Name, bool Favorite) const;
  void SpotButton_AllClick(QToolButton* Button);
  void SpotButtonRightClick(QToolButton* Button);
  void SetFilterMenuClick();
  void ClearFilterMenuClick();
  // A title click of a spot or favourites grid.
  void TitleClick(QTableView* Grid, int Column);
  void ResendSpotsViaTCI();
  QAction* Menu(const QString& Name) const { return FMenus.value(Name); }

  // The twelve macro buttons of every telnet page: their captions, colours
  // and fonts for the modifier keys held (0: none).
  void SetMacrosButtonCaption(quint32 ShiftState);
  // Sends the button's macro, for the modifier keys held now, to the
  // connection of the active page.
  void MacroButtonClick(TColorButtonQZ* Button);
  // "Button macros": runs the first page-1 button with that caption; false
  // when none bears it any more.
  bool ButtonMacrosClick(const QString& Caption);
  // The telnet pop-up menu as it opens on telnet page Connection (1-3).
  void PrepareTelnetPopupMenu(int Connection);

  QTabWidget* PageControl = nullptr;
  QTableView* ClusterGrid = nullptr;
  QTableView* AlarmSpotsGrid = nullptr;
  QTableView* FavoriteSpotsGrid = nullptr;
  TSpotTableModel* ClusterTable = nullptr;
  TSpotTableModel* AlarmsTable = nullptr;
  TFavoriteSpotsModel* FavoriteSpotsTable = nullptr;
  QLabel* SpotsStatusPanel = nullptr;
  QLabel* AlarmsStatusPanel = nullptr;
  QToolButton* OnlyColoredButton = nullptr;
  std::array<TTelnetTextPage*, 3> TelnetPages{};
  std::array<TEditQZ*, 3> TelnetMemos{};
  std::array<QLineEdit*, 3> CommandEdits{};
  std::array<QPushButton*, 3> ScrollTelnetButtons{};
  std::array<QWidget*, 3> MacroPanels{};
  std::array<std::array<TColorButtonQZ*, 12>, 3> MacroButtons{};
  QMenu* TelnetPopupMenu = nullptr;
  QMenu* ButtonMacrosMenu = nullptr;
  QMenu* CopyToMenu = nullptr;
  TEditQZ* AnnounceMemo = nullptr;
  TEditQZ* MessagesMemo = nullptr;
  TSetBandFilterForm* SetBandFilterForm = nullptr;
  QMenu* MainPopupMenu = nullptr;
  QMenu* AlarmsPopupMenu = nullptr;
  QMenu* FavoriteSpotsPopupMenu = nullptr;

  QString ClusterSortField;
  bool ClusterSortASC = true;
  QString AlarmSortField;
  bool AlarmSortASC = true;
  QString FavoriteSortField;
  bool FavoriteSortASC = true;
  int ClusterTablePosition = 0;

signals:
  // "Setup" and "Setup for alarms": the main form's general settings.
  void SettingsAsked();
  // The spot machine's setup window.
  void SpotMachineSetupAsked();
  // "Send spot via telnet": the send-spot window set to connection 1-3.
  void SendSpotAsked(int Connection);
  // "Copy to...": the QSO entry's line of a log field takes a text.
  void EntryFieldPicked(const QString& Field, const QString& Text);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  struct TGridSort {
    QString* Field;
    bool* Ascending;
  };

  void CreateControls();
  QWidget* CreateSpotsPage();
  QWidget* CreateAlarmsPage();
  QWidget* CreateFavoritesPage();
  QWidget* CreateTelnetPage(int Connection);
  QWidget* CreateBandButtons(bool Favorite);
  void LayoutBandButtons(QWidget* Panel);
  void ApplyVisibleButtons();
  void ApplyGridDisplayChecks();
  QTableView* CreateSpotGrid(const QString& Name, QAbstractItemModel* Model);
  void CreateMenus();
  // Adds the rows of a pop-up menu to Menu; the submenus by their captions.
  std::map<QString, QMenu*> AddMenuRows(QMenu* Menu, TClusterPopup Popup);
  void AddBandVisibilityMenu(QMenu* Menu);
  void AddGridMenus(QMenu* Menu, QTableView* Grid, const QString& Prefix, bool EvenRow);
  QAction* AddMenu(QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable = false,
                   bool Checked = false);
  QWidget* CreateMacroPanel(int Connection, QWidget* Parent);
  void LayoutMacroPanel(int Connection);
  void MacroButtonRightClick(TColorButtonQZ* Button);
  void RunMacroControlWord(const QString& Word, int Connection);
  int ActiveTelnetConnection() const;
  void CreateTelnetPopupMenu();
  void FillButtonMacrosMenu();
  // "Set font", "Set color" and the line colours of a text control's menu.
  void AddTextControlSetup(QMenu* Setup, const QString& Prefix);
  // The announce and messages pages' own menus.
  void CreateTextPopupMenu(TEditQZ* Memo, const QString& Prefix, const QString& WordWrapItem);
  void CopyPopupTextTo(const QString& Field);
  void ShowSelfSpotsOnMaps(int Connection, bool On);
  // The maps' spotted calls: the general table's rows while "Show spots on
  // maps" is ticked, else none.
  void SpotsOnMaps();
  void RefreshMaps();
  void UseWithLocalSkimmer(int Connection, bool On);
  void RecolourTelnetText();
  void PickTextColour(QColor& Colour);
  // Word wrap of the five text controls, kept in the view settings.
  void ReadWordWraps();
  void WriteWordWraps();
  void ReadSettings();
  void WriteSettings();
  void RestoreBandButtons();
  void PressBandButton(QToolButton* Button, bool Favorite);
  void RebuildSpotGrid(QTableView* Grid, const QString& Field, bool UserAsked);
  void GroupByBand(QTableView* Grid);
  void SetPause(bool& Paused, QLabel* Panel, bool Value, const std::function<void()>& Refresh);
  void GridScrolled(QTableView* Grid);
  void KeepNewestInView(QTableView* Grid);
  // Scrolls to the newest end without taking it for the operator's scrolling.
  void ScrollByProgram(QTableView* Grid, bool SortAscending, int PositionMode);
  void GridMouseDown(QTableView* Grid, QMouseEvent* Event, bool DoubleClick);
  bool OpenCallInBrowser(QTableView* Grid, const QModelIndex& Index);
  void DeleteGridRow(QTableView* Grid, int Row);
  void DeleteNotAlarmedSpots();
  void PopupMenuFor(QTableView* Grid, const QPoint& At);
  void ToggleRightClickMenu();
  void WriteFavoriteFilters();
  bool Checked(const QString& Name) const;
  bool HighlightDXCalls() const override;
  bool ShowHints() const override;
  bool InsertOnDoubleClick() const override;
  TGridSort SortOf(QTableView* Grid);

  TClusterFormContext FContext;
  QHash<QString, QAction*> FMenus;
  int FMacroButtonWindow = -1;
  TEditQZ* FPopupMemo = nullptr;
  QPoint FPopupAt;
  bool FStopScrollSpots_All = false;
  bool FStopScrollSpots_Alarm = false;
  bool FSkipPopupMenu = false;
  bool FScrollingByProgram = false;
  QString FSpotBandFilter;
  QString FFavoriteSpotBandFilter;
  QString FFavoriteSpotModeFilter;
  QString DeleteSpot_Call;
  quint64 DeleteSpot_Freq = 0;
};

// Registers the window under "TClusterForm"; an open one is brought back.
// Made sees each new window.
void RegisterClusterForm(std::function<TClusterFormContext()> ContextOf, std::function<void(TClusterForm& Form)> Made);
