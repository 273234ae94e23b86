// The cluster window's menus: the spot, alarm and favourite pop-up menus
// and the telnet and text pop-up menus built from their rows, with the
// commands bound to their items and what they show as they open.

#include "spots/gui/ClusterForm.h"

#include "Utils/IniFile.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "spots/ClusterMenus.h"
#include "spots/SpotMachine.h"
#include "spots/SpotSources.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/FavoriteSpotsModel.h"
#include "spots/gui/PanoramaSpots.h"
#include "spots/gui/ScriptTableForm.h"
#include "spots/gui/TelnetAddressForm.h"
#include "tables/VolgaTable.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

namespace {

const QString FormSection = QString::fromLatin1(ClusterFormSection);

}  // namespace

// The name is both the object name and the key in FMenus, so it must be unique across every menu
// of the window: a second insert under the same name would replace the first action there.
QAction* TClusterForm::AddMenu(QMenu* Menu, const QString& Name, const QString& Caption, bool Checkable, bool Checked)
{
  QAction* action = Menu->addAction(Caption);
  action->setObjectName(Name);
  action->setCheckable(Checkable);
  // Comes after setCheckable, because a check state has no effect to show on an item that is not
  // checkable. The handlers below listen to triggered, which setChecked does not emit, so setting
  // a default runs no command.
  action->setChecked(Checked);
  FMenus.insert(Name, action);
  return action;
}

// Walks the rows of one popup in order and appends each to Menu or to a submenu made by an earlier
// row. The returned map is keyed by caption, which lets a caller pick out one submenu, as
// CreateTelnetPopupMenu does with "Copy to...".
std::map<QString, QMenu*> TClusterForm::AddMenuRows(QMenu* Menu, TClusterPopup Popup)
{
  std::map<QString, QMenu*> submenus;
  for (const TClusterMenuRow& row : ClusterMenuRows(Popup)) {
    // A row names its submenu by caption, and the cmrSubmenu row with that caption must come
    // first: at() throws when the submenu does not exist yet.
    QMenu* menu = row.Submenu.isEmpty() ? Menu : submenus.at(row.Submenu);
    switch (row.Kind) {
      case cmrItem:
        AddMenu(menu, row.Name, row.Caption, row.Checkable, row.Default);
        break;
      case cmrSeparator:
        menu->addSeparator();
        break;
      case cmrSubmenu:
        submenus[row.Caption] = menu->addMenu(row.Caption);
        // The name goes on the submenu's own action only; unlike the items made by AddMenu, it is
        // not entered in FMenus.
        submenus[row.Caption]->menuAction()->setObjectName(row.Name);
        break;
      case cmrSort:
        // The field is copied into the lambda, since row is gone by the time the item is clicked.
        connect(AddMenu(menu, row.Name, row.Caption), &QAction::triggered, this,
                [this, field = row.Field] { RebuildSpotGrid(ClusterGrid, field, true); });
        break;
      case cmrBandButtons:
        AddBandVisibilityMenu(menu);
        break;
      case cmrButtonMacros:
        // Left empty here. FillButtonMacrosMenu fills it each time MainPopupMenu is about to open.
        ButtonMacrosMenu = menu->addMenu(QStringLiteral("Button macros"));
        ButtonMacrosMenu->setObjectName(QStringLiteral("ButtonMacrosMenu"));
        break;
      case cmrTextSetup:
        // With the prefix "Telnet" the setup gets both the announce and the messages colour item.
        AddTextControlSetup(menu, QStringLiteral("Telnet"));
        break;
    }
  }
  return submenus;
}

void TClusterForm::AddBandVisibilityMenu(QMenu* Menu)
{
  QMenu* visible = Menu->addMenu(QStringLiteral("Set visible buttons"));
  visible->menuAction()->setObjectName(QStringLiteral("SetVisibleButtonsMenu"));
  for (const TClusterBandButton& band : ClusterBandButtons()) {
    const QString name = QStringLiteral("ButtonVisibleMenu_") + QLatin1String(band.Name);
    QAction* item = AddMenu(visible, name, QLatin1String(band.Caption), true, true);
    // The name is captured by value because the click comes long after this loop. It serves as the
    // ini key too, so renaming a band button loses its stored setting.
    connect(item, &QAction::triggered, this, [this, name](bool On) {
      // Without ViewIni the choice is not stored, but the buttons are still brought up to date.
      if (FContext.ViewIni != nullptr) {
        FContext.ViewIni->WriteBool(QStringLiteral("ClusterButtonsVisible"), name, On);
      }
      ApplyVisibleButtons();
    });
  }
}

