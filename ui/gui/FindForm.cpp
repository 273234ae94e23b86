/*
 * Builds the filter window and turns its controls into a log filter. TFindFilterState is the hub:
 * State() reads the whole form into it, SetState() writes it back, and applying, clearing, saving
 * and loading all go through this pair. Continent and state boxes are matched to that structure by
 * index alone, so the order in which the panels create them matters. Each TFindFrame holds one
 * custom condition, and its check box handlers enable, disable and uncheck one another. Closing
 * only hides the window, and its layout is stored when it is destroyed.
 */
#include "ui/gui/FindForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMainFilter.h"
#include "logstore/gui/FilterWaitWindow.h"
#include "platform/DateTime.h"
#include "refdata/CountryLookup.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/LatinKeyFilter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A combo box that refills its list each time it drops down.
class TRefillComboBox : public QComboBox {
public:
  // Items is kept and called at every drop-down, so whatever it captures must stay valid as long
  // as the box does.
  TRefillComboBox(std::function<QStringList()> Items, QWidget* Parent) : QComboBox(Parent), FItems(std::move(Items)) {}
  void showPopup() override
  {
    // Clearing and refilling the list changes the edit text, so what the user typed is put aside
    // here and restored after the refill.
    const QString text = currentText();
    clear();
    addItems(FItems());
    setEditText(text);
    QComboBox::showPopup();
  }

private:
  std::function<QStringList()> FItems;
};

QCheckBox* NewCheckBox(const QString& Name, const QString& Caption, QWidget* Parent)
{
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(Name);
  return box;
}

// Returns the texts in list order, not in the order they were checked.
QStringList CheckedTexts(const QListWidget* List)
{
  QStringList texts;
  for (int i = 0; i < List->count(); ++i) {
    if (List->item(i)->checkState() == Qt::Checked) {
      texts << List->item(i)->text();
    }
  }
  return texts;
}

