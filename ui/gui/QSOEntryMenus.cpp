// The QSO entry window's menus: the popup menu built from its rows with the
// commands bound to them, the find and radio menus, the check items the
// view keeps, and what the popup's items change: fonts, colours, captions,
// line count and the binding of the lines to log fields.

#include "ui/gui/QSOEntryForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/TimersUnit.h"
#include "controls/gui/EditQZ.h"
#include "station/gui/EditCWModesForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryMenu.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/SetFieldsForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <cmath>

// Walks EntryPopupMenuRows once and turns each row into a submenu, a separator or an item. The
// rows' order matters: a submenu row has to come before the rows placed in it. Kept check items
// are collected in FCheckItems on the way, since ConnectCheckItems, called after the loop, finds
// them there.
void TQSOEntryForm::BuildPopupMenu()
{
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const std::map<QString, std::function<void()>> commands = PopupCommands();
  std::map<QString, QMenu*> submenus;
  std::map<TEntryMenuGroup, QActionGroup*> groups;
  for (const TEntryMenuRow& row : EntryPopupMenuRows()) {
    // Submenus are keyed by caption, not by object name, so row.Menu must repeat the submenu's
    // caption exactly; at() throws for a caption that has not been added yet.
    QMenu* menu = row.Menu.isEmpty() ? FPopupMenu : submenus.at(row.Menu);
    if (row.Kind == emrSubmenu) {
      QMenu* submenu = menu->addMenu(row.Caption);
      submenu->menuAction()->setObjectName(row.Name);
      submenus[row.Caption] = submenu;
      continue;
    }
    if (row.Kind == emrSeparator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(row.Caption);
    action->setObjectName(row.Name);
    if (row.Kind == emrCheck) {
      action->setCheckable(true);
      // The default is set before any handler is connected, so building the menu does not run the
      // handlers of ConnectCheckItems.
      action->setChecked(row.Default);
      if (row.Kept) {
        FCheckItems[row.Name] = action;
      }
      if (row.Group != emgNone) {
        // The reference points into the map: the first row of a group finds a null pointer there
        // and makes the group, and later rows with the same value join it.
        QActionGroup*& group = groups[row.Group];
        if (!group) {
          group = new QActionGroup(this);
          if (row.Group == emgOneOrNone) {
            // A QActionGroup normally keeps one item checked; with ExclusiveOptional the operator
            // can also uncheck the checked one and leave none.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
          }
        }
        group->addAction(action);
      }
    }
    if (row.Kind == emrFind) {
      ConnectFindItem(action, row.Caption);
    } else if (row.Kind == emrSpot) {
      // The command is copied into the lambda, which outlives this pass of the loop.
      connect(action, &QAction::triggered, this, [command = row.HotKeyCommand] { MainHotKey(hsOther, command); });
    } else if (const auto command = commands.find(row.Key); command != commands.end()) {
      connect(action, &QAction::triggered, this, command->second);
    }
  }
  ConnectCheckItems();
  FFindMenu = new QMenu(this);
  FFindMenu->setObjectName(QStringLiteral("FindPopupMenu"));
  BuildFindMenu(FFindMenu, true);
  BuildRadioMenu();
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    // Runs before the menu opens, so that items are enabled, shown and checked for the widget
    // under the pointer. childAt gives null over an empty part of the window, and PreparePopup
    // accepts that.
    PreparePopup(childAt(Pos));
    FPopupMenu->popup(mapToGlobal(Pos));
  });
}