// Builds the three grid menus first and binds the commands afterwards, because each binding looks
// its action up by name and the action must exist by then. CreateTelnetPopupMenu in turn needs
// this to have run, as it links to StopDisplaySpotsMenu.
void TClusterForm::CreateMenus()
{
  MainPopupMenu = new QMenu(this);
  AddMenuRows(MainPopupMenu, cpSpots);
  connect(Menu(QStringLiteral("HideButtonsMenu")), &QAction::triggered, this, [this] { ApplyVisibleButtons(); });
  // Decided at each opening, since the active connection and the macro captions can change between
  // two openings. With no active connection (0) the macros submenu is hidden.
  connect(MainPopupMenu, &QMenu::aboutToShow, this, [this] {
    ButtonMacrosMenu->menuAction()->setVisible(ActiveTelnetConnection() > 0);
    FillButtonMacrosMenu();
  });
  // The set-filter item belongs to the favourites menu, the alarms' grouping
  // to the alarms menu.
  MainPopupMenu->removeAction(Menu(QStringLiteral("FavoriteSpotBandsModesFilterMenu")));
  // removeAction only detaches the action and does not delete it, so it stays in FMenus and can be
  // added to the other menu below.
  MainPopupMenu->removeAction(Menu(QStringLiteral("GroupByBandAlarmsMenu")));

  AlarmsPopupMenu = new QMenu(this);
  AddMenuRows(AlarmsPopupMenu, cpAlarms);
  AlarmsPopupMenu->addAction(Menu(QStringLiteral("GroupByBandAlarmsMenu")));
  AddMenu(AlarmsPopupMenu, QStringLiteral("SetupAlarmsMenu"), QStringLiteral("Setup for alarms"));

  FavoriteSpotsPopupMenu = new QMenu(this);
  AddMenuRows(FavoriteSpotsPopupMenu, cpFavorites);
  QAction* setFilter = Menu(QStringLiteral("FavoriteSpotBandsModesFilterMenu"));
  FavoriteSpotsPopupMenu->addAction(setFilter);
  AddMenu(FavoriteSpotsPopupMenu, QStringLiteral("ClearFavoriteFilterMenu"), QStringLiteral("Clear filter"));

  // Binds a slot to an item by name. The slot may take the new check state as a bool or no
  // argument at all, as triggered allows both.
  const auto onClick = [this](const char* Name, auto Slot) {
    connect(Menu(QLatin1String(Name)), &QAction::triggered, this, Slot);
  };
  // The call and frequency were stored by PopupMenuFor as this menu opened, so the command deletes
  // the spot that was clicked even if new spots have moved the rows since.
  onClick("DeleteSpotMenu", [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->DeleteFromSpots(DeleteSpot_Call, DeleteSpot_Freq);
    }
    // Runs with or without a Machine, as in the other delete and clear commands.
    SetStopScrollSpots_All(false);
  });
  onClick("DeleteAlarmSpotMenu", [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->DeleteFromAlarmSpots(DeleteSpot_Call, DeleteSpot_Freq);
    }
    SetStopScrollSpots_Alarm(false);
  });
  onClick("ClearSpotsMenu", [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->ClearSpots();
    }
    SetStopScrollSpots_All(false);
  });
  onClick("ClearAlarmsMenu", [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->ClearAlarmSpots();
    }
    SetStopScrollSpots_Alarm(false);
  });
  onClick("DeleteNotAlarmedMenu", [this] { DeleteNotAlarmedSpots(); });
  onClick("ShowOnlyColoredSpotsMenu", [this](bool On) {
    OnlyColoredButton->setChecked(On);
    RefreshSpotTable(true);
  });
  onClick("HighlightSpotsOnFreqMenu", [this](bool On) {
    SpotGridSwitches().HighlightOnFreq = On;
    ClusterGrid->viewport()->update();
  });
  onClick("HighlightCallMenu", [this](bool On) {
    SpotGridSwitches().HighlightCallOnly = On;
    ClusterGrid->viewport()->update();
  });
  // The switch is set before the rows are measured, and every grid that shows spots is measured
  // again: the two in this window and the one in each band review form.
  onClick("UseGridFontForSpotsMenu", [this](bool On) {
    SpotGridSwitches().UseTableFontSize = On;
    MeasureSpotRows(ClusterGrid);
    MeasureSpotRows(AlarmSpotsGrid);
    for (TBandReviewForm* form : BandReviewForms()) {
      MeasureSpotRows(form->View()->Grid);
    }
    ClusterGrid->viewport()->update();
  });
  onClick("StopDisplaySpotsMenu", [this](bool On) {
    if (FContext.Machine != nullptr) {
      // The item says "stop" while the machine's flag says "show", hence the negation: a checked
      // item passes false.
      FContext.Machine->SetShowSpotOnWindows(!On);
    }
  });
  onClick("RightClickMenu", [this] { ToggleRightClickMenu(); });
  onClick("ShowSpotsOnMapsMenu", [this] { RefreshSpotTable(true); });
  // These four share one handler, which is not told which item was clicked or its new state, so
  // ApplyGridDisplayChecks has to cover all of them.
  for (const char* name :
       {"CountryNameMenu", "InfoWordWrapMenu", "ShowVerticalScrollbarMenu", "ShowHorizontalScrollbarMenu"}) {
    onClick(name, [this] { ApplyGridDisplayChecks(); });
  }
  onClick("GroupByBandMenu", [this] { GroupByBand(ClusterGrid); });
  onClick("GroupByBandAlarmsMenu", [this] { GroupByBand(AlarmSpotsGrid); });
  onClick("SetupMenu", [this] { emit SettingsAsked(); });
  onClick("SetupAlarmsMenu", [this] { emit SettingsAsked(); });
  onClick("SpotterCollectorSpotsMenu", [this] {
    if (FContext.Machine != nullptr) {
      FContext.Machine->ShowSpotterCollector();
    }
  });
  // Clicking one of these only stores its state, under the item's name plus "_Checked", for
  // instance "DoubleClickMenu_Checked".
  for (const char* name : {"DoubleClickMenu", "InsertInfoFromSpotMenu", "ClearSplitFreqSpotMenu"}) {
    const QString key = QLatin1String(name) + QStringLiteral("_Checked");
    onClick(name, [this, key](bool On) {
      if (FContext.ViewIni != nullptr) {
        FContext.ViewIni->WriteBool(FormSection, key, On);
      }
    });
  }
  onClick("ResendTCIMenu", [this] { ResendSpotsViaTCI(); });
  onClick("SetupSpotMachineMenu", [this] { emit SpotMachineSetupAsked(); });
  onClick("DeleteFavoriteSpotMenu", [this] {
    // Works on the grid's current row, not on a stored click position; without a current row
    // nothing is deleted.
    const QModelIndex current = FavoriteSpotsGrid->currentIndex();
    if (FContext.Favorites != nullptr && current.isValid()) {
      // A reference into the model's rows, so the refresh must come after its last use.
      const TFavoriteSpot& spot = FavoriteSpotsTable->Rows()[size_t(current.row())];
      DeleteFavoriteSpot(*FContext.Favorites, spot.Call, spot.Freq);
      RefreshFavoriteSpots();
    }
  });
  onClick("DeleteAllFavoriteSpotsMenu", [this] {
    if (FContext.Favorites != nullptr) {
      FContext.Favorites->EmptyTable();
      RefreshFavoriteSpots();
    }
  });
  // Added last, so the grid items stand at the end of each menu behind a separator. The favourites
  // grid gets no even-row colour item.
  AddGridMenus(MainPopupMenu, ClusterGrid, QStringLiteral("Cluster"), true);
  AddGridMenus(AlarmsPopupMenu, AlarmSpotsGrid, QStringLiteral("Alarms"), true);
  AddGridMenus(FavoriteSpotsPopupMenu, FavoriteSpotsGrid, QStringLiteral("Favorite"), false);
  // Drops every connection from this action to the form, so that a click runs SetFilterMenuClick
  // alone. It has to stand before the onClick for the same item, or it would remove that
  // connection as well.
  disconnect(setFilter, nullptr, this, nullptr);
  setFilter->setCheckable(false);
  onClick("FavoriteSpotBandsModesFilterMenu", [this] { SetFilterMenuClick(); });
  onClick("ClearFavoriteFilterMenu", [this] { ClearFilterMenuClick(); });
}