// Sets every item, so earlier check marks do not survive. A text that has no item in the list is
// dropped without notice: with items 1 to 40, "41" checks nothing.
void CheckTexts(QListWidget* List, const QStringList& Texts)
{
  for (int i = 0; i < List->count(); ++i) {
    List->item(i)->setCheckState(Texts.contains(List->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
  }
}

// Both ends are included: Numbers(1, 40) gives 40 texts, and First above Last gives an empty list.
QStringList Numbers(int First, int Last)
{
  QStringList numbers;
  for (int i = First; i <= Last; ++i) {
    numbers << QString::number(i);
  }
  return numbers;
}

// The caption of a state box: "Not_" boxes say "Not ...".
QString StateCaption(const TFindStateBox& Box)
{
  const QString name = QLatin1String(Box.Name);
  if (name == QLatin1String("OnlySelectedQSOCheckBox")) {
    return QStringLiteral("Only Selected QSO");
  }
  // Tested by suffix, so a name with a prefix before it is caught too; Value then picks the
  // wording. This has to come before the general sent/received rule, which looks only at the last
  // letter of Field.
  if (name.endsWith(QLatin1String("QSOVerifiedCheckBox"))) {
    return Box.Value ? QStringLiteral("QSO Verified") : QStringLiteral("QSO NOT Verified");
  }
  // A Field ending in "R" with Value false gives "Not received"; another ending with Value true
  // gives "sent".
  const bool received = QLatin1String(Box.Field).endsWith(QLatin1Char('R'));
  return QString(Box.Value ? QString() : QStringLiteral("Not ")) + (received ? "received" : "sent");
}

}  // namespace

// ---------------------------------------------------------------- frame

TFindFrame::TFindFrame(int Number, QWidget* Parent) : QFrame(Parent)
{
  setObjectName(QStringLiteral("FindFrame_") + QString::number(Number));
  setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(this);
  CustomFieldCheckBox = NewCheckBox(QStringLiteral("CustomFieldCheckBox"), QStringLiteral("Use Custom field"), this);
  FieldNameComboBox = new QComboBox(this);
  FieldNameComboBox->setObjectName(QStringLiteral("FieldNameComboBox"));
  FieldNameComboBox->setEditable(true);
  FieldNameComboBox->addItems(FindFrameFieldNames());
  // Adding items to an empty combo box selects the first one; -1 undoes that, so no field is
  // preset.
  FieldNameComboBox->setCurrentIndex(-1);
  ValueEdit = new QLineEdit(this);
  ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
  EmptyCheckbox = NewCheckBox(QStringLiteral("EmptyCheckbox"), QStringLiteral("Empty field"), this);
  NotEmptyCheckbox = NewCheckBox(QStringLiteral("NotEmptyCheckbox"), QStringLiteral("Not empty field"), this);
  CustomCommandCheckBox =
      NewCheckBox(QStringLiteral("CustomCommandCheckBox"), QStringLiteral("Custom SQL command"), this);
  CustomWHERECommandEdit = new QLineEdit(this);
  CustomWHERECommandEdit->setObjectName(QStringLiteral("CustomWHERECommandEdit"));
  CustomORDERBYCommandEdit = new QLineEdit(this);
  CustomORDERBYCommandEdit->setObjectName(QStringLiteral("CustomORDERBYCommandEdit"));
  UniqueCheckBox = NewCheckBox(QStringLiteral("UniqueCheckBox"), QStringLiteral("Unique data"), this);
  grid->addWidget(CustomFieldCheckBox, 0, 0);
  grid->addWidget(FieldNameComboBox, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Value"), this), 0, 2);
  grid->addWidget(ValueEdit, 0, 3);
  grid->addWidget(UniqueCheckBox, 0, 4);
  grid->addWidget(EmptyCheckbox, 1, 0);
  grid->addWidget(NotEmptyCheckbox, 1, 1);
  grid->addWidget(CustomCommandCheckBox, 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("WHERE"), this), 2, 1, Qt::AlignRight);
  grid->addWidget(CustomWHERECommandEdit, 2, 2, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("GROUP BY"), this), 3, 1, Qt::AlignRight);
  grid->addWidget(CustomORDERBYCommandEdit, 3, 2, 1, 3);
  // The handlers hang on toggled, not clicked, so they also run when SetState changes a box from
  // code. SetState's order of calls depends on this.
  connect(CustomFieldCheckBox, &QCheckBox::toggled, this, &TFindFrame::CustomFieldClick);
  connect(EmptyCheckbox, &QCheckBox::toggled, this, [this] { EmptinessClick(EmptyCheckbox, NotEmptyCheckbox); });
  connect(NotEmptyCheckbox, &QCheckBox::toggled, this, [this] { EmptinessClick(NotEmptyCheckbox, EmptyCheckbox); });
  connect(CustomCommandCheckBox, &QCheckBox::toggled, this, &TFindFrame::CustomCommandClick);
  ResetFindFrame();
  // The box is still unchecked here, so a new frame starts with only this box usable.
  CustomFieldClick();
}

// Brings the frame to its base state: option boxes unchecked, both SQL edits disabled. The texts
// already typed are kept, and CustomFieldCheckBox is left alone because its own handler calls this
// method.
void TFindFrame::ResetFindFrame()
{
  for (QWidget* control : std::initializer_list<QWidget*>{FieldNameComboBox, ValueEdit, UniqueCheckBox, EmptyCheckbox,
                                                          NotEmptyCheckbox, CustomCommandCheckBox}) {
    control->setEnabled(true);
  }
  for (QCheckBox* box : {UniqueCheckBox, EmptyCheckbox, NotEmptyCheckbox, CustomCommandCheckBox}) {
    // Without the blocker each uncheck would fire a handler whose "off" branch calls
    // ResetFindFrame again.
    const QSignalBlocker quiet(box);
    box->setChecked(false);
  }
  CustomWHERECommandEdit->setEnabled(false);
  CustomORDERBYCommandEdit->setEnabled(false);
}

void TFindFrame::CustomFieldClick()
{
  ResetFindFrame();
  if (!CustomFieldCheckBox->isChecked()) {
    // Labels stay enabled so they are not greyed out, and the box itself must stay usable or the
    // frame could not be switched on again.
    for (QWidget* control : findChildren<QWidget*>()) {
      if (control != CustomFieldCheckBox && !qobject_cast<QLabel*>(control)) {
        control->setEnabled(false);
      }
    }
  }
}