// Returns the click handlers under the keys that BuildPopupMenu compares with row.Key. The map is
// built once, but the handlers read FPopupComponent when they run, so they act on the widget of
// the latest right click.
std::map<QString, std::function<void()>> TQSOEntryForm::PopupCommands()
{
  // Gives null when the menu was opened over something other than a TEditQZ; the clipboard and
  // delete commands then do nothing.
  const auto edit = [this] { return dynamic_cast<TEditQZ*>(FPopupComponent.data()); };
  const auto input = [](const char* Caption, const char* Prompt, int Current, int Min, int Max, int Step,
                        double& Value) {
    // Value starts as the current setting, and the result is true only for OK, so callers change
    // nothing after a cancel.
    Value = Current;
    return InputValue(QLatin1String(Caption), QLatin1String(Prompt), 0, Current, Current, Min, Max, Step, Value) ==
           idOK;
  };
  return {
      {QStringLiteral("SetupCWModesMenu"),
       [this] {
         if (const TMainForm* mainForm = RunningMainForm()) {
           TEditCWModesForm editor(mainForm->MacroIniFile(QStringLiteral("CW")), this);
           editor.exec();
         }
       }},
      {QStringLiteral("SetFreqStepMenu"),
       [this, input] {
         double value = 0;
         if (input("Mouse Wheel Step Freq", "Enter step freq\r\nfor mouse wheel\r\n( in Hz )", FStepFreq, 0, 0, 1,
                   value)) {
           // Rounds to the nearest whole number, so an entered 12.6 becomes 13, where a plain cast
           // would give 12.
           FStepFreq = int(std::lround(value));
         }
       }},
      {QStringLiteral("InternetTimeoutMenu"),
       [input] {
         TTimersZelqo* timers = TimersZelqo();
         // Without the shared timers the dialog starts from 3000 and the answer is dropped by the
         // test of timers after it.
         const int current = timers ? timers->SearchInInternetBaseTimer.interval() : 3000;
         double value = 0;
         if (input("Seatch in inet timeout", "Enter timeout\r\nin msec.", current, 100, 3000, 100, value) && timers) {
           timers->SearchInInternetBaseTimer.setInterval(int(value));
         }
       }},
      {QStringLiteral("LocalBaseTimeoutMenu"),
       [this, input] {
         double value = 0;
         if (input("Seatch in local base timeout", "Enter timeout\r\nin msec.", SearchInLocalBaseTimer.interval(), 100,
                   3000, 100, value)) {
           // The local search delay lives in two timers, this window's own and the shared one;
           // both get the same value so that they do not drift apart.
           SearchInLocalBaseTimer.setInterval(int(value));
           if (TTimersZelqo* timers = TimersZelqo()) {
             timers->SearchInLocalBaseTimer.setInterval(int(value));
           }
         }
       }},
      {QStringLiteral("SetLogFieldMenu"),
       [this] {
         if (FPopupComponent) {
           SetLogField(FPopupComponent);
         }
       }},
      {QStringLiteral("FontMenu"), [this] { FontClick(); }},
      {QStringLiteral("SetAllFontsMenu"), [this] { SetAllFontsClick(); }},
      {QStringLiteral("ColorMenu"), [this] { ColorClick(); }},
      {QStringLiteral("RestoreDefaultFontMenu"), [this] { RestoreDefaults(""); }},
      {QStringLiteral("RestoreDefaultColorMenu"), [this] { RestoreDefaults("_Color"); }},
      {QStringLiteral("VisibleSecondFieldMenu"), [this] { VisibleSecondFieldClick(); }},
      {QStringLiteral("SetCountLinesMenu"), [this] { SetLineCountClick(); }},
      {QStringLiteral("PasteMenu"),
       [edit] {
         if (TEditQZ* field = edit()) {
           // The caret goes to the end first, so the pasted text lands after what the field
           // already holds.
           field->SetSelStart(int(field->Text().size()));
           field->PasteFromClipboard();
         }
       }},
      {QStringLiteral("CopyMenu"),
       [edit] {
         TEditQZ* field = edit();
         if (!field) {
           return;
         }
         // With a selection only the selected part is copied, otherwise the whole text. Either way
         // the caret ends up behind the last character.
         if (field->SelLength() > 0) {
           field->CopyToClipboard();
         } else {
           QApplication::clipboard()->setText(field->Text());
         }
         field->SetSelStart(int(field->Text().size()));
       }},
      {QStringLiteral("CutMenu"),
       [edit] {
         if (TEditQZ* field = edit()) {
           // Takes the whole text whatever is selected, and clears the field only after the text
           // is on the clipboard.
           QApplication::clipboard()->setText(field->Text());
           field->SetText(QString());
         }
       }},
      {QStringLiteral("DeleteMenu"),
       [edit] {
         if (TEditQZ* field = edit()) {
           field->SetText(QString());
         }
       }},
      {QStringLiteral("ClearQSODataMenu"), [this] { ClearCall(); }},
      {QStringLiteral("CloseMenu"), [this] { close(); }},
  };
}