// Appends the appearance items of one grid. The prefix keeps the names of the three menus apart in
// FMenus, for instance "ClusterSetFontMenu" and "AlarmsSetFontMenu".
void TClusterForm::AddGridMenus(QMenu* Menu, QTableView* Grid, const QString& Prefix, bool EvenRow)
{
  Menu->addSeparator();
  // Prefix may be captured by reference because this helper is used only during the call. The
  // click handler inside it outlives the call and therefore copies Dialog and Grid.
  const auto add = [this, Menu, Grid, &Prefix](const char* Name, const char* Caption, auto Dialog) {
    QAction* action = AddMenu(Menu, Prefix + QLatin1String(Name), QLatin1String(Caption));
    // A disabled item cannot be clicked, which is why the handler uses Peer without testing it.
    // The state is set once, here.
    action->setEnabled(FContext.Peer != nullptr);
    connect(action, &QAction::triggered, this, [this, Dialog, Grid] { Dialog(*FContext.Peer, *Grid); });
  };
  add("SetupColumnsMenu", "Setup columns",
      [this](TClusterFormPeer& Peer, QTableView& G) { Peer.SetupColumns(G, FContext.ViewIni); });
  add("SetFontMenu", "Set font for grid", [](TClusterFormPeer& Peer, QTableView& G) { Peer.ChooseFont(G); });
  add("SetColorMenu", "Set color for grid", [](TClusterFormPeer& Peer, QTableView& G) { Peer.ChooseColor(G); });
  if (EvenRow) {
    add("SetEvenRowColorMenu", "Set color for even row",
        [](TClusterFormPeer& Peer, QTableView& G) { Peer.ChooseEvenRowColor(G); });
  }
}

