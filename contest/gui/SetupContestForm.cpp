/*
 * Edits one contest configuration held in the settings store passed by the caller. The constructor
 * builds both pages first and then loads the stored values into their controls; SaveButtonClick
 * checks the plug-in choice, writes the controls back and saves the store. Radio button ids double
 * as the stored numbers, and the station edits are kept as key and edit pairs so that loading and
 * saving share one list. Cancel leaves the store untouched, as nothing is written before Save.
 */
#include "contest/gui/SetupContestForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "contest/ContestSession.h"
#include "refdata/CountryLookup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString SetupSection = QStringLiteral("ContestSetup");
const QString StationSection = QStringLiteral("StationSetup");
const QString PropertiesSection = QStringLiteral("Properties");

// The station edits besides Call and Country, with their captions.
const std::pair<const char*, const char*> StationKeys[] = {
    {"WAZ", "WAZ"},     {"ITU", "ITU"},         {"State", "State"}, {"County", "County"},
    {"WWLoc", "WWLoc"}, {"Continent", "Cont."}, {"IOTA", "IOTA"}};

// A stored number without a button falls back to the first choice: 5 for a group with ids 0 and 1
// checks button 0. The group must therefore hold a button with id 0.
void CheckButton(QButtonGroup* Group, int Index)
{
  QAbstractButton* button = Group->button(Index);
  (button != nullptr ? button : Group->button(0))->setChecked(true);
}

}  // namespace

// Only the last extension is cut, so "a.b.so" gives "a.b". The result is what the ContestDLL
// setting stores, and a missing folder gives an empty list.
QStringList ContestPluginNames(const QString& ProgramFolder)
{
  QStringList names;
  const QDir folder(QDir(ProgramFolder).filePath(QStringLiteral("Contests")));
  for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
    names << file.completeBaseName();
  }
  return names;
}

TSetupContestForm::TSetupContestForm(TQZIniFile& Setup, const QString& ProgramFolder, TPage Page, bool ContestPage,
                                     QWidget* Parent)
    : QDialog(Parent), FSetup(Setup)
{
  setObjectName(QStringLiteral("SetupContestForm"));
  setWindowTitle(QStringLiteral("Setup for contest"));
  auto* layout = new QVBoxLayout(this);
  FPages = new QTabWidget(this);
  // The constructor's bool parameter ContestPage hides the method of that name, hence the this->.
  // The tabs must be added in the order of TPage, because its values are used as tab indexes
  // below.
  FPages->addTab(this->ContestPage(), QStringLiteral("Contest"));
  FPages->addTab(PropertiesPage(), QStringLiteral("Properties"));
  FPages->setTabEnabled(spContest, ContestPage);
  // Page counts only while the contest page is enabled; otherwise the dialog opens on the
  // properties, whatever was asked for.
  FPages->setCurrentIndex(ContestPage ? Page : spProperties);
  layout->addWidget(FPages);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TSetupContestForm::SaveButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Must come after both pages are built, since it writes into their controls.
  ReadValues(ProgramFolder);
}

// Builds a titled box of radio buttons and hands the button group back through Group. The box has
// no parent yet, so the caller must put it into a layout, which then takes it over; the group
// belongs to the box and goes with it.
QWidget* TSetupContestForm::ChoiceGroup(const QString& Title, const QStringList& Items, QButtonGroup*& Group)
{
  auto* box = new QGroupBox(Title);
  auto* layout = new QVBoxLayout(box);
  Group = new QButtonGroup(box);
  for (int i = 0; i < Items.size(); ++i) {
    auto* button = new QRadioButton(Items[i], box);
    // The position in Items becomes the button id and so the number in the settings. Reordering or
    // inserting items changes the meaning of stored configurations; add new ones at the end.
    Group->addButton(button, i);
    layout->addWidget(button);
  }
  return box;
}

QWidget* TSetupContestForm::ContestPage()
{
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  FPlugins = new QListWidget(page);
  layout->addWidget(FPlugins);
  auto* right = new QVBoxLayout;
  right->addWidget(ChoiceGroup(
      QStringLiteral("Band changes"),
      {QStringLiteral("No limits"), QStringLiteral("10 minutes rule"), QStringLiteral("10 changes per hour rule")},
      FBandChange));
  auto* dupes = new QHBoxLayout;
  dupes->addWidget(new QLabel(QStringLiteral("Dupes after"), page));
  FDupeAfter = new QSpinBox(page);
  // The spin box clamps what it is given, so a stored negative time shows, and is saved again, as
  // 0.
  FDupeAfter->setRange(0, 100000);
  FDupeAfter->setSuffix(QStringLiteral(" min"));
  dupes->addWidget(FDupeAfter);
  right->addLayout(dupes);
  right->addStretch();
  layout->addLayout(right);
  return page;
}