// Most handlers hang on toggled, which fires for a click and also when ReadCheckItems changes a
// state, so restored settings take effect the same way. The names used here must belong to kept
// rows, or CheckItem returns null and the connection is not made.
void TQSOEntryForm::ConnectCheckItems()
{
  // The two clear items exclude each other.
  for (const auto& [item, other] :
       {std::pair{"ClearOnClickMenu", "ClearOnDblClickMenu"}, std::pair{"ClearOnDblClickMenu", "ClearOnClickMenu"}}) {
    connect(CheckItem(item), &QAction::toggled, this, [this, other = QString::fromLatin1(other)](bool On) {
      // Acting only on "on" ends the exchange: checking ClearOnClickMenu unchecks
      // ClearOnDblClickMenu, whose toggled(false) then does nothing. Both may be off at once.
      if (On) {
        SetChecked(other, false);
      }
    });
  }
  for (const char* item : {"ShowFreqPanelMenu", "ShowInfoPanelMenu", "CountryInfoMenu", "AzDistLatLonInfoMenu",
                           "WAZITUSunSetInfoMenu", "ShowBottomPanelMenu", "ShowButtonPanelMenu", "ShowCWSpeedMenu"}) {
    // One handler serves all these items, since ApplyPanelVisibility takes no argument telling
    // which one changed.
    connect(CheckItem(item), &QAction::toggled, this, [this] {
      ApplyPanelVisibility();
      SetCWSpeedLabel();
    });
  }
  connect(CheckItem("DropDownCallMenu"), &QAction::toggled, this, [this](bool On) {
    if (!On) {
      // Switching the item off closes a list that may be open at that moment; switching it on
      // shows nothing by itself.
      CallsListBox->hide();
    }
  });
  connect(CheckItem("ShadowFieldsMenu"), &QAction::toggled, this, [this](bool On) {
    for (TEditQZ* edit : TabOrderList()) {
      edit->SetOverShadowNotActive(On);
    }
  });
  connect(CheckItem("AutoCopyCallToClipboardMenu"), &QAction::toggled, this, [this](bool On) {
    if (CallEdit) {
      CallEdit->SetCopyAfterSelect(On);
    }
  });
  connect(CheckItem("AutoFontHeightMenu"), &QAction::toggled, this, [this](bool On) {
    if (!On) {
      // The stored fonts come back before the lines are laid out, so the layout works with the
      // restored fonts.
      RestoreFontAndColorComponents();
    }
    LayoutLines();
  });
  connect(CheckItem("BigCallFieldMenu"), &QAction::toggled, this, [this] { LayoutLines(); });
  // Only the operator's click asks for the interval, not restoring the item.
  connect(CheckItem("GrabFocusMenu"), &QAction::triggered, this, [this](bool On) { GrabFocusClick(On); });
}

void TQSOEntryForm::BuildFindMenu(QMenu* Menu, bool WithEQSL)
{
  for (const QString& service : EntryFindServices(WithEQSL)) {
    // The service name is both the caption and the key by which ConnectFindItem later finds the
    // window to open.
    ConnectFindItem(Menu->addAction(service), service);
  }
}