// Shared by the two emptiness boxes, with Box the one that changed. Checking it removes the
// partner's mark and shuts off the value and the SQL option, which make no sense for an emptiness
// test. Unchecking it falls back to the base state, which also clears UniqueCheckBox.
void TFindFrame::EmptinessClick(QCheckBox* Box, QCheckBox* Partner)
{
  if (!Box->isChecked()) {
    ResetFindFrame();
    return;
  }
  {
    // If Partner signalled, its handler would see itself unchecked and call ResetFindFrame, which
    // would remove the mark just set on Box.
    const QSignalBlocker quiet(Partner);
    Partner->setChecked(false);
  }
  ValueEdit->setEnabled(false);
  CustomCommandCheckBox->setEnabled(false);
}

// Checking the box hands the condition over to the SQL edits; unchecking it returns to the base
// state, with the SQL text kept in the disabled edits.
void TFindFrame::CustomCommandClick()
{
  if (!CustomCommandCheckBox->isChecked()) {
    ResetFindFrame();
    return;
  }
  FieldNameComboBox->setEnabled(false);
  ValueEdit->setEnabled(false);
  for (QCheckBox* box : {EmptyCheckbox, NotEmptyCheckbox}) {
    // Signals are held back because the emptiness handlers reset the frame on "off", and that
    // would uncheck CustomCommandCheckBox in the middle of its own handler.
    const QSignalBlocker quiet(box);
    box->setChecked(false);
  }
  CustomWHERECommandEdit->setEnabled(true);
  CustomORDERBYCommandEdit->setEnabled(true);
}

// Copies the controls as they are, disabled ones included, so a text can be present although its
// option is off. Readers of the state must go by the flags.
TFindFrameState TFindFrame::State() const
{
  TFindFrameState state;
  state.CustomField = CustomFieldCheckBox->isChecked();
  state.NotEmpty = NotEmptyCheckbox->isChecked();
  state.Empty = EmptyCheckbox->isChecked();
  state.CustomCommand = CustomCommandCheckBox->isChecked();
  state.CustomWHERE = CustomWHERECommandEdit->text();
  state.CustomORDERBY = CustomORDERBYCommandEdit->text();
  state.FieldName = FieldNameComboBox->currentText();
  state.Value = ValueEdit->text();
  state.Unique = UniqueCheckBox->isChecked();
  return state;
}

void TFindFrame::SetState(const TFindFrameState& State)
{
  // Goes first: when it changes, CustomFieldClick resets the frame and would wipe marks set before
  // it.
  CustomFieldCheckBox->setChecked(State.CustomField);
  NotEmptyCheckbox->setChecked(State.NotEmpty);
  EmptyCheckbox->setChecked(State.Empty);
  CustomCommandCheckBox->setChecked(State.CustomCommand);
  CustomWHERECommandEdit->setText(State.CustomWHERE);
  FieldNameComboBox->setEditText(State.FieldName);
  ValueEdit->setText(State.Value);
  // Set after the four boxes above, since any of their handlers can end in ResetFindFrame, which
  // unchecks this one.
  UniqueCheckBox->setChecked(State.Unique);
  CustomORDERBYCommandEdit->setText(State.CustomORDERBY);
}

// ---------------------------------------------------------------- window

TFindForm::TFindForm(TLogDataModule& Module, const QString& DataFolder, TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent), FModule(Module), FDataFolder(DataFolder), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("FindForm"));
  SetCaption(QStringLiteral("Filter window"));
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  // BuildListsPanel already needs FDataFolder for the path of the user database, so that member
  // has to be set in the initializer list.
  auto* mainPanel = BuildListsPanel();
  columns->addWidget(mainPanel);
  auto* right = new QVBoxLayout();
  right->addWidget(BuildStatesPanel());
  auto* scroll = new QScrollArea(central);
  scroll->setObjectName(QStringLiteral("ScrollBox"));
  auto* frames = new QWidget(scroll);
  auto* stack = new QVBoxLayout(frames);
  for (int i = 0; i < FindFrameCount; ++i) {
    // Object names count from 1 while the array counts from 0: FFrames[0] is "FindFrame_1".
    FFrames[size_t(i)] = new TFindFrame(i + 1, frames);
    stack->addWidget(FFrames[size_t(i)]);
  }
  stack->addStretch();
  scroll->setWidget(frames);
  scroll->setWidgetResizable(true);
  right->addWidget(scroll, 1);
  right->addWidget(BuildButtons());
  columns->addLayout(right, 1);
  setCentralWidget(central);
  // Needs the finished lists panel, because it fills the band, mode and country lists and reads
  // UseCountryCheckBox.
  FillLists();
  // Goes through SetState, which touches every control, so both panels and all frames must exist
  // by now.
  ClearFormClick();
  resize(1100, 760);
  // Comes after resize, so the built-in size is in place before the stored form state is handled.
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {QStringLiteral("MainPanel.Width")});
}