// Registers the edit under its settings key, which is all that ReadValues and SaveButtonClick need
// to load and store it. The edit has no parent until the caller adds it to a layout.
QLineEdit* TSetupContestForm::StationEdit(const QString& Key)
{
  auto* edit = new QLineEdit;
  FStationEdits.emplace_back(Key, edit);
  return edit;
}

QWidget* TSetupContestForm::PropertiesPage()
{
  auto* page = new QWidget;
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  auto* own = new QFormLayout;
  // Goes through StationEdit like the other station fields, so it is loaded and saved by the same
  // loop; FCall is kept besides for the country lookup.
  FCall = StationEdit(QStringLiteral("Call"));
  own->addRow(QStringLiteral("Call"), FCall);
  auto* exchange = new QHBoxLayout;
  FUserExchange = new QLineEdit(page);
  FUseUserExchange = new QCheckBox(QStringLiteral("Use"), page);
  exchange->addWidget(FUserExchange);
  exchange->addWidget(FUseUserExchange);
  own->addRow(QStringLiteral("User exchange:"), exchange);
  left->addLayout(own);
  auto* station = new QGroupBox(QStringLiteral("Station info"), page);
  auto* stationLayout = new QFormLayout(station);
  // The first of each pair is the settings key, the second only the caption: "Continent" is stored
  // under that key but labelled "Cont.".
  for (const auto& [key, caption] : StationKeys) {
    stationLayout->addRow(QLatin1String(caption), StationEdit(QLatin1String(key)));
  }
  FCountry = new QComboBox(station);
  // Editable, so a stored or typed prefix that is not in the list can still be shown and saved.
  FCountry->setEditable(true);
  QStringList prefixes;
  FillMainPrefixList(prefixes, false, QString());
  FCountry->addItems(prefixes);
  stationLayout->addRow(QStringLiteral("Country"), FCountry);
  left->addWidget(station);
  layout->addLayout(left);
  auto* right = new QVBoxLayout;
  right->addWidget(ChoiceGroup(QStringLiteral("Send 1 as"), {QStringLiteral("1"), QStringLiteral("A")}, FSend1As));
  right->addWidget(ChoiceGroup(QStringLiteral("Send 9 as"), {QStringLiteral("9"), QStringLiteral("N")}, FSend9As));
  right->addWidget(ChoiceGroup(QStringLiteral("Send 0 as"),
                               {QStringLiteral("0"), QStringLiteral("O"), QStringLiteral("T")}, FSend0As));
  FLeadingZero = new QCheckBox(QStringLiteral("Send leading zero"), page);
  FShow599 = new QCheckBox(QStringLiteral("Show 599 in numbers"), page);
  FNeedRecalc = new QCheckBox(QStringLiteral("Need recalc mults and points after edit log"), page);
  for (QCheckBox* box : {FLeadingZero, FShow599, FNeedRecalc}) {
    right->addWidget(box);
  }
  right->addStretch();
  layout->addLayout(right);
  // textEdited fires for typing but not for setText, so loading a configuration doesn't replace
  // its stored country with the looked-up one.
  connect(FCall, &QLineEdit::textEdited, this, &TSetupContestForm::CallChanged);
  return page;
}

// Follows the call while it is typed. The upper-casing serves the lookup only and the edit keeps
// the text as entered; a call without a known country leaves the box as it was.
void TSetupContestForm::CallChanged(const QString& Call)
{
  TCountryData data;
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
  if (!data.MainPref.isEmpty()) {
    FCountry->setCurrentText(data.MainPref);
  }
}