void TQSOEntryForm::ConnectFindItem(QAction* Item, const QString& Service)
{
  // The window of the service opens and looks up the active call, which is
  // the entry's call.
  connect(Item, &QAction::triggered, this, [Service] {
    // The menu name is looked up at the click; a service without one gives an empty name and the
    // click does nothing.
    if (const QString menu = EntryFindServiceMenu(Service); !menu.isEmpty()) {
      OpenWindowMenu(menu);
    }
  });
}

// Item names: "SetActiveRadio1Menu", and the back end's name without blanks
// and "Menu" ("HamlibMenu", "NoRadioMenu").
void TQSOEntryForm::BuildRadioMenu()
{
  FRadioMenu = new QMenu(this);
  FRadioMenu->setObjectName(QStringLiteral("RadioMenu"));
  // The two radio items share no action group, so a click on one does not uncheck the other.
  // SetRadioMenu sets the marks from the radio's state.
  for (int radio = 1; radio <= 2; ++radio) {
    QAction* item = FRadioMenu->addAction(QStringLiteral("Set Active Radio%1").arg(radio));
    item->setObjectName(QStringLiteral("SetActiveRadio%1Menu").arg(radio));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, radio] {
      // FRadio is tested when the item is clicked, not when the menu is built. GlobalCatProc runs
      // with or without it.
      if (FRadio) {
        FRadio->SetActiveRadio(radio);
      }
      GlobalCatProc();
    });
  }
  FRadioMenu->addSeparator();
  for (const QString& name : EntryRadioBackEnds()) {
    QAction* item = FRadioMenu->addAction(name);
    item->setObjectName(EntryRadioMenuItemName(name));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, name] {
      if (FRadio) {
        FRadio->SelectRadioBackEnd(name);
      }
    });
  }
}

// Rebuilds the object name that BuildRadioMenu gave the item, so both must go through
// EntryRadioMenuItemName. Returns null for a back end that has no item.
QAction* TQSOEntryForm::RadioMenuItem(const QString& BackEnd) const
{
  return FRadioMenu->findChild<QAction*>(EntryRadioMenuItemName(BackEnd));
}

// Copies the radio state into the menu and the frequency label, and leaves both as they are when
// EntryRadioMenu has no value. setChecked does not emit triggered, so updating the marks does not
// send a command back to the radio.
void TQSOEntryForm::SetRadioMenu()
{
  const std::optional<TEntryRadioMenu> radioMenu = EntryRadioMenu();
  if (!radioMenu) {
    return;
  }
  const TEntryRadioMenu& menu = *radioMenu;
  for (int radio = 1; radio <= 2; ++radio) {
    if (QAction* item = FRadioMenu->findChild<QAction*>(QStringLiteral("SetActiveRadio%1Menu").arg(radio))) {
      // With ActiveRadio 2, item 1 is unchecked and item 2 checked; this also corrects the mark
      // that Qt flips by itself on a click.
      item->setChecked(radio == menu.ActiveRadio);
    }
  }
  for (const TEntryRadioMenuItem& backEnd : menu.BackEnds) {
    if (QAction* item = RadioMenuItem(backEnd.BackEnd)) {
      item->setText(backEnd.Caption);
      item->setChecked(backEnd.Checked);
      item->setEnabled(backEnd.Enabled);
    }
  }
  FreqCaptionLabel->setText(menu.RadioLabel.isEmpty() ? EntryRadioLabelCaption() : menu.RadioLabel);
  LayoutLines();
}

// findChild searches recursively, so items inside submenus are found too. PreparePopup uses the
// result without a null test, so the names it asks for must stay in the menu rows.
QAction* TQSOEntryForm::MenuItem(const QString& Name) const
{
  return FPopupMenu->findChild<QAction*>(Name);
}