// Uses FViewSettings once more, so a settings object passed to the constructor has to outlive the
// window. The property list must match the one in the constructor.
TFindForm::~TFindForm()
{
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {QStringLiteral("MainPanel.Width")});
}

QListWidget* TFindForm::AddCheckList(const QString& Name, const QStringList& Items)
{
  auto* list = new QListWidget(this);
  list->setObjectName(Name);
  for (const QString& text : Items) {
    auto* item = new QListWidgetItem(text, list);
    // An item shows a check box only once it has been given a check state, so even "unchecked"
    // must be set explicitly.
    item->setCheckState(Qt::Unchecked);
  }
  return list;
}

// Creates the controls for call, bands, modes, zones, countries, continents and club. The band,
// mode and country lists stay empty here until FillLists runs.
QWidget* TFindForm::BuildListsPanel()
{
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("MainPanel"));
  panel->setMinimumWidth(480);
  auto* grid = new QGridLayout(panel);
  CallEdit = new QLineEdit(panel);
  CallEdit->setObjectName(QStringLiteral("CallEdit"));
  TLatinKeyFilter::Install(CallEdit, lkmCall);
  // textEdited fires for typing only, not for setText, so the handler does not call itself.
  // setText moves the cursor to the end, hence the saved position; otherwise typing in the middle
  // of a call would jump.
  connect(CallEdit, &QLineEdit::textEdited, CallEdit, [this](const QString& Text) {
    const int cursor = CallEdit->cursorPosition();
    CallEdit->setText(Text.toUpper());
    CallEdit->setCursorPosition(cursor);
  });
  grid->addWidget(new QLabel(QStringLiteral("Call"), panel), 0, 0);
  grid->addWidget(CallEdit, 0, 1);
  auto* callsGroup = new QGroupBox(QStringLiteral("Select calls"), panel);
  auto* callsLayout = new QVBoxLayout(callsGroup);
  CallsListBox = new QListWidget(callsGroup);
  CallsListBox->setObjectName(QStringLiteral("CallsListBox"));
  // Calls are sorted as they are added, so State() returns them in sorted order rather than in
  // file order.
  CallsListBox->setSortingEnabled(true);
  CallsListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CallsListBox, &QWidget::customContextMenuRequested, this, &TFindForm::CallsListMenu);
  CallsListBox->setMaximumHeight(120);
  callsLayout->addWidget(CallsListBox);
  grid->addWidget(callsGroup, 1, 0, 1, 2);
  BandEdit = AddCheckList(QStringLiteral("BandEdit"), {});
  ModeEdit = AddCheckList(QStringLiteral("ModeEdit"), {});
  WAZEdit = AddCheckList(QStringLiteral("WAZEdit"), Numbers(1, 40));
  ITUEdit = AddCheckList(QStringLiteral("ITUEdit"), Numbers(1, 80));
  CountryEdit = AddCheckList(QStringLiteral("CountryEdit"), {});
  UseCountryCheckBox = NewCheckBox(QStringLiteral("UseCountryCheckBox"), QStringLiteral("Country"), panel);
  connect(UseCountryCheckBox, &QCheckBox::toggled, CountryEdit, &QWidget::setEnabled);
  const std::pair<const char*, QListWidget*> lists[] = {
      {"Band", BandEdit}, {"Mode", ModeEdit}, {"WAZ", WAZEdit}, {"ITU", ITUEdit}};
  auto* listRow = new QGridLayout();
  int column = 0;
  for (const auto& [caption, list] : lists) {
    listRow->addWidget(new QLabel(QLatin1String(caption), panel), 0, column);
    // The label above uses the same column; the increment comes only with the list. After four
    // lists column is 4, which is where the country box and list go.
    listRow->addWidget(list, 1, column++);
  }
  listRow->addWidget(UseCountryCheckBox, 0, column);
  listRow->addWidget(CountryEdit, 1, column);
  grid->addLayout(listRow, 2, 0, 1, 2);
  grid->setRowStretch(2, 1);
  auto* continents = new QHBoxLayout();
  for (const QString& continent : FindContinents()) {
    // The position in this vector is the index into TFindFilterState::Continents, so the boxes
    // must stay in the order FindContinents gives.
    FContinentBoxes.push_back(
        NewCheckBox(QStringLiteral("Use") + continent + QStringLiteral("CheckBox"), continent, panel));
    continents->addWidget(FContinentBoxes.back());
  }
  grid->addLayout(continents, 3, 0, 1, 2);
  const QString userDataBase = UserDataBaseFile();
  // The path is captured by value, and the names are fetched at each drop-down, so clubs added
  // later appear without reopening the window.
  ClubNameEdit = new TRefillComboBox([userDataBase] { return ClubNamesOf(userDataBase); }, panel);
  ClubNameEdit->setObjectName(QStringLiteral("ClubNameEdit"));
  ClubNameEdit->setEditable(true);
  grid->addWidget(new QLabel(QStringLiteral("Club Name"), panel), 4, 0);
  grid->addWidget(ClubNameEdit, 4, 1);
  return panel;
}