// Opens the menu belonging to Grid at a point given in viewport coordinates. For the spot and
// alarm grids it first notes which spot was clicked and names it in the delete item.
void TClusterForm::PopupMenuFor(QTableView* Grid, const QPoint& At)
{
  // The flag suppresses one opening only: it is reset here, so the next request shows the menu
  // again.
  if (FSkipPopupMenu) {
    FSkipPopupMenu = false;
    return;
  }
  QMenu* menu = Grid == ClusterGrid ? MainPopupMenu : Grid == AlarmSpotsGrid ? AlarmsPopupMenu : FavoriteSpotsPopupMenu;
  if (Grid != FavoriteSpotsGrid) {
    const QModelIndex current = Grid->indexAt(At);
    // The cast is unchecked, so each grid passed here other than the favourites must have a
    // TSpotTableModel as its model.
    const auto* model = static_cast<const TSpotTableModel*>(Grid->model());
    DeleteSpot_Call = model->FieldValue(current.row(), QStringLiteral("DXCall")).toString();
    DeleteSpot_Freq = model->FieldValue(current.row(), QStringLiteral("Freq")).toULongLong();
    // The frequency is divided by 1000 and shown with one decimal: a Freq of 14074500 for DX1ABC
    // gives "Delete spot: DX1ABC on 14074.5".
    const QString caption = QStringLiteral("Delete spot: ") + DeleteSpot_Call + QStringLiteral(" on ") +
                            QString::number(DeleteSpot_Freq / 1000.0, 'f', 1);
    Menu(Grid == ClusterGrid ? QStringLiteral("DeleteSpotMenu") : QStringLiteral("DeleteAlarmSpotMenu"))
        ->setText(caption);
  }
  Menu(QStringLiteral("ResendTCIMenu"))->setVisible(ActiveSpotShowingBackEnd() != nullptr);
  menu->popup(Grid->viewport()->mapToGlobal(At));
}