// Finds the widget the popup is about, stores it for the commands, and sets the items that depend
// on it. With a null component the field items are disabled and the second-field item is hidden.
void TQSOEntryForm::PreparePopup(QWidget* Component)
{
  // The component is the field, label or panel under the pointer, not an
  // inner part of it.
  QWidget* target = Component;
  // Climbs from the innermost child to the first edit, label or named widget. If the form is
  // reached first, the innermost child itself is kept as the target.
  for (QWidget* w = Component; w && w != this; w = w->parentWidget()) {
    if (dynamic_cast<TEditQZ*>(w) || qobject_cast<QLabel*>(w) || !w->objectName().isEmpty()) {
      target = w;
      break;
    }
  }
  FPopupComponent = target;
  auto* edit = dynamic_cast<TEditQZ*>(target);
  auto* label = qobject_cast<QLabel*>(target);
  const bool lineField = edit && FrameOf(edit);
  const int tag = target ? target->property("Tag").toInt() : 0;
  // A missing Tag property reads as 0. A caption label with Tag 1000 is over 7 and enables the
  // item; an edit with a tag of 7 or less does so only when it equals NextCallTag.
  MenuItem(QStringLiteral("SetLogFieldMenu"))->setEnabled(target && (tag > 7 || (edit && tag == NextCallTag)));
  MenuItem(QStringLiteral("FontSetupMenu"))->setEnabled(lineField || label);
  MenuItem(QStringLiteral("PasteMenu"))->setEnabled(lineField);
  TLineEditFrame* frame = FrameOf(target);
  QAction* second = MenuItem(QStringLiteral("VisibleSecondFieldMenu"));
  second->setVisible(frame != nullptr);
  // The mark mirrors the binding. VisibleSecondFieldClick flips the binding itself and does not
  // read the mark.
  second->setChecked(frame && frame->Binding2.Visible);
}

// Knows only the rows marked as kept; another name gives null, which IsChecked reads as off and
// SetChecked ignores.
QAction* TQSOEntryForm::CheckItem(const QString& Name) const
{
  const auto found = FCheckItems.find(Name);
  return found == FCheckItems.end() ? nullptr : found->second;
}

bool TQSOEntryForm::IsChecked(const QString& Name) const
{
  const QAction* item = CheckItem(Name);
  return item && item->isChecked();
}

void TQSOEntryForm::SetChecked(const QString& Name, bool Value)
{
  if (QAction* item = CheckItem(Name)) {
    item->setChecked(Value);
  }
}

// A toggled handler runs only where the stored value differs from the present state. If both clear
// items were stored as on, the one read later wins, because checking it unchecks the other.
void TQSOEntryForm::ReadCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  for (const TEntryMenuRow& row : EntryKeptCheckRows()) {
    SetChecked(row.Name, FViewSettings->ReadBool(QSOEntrySection, row.Name + "_Checked", row.Default));
  }
}

void TQSOEntryForm::WriteCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  for (const TEntryMenuRow& row : EntryKeptCheckRows()) {
    // The key is the item name plus "_Checked", such as "ShowCWSpeedMenu_Checked", and must stay
    // the same as in ReadCheckItems.
    FViewSettings->WriteBool(QSOEntrySection, row.Name + "_Checked", IsChecked(row.Name));
  }
}