QCheckBox* TFindForm::AddStateBox(QWidget* Parent, const TFindStateBox& Box)
{
  QCheckBox* box = NewCheckBox(QLatin1String(Box.Name), StateCaption(Box), Parent);
  // The order of the calls fixes each box's index in FStateBoxes, which State() and SetState() use
  // for States. Boxes must therefore be added in the order of FindStateBoxes.
  FStateBoxes.push_back(box);
  return box;
}

QWidget* TFindForm::BuildStatesPanel()
{
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  FromDateCheckBox = NewCheckBox(QStringLiteral("FromDateCheckBox"), QStringLiteral("From Date"), panel);
  ToDateCheckBox = NewCheckBox(QStringLiteral("ToDateCheckBox"), QStringLiteral("To Date"), panel);
  FromDateEdit = new QDateTimeEdit(panel);
  FromDateEdit->setObjectName(QStringLiteral("FromDateEdit"));
  ToDateEdit = new QDateTimeEdit(panel);
  ToDateEdit->setObjectName(QStringLiteral("ToDateEdit"));
  for (QDateTimeEdit* edit : {FromDateEdit, ToDateEdit}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
  }
  connect(FromDateCheckBox, &QCheckBox::toggled, this, &TFindForm::UpdateDateEditors);
  connect(ToDateCheckBox, &QCheckBox::toggled, this, &TFindForm::UpdateDateEditors);
  grid->addWidget(FromDateCheckBox, 0, 0);
  grid->addWidget(FromDateEdit, 0, 1);
  grid->addWidget(ToDateCheckBox, 0, 2);
  grid->addWidget(ToDateEdit, 0, 3);
  const std::vector<TFindStateBox>& boxes = FindStateBoxes();
  // Boxes 0 to 2 stand in a row of their own; the grouped ones start at 3.
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(AddStateBox(panel, boxes[size_t(i)]), 1, i);
  }
  const char* const groups[] = {"Paper QSL", "LoTW", "eQSL", "Clublog", "Hamlog"};
  auto* groupRow = new QHBoxLayout();
  for (int g = 0; g < 5; ++g) {
    auto* group = new QGroupBox(QLatin1String(groups[g]), panel);
    auto* layout = new QVBoxLayout(group);
    for (int k = 0; k < 4; ++k) {
      // Five groups of four follow the first three boxes, so indexes run from 3 to 22. For "eQSL"
      // (g = 2) and k = 1 the box is 3 + 8 + 1 = 12. FindStateBoxes must have at least 23 entries.
      layout->addWidget(AddStateBox(group, boxes[size_t(3 + g * 4 + k)]));
    }
    groupRow->addWidget(group);
  }
  grid->addLayout(groupRow, 2, 0, 1, 4);
  // A box and its "Not_" partner exclude each other.
  for (size_t i = 1; i + 1 < FStateBoxes.size(); i += 2) {
    // Box 0 has no partner, so pairs start at 1: (1, 2), (3, 4) and so on up to (21, 22).
    QCheckBox* yes = FStateBoxes[i];
    QCheckBox* no = FStateBoxes[i + 1];
    // Checking one box unchecks the other; unchecking leaves the other as it was, so both may be
    // off. The signal sent back by the partner arrives with On false and changes nothing, which
    // ends the exchange.
    connect(yes, &QCheckBox::toggled, no, [no](bool On) { no->setChecked(no->isChecked() && !On); });
    connect(no, &QCheckBox::toggled, yes, [yes](bool On) { yes->setChecked(yes->isChecked() && !On); });
  }
  OR_AND_CheckBox = NewCheckBox(QStringLiteral("OR_AND_CheckBox"), QStringLiteral("Operation OR / AND"), panel);
  FOrAndLabel = new QLabel(QStringLiteral("AND"), panel);
  FOrAndLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  // The label follows the box from code as well as from clicks, so SetState need not set its text.
  connect(OR_AND_CheckBox, &QCheckBox::toggled, FOrAndLabel,
          [this](bool On) { FOrAndLabel->setText(On ? QStringLiteral("OR") : QStringLiteral("AND")); });
  grid->addWidget(OR_AND_CheckBox, 3, 0);
  grid->addWidget(FOrAndLabel, 3, 1);
  DupesQSOCheckComboBox = new QComboBox(panel);
  DupesQSOCheckComboBox->setObjectName(QStringLiteral("DupesQSOCheckComboBox"));
  // The item's position is what State() stores as DupesIndex, so the order of DupesQSOItems
  // carries meaning.
  DupesQSOCheckComboBox->addItems(DupesQSOItems());
  grid->addWidget(DupesQSOCheckComboBox, 3, 2, 1, 2);
  return panel;
}