// Qt has already flipped the item when this runs, so isChecked is the new state. Switching on asks
// for the address; switching off only stores the state.
void TClusterForm::ToggleRightClickMenu()
{
  QAction* item = Menu(QStringLiteral("RightClickMenu"));
  if (item->isChecked() && FContext.ViewIni != nullptr) {
    bool ok = false;
    const QString current =
        FContext.ViewIni->ReadString(FormSection, QStringLiteral("RightClickAddress"), DefaultRightClickAddress);
    const QString address = QInputDialog::getText(this, QStringLiteral("Input site address"), QStringLiteral("Address"),
                                                  QLineEdit::Normal, current, &ok);
    // Cancelling keeps the stored address as it was; the item stays checked and is saved so below.
    if (ok) {
      FContext.ViewIni->WriteString(FormSection, QStringLiteral("RightClickAddress"), address);
    }
  }
  if (FContext.ViewIni != nullptr) {
    FContext.ViewIni->WriteBool(FormSection, QStringLiteral("RightClickMenu_Checked"), item->isChecked());
  }
}

// Rebuilds the submenu from the current button captions. clear() deletes the old items, which the
// menu owns, and their connections go with them, so repeated openings do not pile up handlers.
void TClusterForm::FillButtonMacrosMenu()
{
  ButtonMacrosMenu->clear();
  for (const TColorButtonQZ* button : MacroButtons[0]) {
    const QString caption = button->text();
    // The macro is identified by its caption, copied as it is now.
    connect(ButtonMacrosMenu->addAction(caption), &QAction::triggered, this,
            [this, caption] { ButtonMacrosClick(caption); });
  }
}