void TSetupContestForm::ReadValues(const QString& ProgramFolder)
{
  FPlugins->addItems(ContestPluginNames(ProgramFolder));
  QString plugin = FSetup.ReadString(SetupSection, QStringLiteral("ContestDLL"), DefaultContestName);
  // The default name covers a key that is present but empty, besides the missing key handled by
  // the read above.
  const QList<QListWidgetItem*> found =
      FPlugins->findItems(plugin.isEmpty() ? DefaultContestName : plugin, Qt::MatchExactly);
  // When the stored plug-in is no longer in the folder, no row is chosen here, and saving then
  // depends on the user picking one.
  if (!found.isEmpty()) {
    FPlugins->setCurrentItem(found.first());
  }
  CheckButton(FBandChange, FSetup.ReadInteger(SetupSection, QStringLiteral("BandChange"), 0));
  FDupeAfter->setValue(FSetup.ReadInteger(SetupSection, QStringLiteral("DupeAfter"), 0));
  // Covers every edit made by StationEdit, the call included. Country is a combo box and has to be
  // read, and later written, on its own.
  for (const auto& [key, edit] : FStationEdits) {
    edit->setText(FSetup.ReadString(StationSection, key, {}));
  }
  FCountry->setCurrentText(FSetup.ReadString(StationSection, QStringLiteral("Country"), {}));
  FUserExchange->setText(FSetup.ReadString(StationSection, QStringLiteral("SendNumber"), {}));
  FUseUserExchange->setChecked(FSetup.ReadBool(StationSection, QStringLiteral("UseUserExchange"), false));
  CheckButton(FSend1As, FSetup.ReadInteger(SetupSection, QStringLiteral("Send1As"), 0));
  CheckButton(FSend9As, FSetup.ReadInteger(SetupSection, QStringLiteral("Send9As"), 0));
  CheckButton(FSend0As, FSetup.ReadInteger(SetupSection, QStringLiteral("Send0As"), 0));
  // The only switch here that is on when its key is missing.
  FLeadingZero->setChecked(FSetup.ReadBool(SetupSection, QStringLiteral("SendLeadingZero"), true));
  FShow599->setChecked(FSetup.ReadBool(PropertiesSection, QStringLiteral("Show599"), false));
  FNeedRecalc->setChecked(FSetup.ReadBool(PropertiesSection, QStringLiteral("NeedRecalcAfterEdit"), false));
}

void TSetupContestForm::SaveButtonClick()
{
  QListWidgetItem* plugin = FPlugins->currentItem();
  // Checked before the first write, so a refused save changes nothing in the store. A current item
  // may have been deselected, hence the second test.
  if (plugin == nullptr || !plugin->isSelected()) {
    MSG(QStringLiteral("Select contest!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  FSetup.WriteString(SetupSection, QStringLiteral("ContestDLL"), plugin->text());
  // checkedId returns the id given in ChoiceGroup. It would be -1 with nothing checked, but
  // CheckButton has checked one button in each group during loading.
  FSetup.WriteInteger(SetupSection, QStringLiteral("BandChange"), FBandChange->checkedId());
  FSetup.WriteInteger(SetupSection, QStringLiteral("DupeAfter"), FDupeAfter->value());
  for (const auto& [key, edit] : FStationEdits) {
    FSetup.WriteString(StationSection, key, edit->text().trimmed());
  }
  FSetup.WriteString(StationSection, QStringLiteral("Country"), FCountry->currentText().trimmed());
  // Stored exactly as typed, spaces included, unlike the station fields above.
  FSetup.WriteString(StationSection, QStringLiteral("SendNumber"), FUserExchange->text());
  FSetup.WriteBool(StationSection, QStringLiteral("UseUserExchange"), FUseUserExchange->isChecked());
  FSetup.WriteInteger(SetupSection, QStringLiteral("Send1As"), FSend1As->checkedId());
  FSetup.WriteInteger(SetupSection, QStringLiteral("Send9As"), FSend9As->checkedId());
  FSetup.WriteInteger(SetupSection, QStringLiteral("Send0As"), FSend0As->checkedId());
  FSetup.WriteBool(SetupSection, QStringLiteral("SendLeadingZero"), FLeadingZero->isChecked());
  FSetup.WriteBool(PropertiesSection, QStringLiteral("Show599"), FShow599->isChecked());
  FSetup.WriteBool(PropertiesSection, QStringLiteral("NeedRecalcAfterEdit"), FNeedRecalc->isChecked());
  // Saves once after all the values are set and before the dialog closes, so the caller finds the
  // store already saved when the dialog returns.
  FSetup.SaveAnyWay();
  accept();
}