QWidget* TFindForm::BuildButtons()
{
  auto* panel = new QWidget(this);
  auto* row = new QHBoxLayout(panel);
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"Set filter", [this] { FilterButtonClick(); }},
      {"Clear filter", [] { ClearFiltrButtonClick(); }},
      {"Clear form", [this] { ClearFormClick(); }},
      {"Save filter to file", [this] { SaveFilterWithDialog(); }},
      {"Load filter from file", [this] { LoadFilterWithDialog(); }},
      {"Close", [this] { close(); }},
  };
  for (const auto& [caption, action] : buttons) {
    auto* button = new QPushButton(QLatin1String(caption), panel);
    // connect keeps its own copy of the function, so the local array may go when this method
    // returns.
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
  }
  return panel;
}

// Rebuilds the three lists from the reference data. All items come back unchecked, so a caller
// that wants to keep the selection has to restore it afterwards.
void TFindForm::FillLists()
{
  QStringList items;
  FillBandADIFList(items, true);
  BandEdit->clear();
  for (const QString& band : items) {
    (new QListWidgetItem(band, BandEdit))->setCheckState(Qt::Unchecked);
  }
  FillModeList(items, true);
  // Modes are shown alphabetically, while bands keep the order in which FillBandADIFList delivers
  // them.
  items.sort();
  ModeEdit->clear();
  for (const QString& mode : items) {
    (new QListWidgetItem(mode, ModeEdit))->setCheckState(Qt::Unchecked);
  }
  FillMainPrefixList(items, true, QString());
  // Selection is stored by text, so a prefix listed twice could not be told apart and would be
  // checked twice on load.
  items.removeDuplicates();
  CountryEdit->clear();
  for (const QString& prefix : items) {
    (new QListWidgetItem(prefix, CountryEdit))->setCheckState(Qt::Unchecked);
  }
  // The toggled connection reports changes only, so the first enabled state has to be set by hand.
  CountryEdit->setEnabled(UseCountryCheckBox->isChecked());
}

void TFindForm::UpdateDateEditors()
{
  FromDateEdit->setEnabled(FromDateCheckBox->isChecked());
  ToDateEdit->setEnabled(ToDateCheckBox->isChecked());
}