void TClusterForm::CreateTelnetPopupMenu()
{
  TelnetPopupMenu = new QMenu(this);
  TelnetPopupMenu->setObjectName(QStringLiteral("TelnetPopupMenu"));
  // at() throws if the telnet rows hold no submenu of this caption, so the text must match the row
  // exactly.
  CopyToMenu = AddMenuRows(TelnetPopupMenu, cpTelnet).at(QStringLiteral("Copy to..."));
  const auto onClick = [this](const QString& Name, auto Slot) { connect(Menu(Name), &QAction::triggered, this, Slot); };
  // Wraps a call so that the active connection is read at the click, not when the menu is built.
  // Without a Machine or an active connection the click does nothing.
  const auto toMachine = [this](auto Call) {
    return [this, Call] {
      if (FContext.Machine != nullptr && ActiveTelnetConnection() > 0) {
        Call(*FContext.Machine, ActiveTelnetConnection());
      }
    };
  };
  onClick(QStringLiteral("TelnetConnectMenu"), toMachine([](TSpotMachine& M, int N) { M.Connect(N); }));
  onClick(QStringLiteral("TelnetDisconnectMenu"), toMachine([](TSpotMachine& M, int N) { M.Disconnect(N); }));
  // Ignores the connection number, yet the wrapper still requires an active connection, unlike
  // SpotterCollectorSpotsMenu in the spots menu.
  onClick(QStringLiteral("SpotterCollectorMenu"), toMachine([](TSpotMachine& M, int) { M.ShowSpotterCollector(); }));
  onClick(QStringLiteral("SendSpotViaTelnetMenu"), [this] {
    if (ActiveTelnetConnection() > 0) {
      emit SendSpotAsked(ActiveTelnetConnection());
    }
  });
  // The text is both the item's name and the command sent, so a change here needs the same change
  // in the menu row.
  for (const QString& command : {QStringLiteral("SH/DX/50"), QStringLiteral("SH/DX/100")}) {
    onClick(command, toMachine([command](TSpotMachine& M, int N) { M.SendCommandToTelnet(command, quint8(N)); }));
  }
  onClick(QStringLiteral("TelnetCopyMenu"), [this] { FPopupMemo->CopyToClipboard(); });
  for (const char* field : {"Via", "Name", "QTH"}) {
    const QString name = QLatin1String(field);
    // Builds the item name from the field, so "Via" binds "CopyToViaMenu", and passes the bare
    // field name on.
    onClick(QStringLiteral("CopyTo") + name + QStringLiteral("Menu"), [this, name] { CopyPopupTextTo(name); });
  }
  onClick(QStringLiteral("TelnetSetupMenu"), [this] { emit SettingsAsked(); });
  onClick(QStringLiteral("TelnetSetupSpotMachineMenu"), [this] { emit SpotMachineSetupAsked(); });
  onClick(QStringLiteral("SetupTelnetServerMenu"),
          [this] { TTelnetAddressForm::ShowTelnetAddressForm(1, QString(), this); });
  onClick(QStringLiteral("SetupScriptMenu"),
          [this] { TScriptTableForm::ShowScriptTableForm(1, QString(), FContext.Machine, this); });
  onClick(QStringLiteral("WWVColorMenu"), [this] { PickTextColour(TelnetLineColours().WWV); });
  // Applies to all telnet pages, not just to the one that was clicked.
  onClick(QStringLiteral("WordWrapMenu"), [this](bool On) {
    for (const TTelnetTextPage* page : TelnetPages) {
      page->Memo()->SetWordWrap(On);
    }
  });
  onClick(QStringLiteral("TelnetHighlightMenu"), [this](bool On) {
    // Two items stand for one setting. The other one is updated before the text is recoloured, and
    // PrepareTelnetPopupMenu copies its state back at the next opening.
    Menu(QStringLiteral("HightlightDXCallsMenu"))->setChecked(On);
    RecolourTelnetText();
  });
  // Clicking here triggers the spots menu's item, which flips its own check mark and runs its
  // handler. The two agree because PrepareTelnetPopupMenu copies that item's state before the
  // click flips both.
  connect(Menu(QStringLiteral("TelnetStopDisplayMenu")), &QAction::triggered,
          Menu(QStringLiteral("StopDisplaySpotsMenu")), &QAction::trigger);
  onClick(QStringLiteral("ShowSelfSpotsMenu"), [this](bool On) { ShowSelfSpotsOnMaps(ActiveTelnetConnection(), On); });
  onClick(QStringLiteral("LocalSkimmerMenu"), [this](bool On) { UseWithLocalSkimmer(ActiveTelnetConnection(), On); });
  CreateTextPopupMenu(AnnounceMemo, QStringLiteral("Announce"), QStringLiteral("WordWrapMenu2"));
  CreateTextPopupMenu(MessagesMemo, QStringLiteral("Messages"), QStringLiteral("WordWrapMenu3"));
}

// Fills a setup menu for a text control. "Announce" gets only the announce colour, "Messages" only
// the messages colour, and any other prefix gets both.
void TClusterForm::AddTextControlSetup(QMenu* Setup, const QString& Prefix)
{
  QAction* font = AddMenu(Setup, Prefix + QStringLiteral("SetFontMenu"), QStringLiteral("Set font"));
  // The target is read at the click, so whoever opens the menu must have set FPopupMemo before.
  connect(font, &QAction::triggered, this, [this] { ChooseTextFont(FPopupMemo, this); });
  QAction* colour = AddMenu(Setup, Prefix + QStringLiteral("SetColorMenu"), QStringLiteral("Set color"));
  connect(colour, &QAction::triggered, this, [this] { ChooseTextColor(FPopupMemo, this); });
  // The handlers keep a reference to this object, so it must outlive the menus.
  TTelnetColours& colours = TelnetLineColours();
  if (Prefix != QLatin1String("Messages")) {
    QAction* announce = AddMenu(Setup, Prefix + QStringLiteral("AnnounceColorMenu"), QStringLiteral("Announce color"));
    connect(announce, &QAction::triggered, this, [this, &colours] { PickTextColour(colours.Announce); });
  }
  if (Prefix != QLatin1String("Announce")) {
    QAction* messages = AddMenu(Setup, Prefix + QStringLiteral("MessagesColorMenu"), QStringLiteral("Messages color"));
    connect(messages, &QAction::triggered, this, [this, &colours] { PickTextColour(colours.Messages); });
  }
}