// Puts stored fonts, colours, captions and field bindings back on the window, or the defaults
// where nothing is stored or there are no settings at all. The callers in the menu code follow it
// with LayoutLines, as restored fonts and visibility affect the lines.
void TQSOEntryForm::RestoreFontAndColorComponents()
{
  const TQZIniFile* view = FViewSettings;
  for (QLabel* label : WindowLabels()) {
    RestoreComponentStyle(view, label, clBtnFace);
  }
  // The labels whose captions the operator may change (Tag 1000).
  RestoreLabelCaption(view, CallLabel, QStringLiteral("Call"));
  RestoreLabelCaption(view, NextCallLabel, QStringLiteral("Next Call"));
  RestoreLabelCaption(view, ModeCaptionLabel, QStringLiteral("Mode:"));
  RestoreLabelCaption(view, BandCaptionLabel, QStringLiteral("Band:"));
  for (QWidget* panel : Panels()) {
    ApplyComponentColor(panel,
                        view ? view->ReadColor(QSOEntrySection, panel->objectName() + "_Color", clBtnFace) : clBtnFace);
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    for (int side = 0; side < 2; ++side) {
      RestoreComponentStyle(view, side == 0 ? frame->Dop1Edit : frame->Dop2Edit, clMoneyGreen);
      // The binding has to be restored before the code below reads its Visible and Tag values.
      RestoreFieldBinding(frame, side);
    }
    if (frame->FrameNumber == 0) {
      NextCallLabel->setVisible(frame->Binding2.Visible);
    } else {
      for (int side = 0; side < 2; ++side) {
        QLabel* label = side == 0 ? frame->Dop1Label : frame->Dop2Label;
        const int tag = side == 0 ? frame->Binding1.Tag : frame->Binding2.Tag;
        RestoreComponentStyle(view, label, clBtnFace);
        // Without a stored caption the label shows the name of the bound field; a tag of 0 or less
        // leaves it blank.
        RestoreLabelCaption(view, label, tag > 0 ? GetFieldTagName(tag) : QString());
      }
    }
    ApplyComponentColor(frame,
                        view ? view->ReadColor(QSOEntrySection, frame->objectName() + "_Color", clBtnFace) : clBtnFace);
    frame->LayoutControls();
  }
}

// Writes the keys that RestoreFontAndColorComponents reads, so names, suffixes and default colours
// must agree between the two.
void TQSOEntryForm::SaveLayout()
{
  if (!FViewSettings) {
    return;
  }
  TQZIniFile& view = *FViewSettings;
  const QString section = QSOEntrySection;
  for (QLabel* label : WindowLabels()) {
    SaveComponentStyle(view, label, clBtnFace);
  }
  for (QLabel* label : {CallLabel, NextCallLabel}) {
    view.WriteString(section, label->objectName() + "_Caption", label->text());
  }
  for (QWidget* panel : Panels()) {
    view.WriteColor(section, panel->objectName() + "_Color", ComponentColor(panel, clBtnFace));
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    const int n = frame->FrameNumber;
    SaveComponentStyle(view, frame->Dop1Edit, clMoneyGreen);
    SaveComponentStyle(view, frame->Dop2Edit, clMoneyGreen);
    WriteEntryFieldBinding(view, n, 0, frame->Binding1);
    WriteEntryFieldBinding(view, n, 1, frame->Binding2);
    if (n > 0) {
      for (QLabel* label : {frame->Dop1Label, frame->Dop2Label}) {
        SaveComponentStyle(view, label, clBtnFace);
        view.WriteString(section, label->objectName() + "_Caption", label->text());
      }
    }
    view.WriteColor(section, frame->objectName() + "_Color", ComponentColor(frame, clBtnFace));
  }
}

void TQSOEntryForm::FontClick()
{
  QWidget* component = FPopupComponent;
  if (!component || !ChooseFont) {
    return;
  }
  TFontQZ font = ComponentFont(component);
  // ChooseFont edits the font in place and returns false when the choice is given up; nothing has
  // been applied by then.
  if (!ChooseFont(font)) {
    return;
  }
  ApplyComponentFont(component, font);
  if (FViewSettings) {
    FViewSettings->WriteFont(QSOEntrySection, component->objectName(), font);
  }
  LayoutLines();
}

void TQSOEntryForm::SetAllFontsClick()
{
  // The dialog starts from the font of the clicked component, or from the default font when there
  // is none. SaveLayout then stores the result for all components together.
  TFontQZ font = FPopupComponent ? ComponentFont(FPopupComponent) : DefaultFontQZ();
  if (!ChooseFont || !ChooseFont(font)) {
    return;
  }
  for (QWidget* component : StyledComponents()) {
    ApplyComponentFont(component, font);
  }
  SaveLayout();
  LayoutLines();
}