// Takes a full snapshot without changing the form. Dates are read even when their boxes are off;
// UseFromDate and UseToDate say whether they count.
TFindFilterState TFindForm::State() const
{
  TFindFilterState state;
  state.UseFromDate = FromDateCheckBox->isChecked();
  state.FromDate = DateTimeToSerial(FromDateEdit->dateTime());
  state.UseToDate = ToDateCheckBox->isChecked();
  state.ToDate = DateTimeToSerial(ToDateEdit->dateTime());
  state.Call = CallEdit->text();
  for (int i = 0; i < CallsListBox->count(); ++i) {
    state.Calls << CallsListBox->item(i)->text();
  }
  state.Bands = CheckedTexts(BandEdit);
  state.Modes = CheckedTexts(ModeEdit);
  state.WAZ = CheckedTexts(WAZEdit);
  state.ITU = CheckedTexts(ITUEdit);
  state.Countries = CheckedTexts(CountryEdit);
  state.UseCountry = UseCountryCheckBox->isChecked();
  for (size_t i = 0; i < FContinentBoxes.size(); ++i) {
    state.Continents[i] = FContinentBoxes[i]->isChecked();
  }
  for (size_t i = 0; i < FStateBoxes.size(); ++i) {
    state.States[i] = FStateBoxes[i]->isChecked();
  }
  state.OrMode = OR_AND_CheckBox->isChecked();
  state.ClubName = ClubNameEdit->currentText();
  // currentIndex is -1 when nothing is selected; the first entry stands in for that.
  state.DupesIndex = std::max(0, DupesQSOCheckComboBox->currentIndex());
  for (int i = 0; i < FindFrameCount; ++i) {
    state.Frames[size_t(i)] = FFrames[size_t(i)]->State();
  }
  return state;
}

// Writes a complete state over the form, replacing lists and check marks instead of merging them.
// Values without a matching list item are lost, so a following State() may differ from what was
// passed in.
void TFindForm::SetState(const TFindFilterState& State)
{
  FromDateCheckBox->setChecked(State.UseFromDate);
  ToDateCheckBox->setChecked(State.UseToDate);
  FromDateEdit->setDateTime(SerialToDateTime(State.FromDate));
  ToDateEdit->setDateTime(SerialToDateTime(State.ToDate));
  CallEdit->setText(State.Call);
  CallsListBox->clear();
  CallsListBox->addItems(State.Calls);
  CheckTexts(BandEdit, State.Bands);
  CheckTexts(ModeEdit, State.Modes);
  CheckTexts(WAZEdit, State.WAZ);
  CheckTexts(ITUEdit, State.ITU);
  CheckTexts(CountryEdit, State.Countries);
  UseCountryCheckBox->setChecked(State.UseCountry);
  // Set directly because setChecked sends no signal when the box already has that value.
  CountryEdit->setEnabled(State.UseCountry);
  for (size_t i = 0; i < FContinentBoxes.size(); ++i) {
    FContinentBoxes[i]->setChecked(State.Continents[i]);
  }
  for (size_t i = 0; i < FStateBoxes.size(); ++i) {
    // Partner handlers run here too. If a state has both boxes of a pair on, the later index wins:
    // with 3 and 4 both true, setting 4 unchecks 3.
    FStateBoxes[i]->setChecked(State.States[i]);
  }
  OR_AND_CheckBox->setChecked(State.OrMode);
  ClubNameEdit->setEditText(State.ClubName);
  DupesQSOCheckComboBox->setCurrentIndex(State.DupesIndex);
  for (int i = 0; i < FindFrameCount; ++i) {
    FFrames[size_t(i)]->SetState(State.Frames[size_t(i)]);
  }
  // Covers the case where neither date box changed and so no signal updated the editors.
  UpdateDateEditors();
}

// Builds the filter from a snapshot of the form and applies it to the log. Warnings are shown one
// by one but do not stop the filter. If SetLogMainFilter returns false, the menu mark stays as it
// was.
void TFindForm::FilterButtonClick()
{
  const TFindFilterResult result = BuildFindFilter(State(), FModule.LogName(), UserDataBaseFile());
  for (const QString& warning : result.Warnings) {
    MSG(warning, QStringLiteral("Warning!"), mbOK | mbIconWarning);
  }
  if (SetLogMainFilter(FModule, result.Filter, FilterWaitWindow())) {
    ShowFilterState(true);
  }
}

// Resets the controls only, with the current time as the base for the dates. A filter already
// applied to the log stays in force until "Clear filter".
void TFindForm::ClearFormClick()
{
  SetState(ClearedFindFilterState(DateTimeToSerial(QDateTime::currentDateTime())));
}

QString TFindForm::FiltersFolder() const
{
  const QString folder = QDir(FDataFolder).filePath(QStringLiteral("Filters"));
  // Makes the folder at first use, so the file dialogs have a place to open in; nothing happens if
  // it already exists.
  QDir().mkpath(folder);
  return folder;
}