// Makes the complete popup of one text control. WordWrapItem is passed separately since each menu
// needs its own name for that item in FMenus.
void TClusterForm::CreateTextPopupMenu(TEditQZ* Memo, const QString& Prefix, const QString& WordWrapItem)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(Prefix + QStringLiteral("PopupMenu"));
  AddTextControlSetup(menu->addMenu(QStringLiteral("Setup...")), Prefix);
  QAction* wrap = AddMenu(menu, WordWrapItem, QStringLiteral("Word wrap"), true);
  connect(wrap, &QAction::triggered, this, [Memo](bool On) { Memo->SetWordWrap(On); });
  QAction* copy = AddMenu(menu, Prefix + QStringLiteral("CopyMenu"), QStringLiteral("Copy to clipboard"));
  connect(copy, &QAction::triggered, Memo, [Memo] { Memo->CopyToClipboard(); });
  // With this policy Qt emits customContextMenuRequested instead of showing the control's built-in
  // menu.
  Memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Memo, &QWidget::customContextMenuRequested, this, [this, Memo, menu](const QPoint& At) {
    // Set before the popup opens, because the font and colour items act on FPopupMemo.
    FPopupMemo = Memo;
    FPopupAt = At;
    menu->popup(Memo->mapToGlobal(At));
  });
}

// Brings the check marks and visibility in line with the current state before the telnet menu
// shows. setChecked does not emit triggered, so none of the item handlers run from here.
void TClusterForm::PrepareTelnetPopupMenu(int Connection)
{
  // Falls back to the connection's own memo if none was clicked yet. Connections count from 1 and
  // memos from 0: connection 2 uses TelnetMemos[1], and 0 must not be passed.
  if (FPopupMemo == nullptr) {
    FPopupMemo = TelnetMemos[size_t(Connection - 1)];
  }
  Menu(QStringLiteral("WordWrapMenu"))->setChecked(FPopupMemo->WordWrap());
  Menu(QStringLiteral("TelnetHighlightMenu"))->setChecked(Checked(QStringLiteral("HightlightDXCallsMenu")));
  Menu(QStringLiteral("TelnetStopDisplayMenu"))->setChecked(Checked(QStringLiteral("StopDisplaySpotsMenu")));
  Menu(QStringLiteral("ShowSelfSpotsMenu"))->setChecked(SpotSources[size_t(Connection)].Settings()->FShowSelfSpotOnMap);
  // Stays false, and the item unchecked, if there is no Machine or the setting is not stored.
  bool skimmer = false;
  if (FContext.Machine != nullptr) {
    skimmer = FContext.Machine->CreateMachineSetupFile()->ReadBool(SpotMachineSection,
                                                                   TelnetSettingKey(Connection, "IsSkimmer"), false);
  }
  Menu(QStringLiteral("LocalSkimmerMenu"))->setChecked(skimmer);
  // The copy targets are fields of the QSO entry, so the whole submenu is disabled while that is
  // not open.
  CopyToMenu->setEnabled(FContext.Peer != nullptr && FContext.Peer->QSOEntryOpen());
  // The server list and the login script are those of the first connection.
  Menu(QStringLiteral("SetupTelnetServerMenu"))->setVisible(Connection == 1);
  Menu(QStringLiteral("SetupScriptMenu"))->setVisible(Connection == 1);
}

// Takes the selected text, or without a selection the word under the point of the right click, and
// hands it out through a signal instead of writing the field itself.
void TClusterForm::CopyPopupTextTo(const QString& Field)
{
  QString text = FPopupMemo->SelText();
  if (text.isEmpty()) {
    int column = 0;
    int line = 0;
    int begin = 0;
    int end = 0;
    // Converts the click point into a text column and line, which the word lookup needs.
    FPopupMemo->MouseToCursor(FPopupAt.x(), FPopupAt.y(), column, line);
    text = FPopupMemo->WordAtXY(column, line, begin, end, false);
  }
  emit EntryFieldPicked(Field, text.trimmed());
}