void TQSOEntryForm::ColorClick()
{
  QWidget* component = FPopupComponent;
  if (!component || !ChooseColor) {
    return;
  }
  const bool field = dynamic_cast<TEditQZ*>(component) != nullptr;
  // The starting colour falls back to green for fields and button grey for the rest, the same
  // defaults that restoring uses.
  TColor color = ComponentColor(component, field ? clMoneyGreen : clBtnFace);
  if (!ChooseColor(color)) {
    return;
  }
  ApplyComponentColor(component, color);
  if (FViewSettings) {
    FViewSettings->WriteColor(QSOEntrySection, component->objectName() + "_Color", color);
  }
}

// Deletes the stored keys made of object name and suffix, then restores: with the keys gone the
// restore falls back to defaults. "_Color" matches the key that ColorClick writes. Without
// settings it just restores.
void TQSOEntryForm::RestoreDefaults(const char* Suffix)
{
  if (FViewSettings) {
    for (QWidget* component : StyledComponents()) {
      FViewSettings->DeleteString(QSOEntrySection, component->objectName() + QLatin1String(Suffix));
    }
  }
  RestoreFontAndColorComponents();
  LayoutLines();
}

void TQSOEntryForm::VisibleSecondFieldClick()
{
  TLineEditFrame* frame = FrameOf(FPopupComponent);
  if (!frame) {
    return;
  }
  frame->Binding2.Visible = !frame->Binding2.Visible;
  if (frame->FrameNumber == 0) {
    // On the call line the label of the second field belongs to the window, so it is shown or
    // hidden here along with the field.
    NextCallLabel->setVisible(frame->Binding2.Visible);
  }
  LayoutLines();
  SaveLayout();
}

void TQSOEntryForm::SetLineCountClick()
{
  const int current = LineCount();
  double value = current;
  if (InputValue(QStringLiteral("Set count visible edit lines"), QStringLiteral("Lines count"), 0, current, current, 1,
                 MaxLineEditCount, 1, value) != idOK) {
    return;
  }
  // Rounds and then limits the answer: 3.6 gives 4 and 0 gives 1. An unchanged count returns
  // before anything is stored or rebuilt.
  const int count = std::clamp(int(std::lround(value)), 1, MaxLineEditCount);
  if (count == current) {
    return;
  }
  if (FViewSettings) {
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("LineEditCount"), count);
  }
  BuildLines(count);
}

// Asks for the interval only when the item is switched on. A cancelled dialog still switches
// grabbing on, with the stored interval or 100; switching off passes the stored interval along
// unasked.
void TQSOEntryForm::GrabFocusClick(bool On)
{
  int interval =
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), 100) : 100;
  if (On) {
    double value = interval;
    if (InputValue(QStringLiteral("Grab focus timer"), QStringLiteral("Interval"), 0, interval, interval, 10, 3000, 100,
                   value) == idOK) {
      interval = int(std::lround(value));
      if (FViewSettings) {
        FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("GrabFocusTimeout_Value"), interval);
      }
    }
  }
  if (FRadio) {
    FRadio->SetGrabFocus(On, interval);
  }
}

QList<QPair<int, TEntryFieldBinding>> TQSOEntryForm::AllBindings() const
{
  QList<QPair<int, TEntryFieldBinding>> fields;
  for (const TLineEditFrame* frame : FLineEditFrames) {
    fields << qMakePair(frame->FrameNumber, frame->Binding1) << qMakePair(frame->FrameNumber, frame->Binding2);
  }
  return fields;
}

// The pointer leads into the frame itself, so changes through it take effect at once and it must
// not outlive the frame. Null means the edit is not on a line.
TEntryFieldBinding* TQSOEntryForm::MutableBindingOf(const TEditQZ* Edit)
{
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (Edit == frame->Dop1Edit) {
      return &frame->Binding1;
    }
    if (Edit == frame->Dop2Edit) {
      return &frame->Binding2;
    }
  }
  return nullptr;
}