// One place for this path, since the club list and the filter builder must read the same database.
QString TFindForm::UserDataBaseFile() const
{
  return QDir(FDataFolder).filePath(QStringLiteral("DATA/UserDataBase.mdb"));
}

void TFindForm::SaveFilterToFile(const QString& FileName)
{
  // Removed first so that no entries of an older filter remain mixed with the new ones.
  QFile::remove(FileName);
  TQZIniFile file(FileName);
  file.SaveWhenExit = false;
  SaveFindFilter(file, State());
  if (!file.SaveAnyWay()) {
    MSG(QStringLiteral("Can not write the filter file ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

// Loads the file into the form only; the log changes when "Set filter" is pressed.
void TFindForm::LoadFilterFromFile(const QString& FileName)
{
  TQZIniFile file(FileName);
  file.SaveWhenExit = false;
  // LoadFindFilter gets the form's present values as its starting point, not an empty state.
  TFindFilterState state = State();
  // trunc drops the fraction of the serial: 45000.75 is passed as 45000.
  LoadFindFilter(file, state, std::trunc(DateTimeToSerial(QDateTime::currentDateTime())));
  // Must stay between loading and SetState, so that its outcome is already in the state the form
  // takes over.
  ConfirmLoadedCustomSQL(state);
  SetState(state);
}

void TFindForm::SaveFilterWithDialog()
{
  QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save filter to file"), FiltersFolder(),
                                              QStringLiteral("Filter files (*.fl)"));
  // An empty name means the dialog was cancelled.
  if (name.isEmpty()) {
    return;
  }
  // The ending is compared without regard to case: "dx" becomes "dx.fl", while "DX.FL" is kept.
  if (!name.endsWith(QStringLiteral(".fl"), Qt::CaseInsensitive)) {
    name += QStringLiteral(".fl");
  }
  SaveFilterToFile(name);
}

void TFindForm::LoadFilterWithDialog()
{
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Load filter from file"), FiltersFolder(),
                                                    QStringLiteral("Filter files (*.fl)"));
  if (!name.isEmpty()) {
    LoadFilterFromFile(name);
  }
}

// Replaces the list with the file's lines, one call per line, trimmed and without blank ones.
// Duplicates and letter case are kept as found.
void TFindForm::AddCallsFromFile(const QString& FileName)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    MSG(QStringLiteral("Can not read ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // Cleared only after the file has opened, so a failed read leaves the old calls in place.
  CallsListBox->clear();
  QTextStream lines(&file);
  while (!lines.atEnd()) {
    const QString call = lines.readLine().trimmed();
    if (!call.isEmpty()) {
      CallsListBox->addItem(call);
    }
  }
}

void TFindForm::CallsListMenu(const QPoint& At)
{
  QMenu menu(this);
  menu.addAction(QStringLiteral("Add calls from file"), this, [this] {
    const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Add calls from file"), FDataFolder);
    if (!name.isEmpty()) {
      AddCallsFromFile(name);
    }
  });
  menu.addAction(QStringLiteral("Clear list"), CallsListBox, &QListWidget::clear);
  // exec returns only when the menu has closed, so a menu on the stack lives long enough for its
  // actions.
  menu.exec(CallsListBox->mapToGlobal(At));
}

// Runs at every showing, not just the first, because closing hides the window and the same object
// is shown again.
void TFindForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FViewSettings);
  UpdateDateEditors();
}

void TFindForm::closeEvent(QCloseEvent* Event)
{
  // Only hidden: its state stays for the next use.
  SyncFormMenuChecks(this, false);
  // An ignored close event makes Qt refuse the close, so the window object survives and hide takes
  // it off the screen.
  Event->ignore();
  hide();
}

// Registers a factory that asks for the module, folder and settings each time a window is made.
// The functions are captured by value, as the factory outlives this call; an empty one counts as
// null or an empty folder.
void RegisterFindForm(std::function<TLogDataModule*()> ModuleOf, std::function<QString()> DataFolderOf,
                      std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TFindForm"), [=](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    // TFindForm keeps a reference to the module, so without a module no window can be made and the
    // caller gets null.
    if (module == nullptr) {
      return nullptr;
    }
    return new TFindForm(*module, DataFolderOf ? DataFolderOf() : QString(),
                         ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  });
}