// Handles three kinds of sender: a caption label (Tag 1000), a field of the call line, and a field
// of another line. The case sets what the dialog offers and which label goes with the field;
// another sender returns without a dialog.
void TQSOEntryForm::SetLogField(QWidget* Sender)
{
  auto* label = qobject_cast<QLabel*>(Sender);
  auto* edit = dynamic_cast<TEditQZ*>(Sender);
  TLineEditFrame* frame = edit ? FrameOf(edit) : nullptr;
  TSetFieldValues values;
  if (label && label->property("Tag").toInt() == 1000) {
    values.Kind = sfkLabel;
    // With no edit, ApplySetField stops after the caption.
    edit = nullptr;
  } else if (frame && frame->FrameNumber == 0) {
    values.Kind = sfkCallField;
    values.Fields = {edit == CallEdit ? QStringLiteral("Call") : QStringLiteral("NextCall")};
    values.Field = values.Fields.front();
    label = edit == CallEdit ? CallLabel : NextCallLabel;
    values.ClearField = false;
  } else if (frame) {
    const int side = edit == frame->Dop1Edit ? 0 : 1;
    values.Kind = sfkLineField;
    values.Fields = SetFieldChoices(AllBindings(), 2 * frame->FrameNumber + side);
    values.Field = GetFieldTagName(EditTag(edit));
    label = side == 0 ? frame->Dop1Label : frame->Dop2Label;
    // The flag is stored inverted: ClearFlag 0 means that the field is cleared.
    values.ClearField = BindingOf(edit).ClearFlag == 0;
  } else {
    return;
  }
  values.Caption = label->text();
  if (edit) {
    values.TabOrder = edit->Tags;
    // The call field is shown as a tab stop whatever its binding says.
    values.TabStop = edit == CallEdit || BindingOf(edit).TabStop;
  }
  {
    TSetFieldsForm dialog(values, this);
    if (dialog.exec() == QDialog::Accepted) {
      ApplySetField(edit, label, dialog.Values());
    }
  }
  LayoutLines();
}

// Applies the dialog's answer to the widgets and the binding first and to the settings last, so
// without settings the change still holds while the window lives.
void TQSOEntryForm::ApplySetField(TEditQZ* Edit, QLabel* Label, const TSetFieldValues& Values)
{
  const QString section = QSOEntrySection;
  Label->setText(Values.Caption);
  if (FViewSettings) {
    FViewSettings->WriteString(section, Label->objectName() + "_Caption", Values.Caption);
  }
  TEntryFieldBinding* binding = Edit ? MutableBindingOf(Edit) : nullptr;
  if (!binding) {
    return;
  }
  binding->TabOrder = Values.TabOrder;
  binding->TabStop = Values.TabStop;
  Edit->Tags = Values.TabOrder;
  if (Values.Kind == sfkLineField) {
    const int field = GetFieldTagIndex(Values.Field);
    // A name that GetFieldTagIndex does not know gives a negative index, and the field then keeps
    // its present binding.
    binding->Tag = field >= 0 ? field : binding->Tag;
    binding->ClearFlag = Values.ClearField ? 0 : 1;
    Edit->setProperty("Tag", binding->Tag);
    ApplyFieldHandlers(Edit);
    // Installing the filter again moves it to the front in Qt, so the form sees the edit's events
    // before filters installed earlier.
    Edit->installEventFilter(this);
  }
  if (!FViewSettings) {
    return;
  }
  const QString name = Edit->objectName();
  FViewSettings->WriteInteger(section, name + "_TabOrder", binding->TabOrder);
  FViewSettings->WriteBool(section, name + "_TabStop", binding->TabStop);
  if (Values.Kind == sfkLineField) {
    // Despite the key's name, the stored number is the inverted flag: 0 stands for a field that is
    // cleared.
    FViewSettings->WriteInteger(section, name + "_ClearField", binding->ClearFlag);
    FViewSettings->WriteInteger(section, name + "_FieldIdent", binding->Tag);
  }
}
