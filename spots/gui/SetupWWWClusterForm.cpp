/*
 * Edits the description of a web cluster: its address, the texts that bound the part to parse, and
 * the character columns of each spot field. The store WWWClusterSetupFile holds the cluster being
 * edited; choosing a name loads that cluster's file into it and FillFields copies it to the
 * controls. OK goes the other way, from controls to store to file, and then asks the spot server
 * to reload. Until OK is pressed, nothing is written to disk.
 */
#include "spots/gui/SetupWWWClusterForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/LanguageLoader.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/SpotMachine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString MainSection = QStringLiteral("WWWClusterSetup");
const QString ClusterNameKey = QStringLiteral("ClusterName");

struct TColumnField {
  const char* Key;
  int Initial;  // before any cluster file is read
};

// The spin fields in key order; a file without the key gives 1, except the
// DX call's columns, which keep what the field shows.
const TColumnField ColumnFields[] = {{"SpotterBegin", 1}, {"SpotterEnd", 10}, {"DXCallBegin", 24}, {"DXCallEnd", 36},
                                     {"FreqBegin", 12},   {"FreqEnd", 22},    {"InfoBegin", 37},   {"InfoEnd", 70},
                                     {"HourBegin", 72},   {"MinBegin", 74}};

bool KeepsValueWhenMissing(const QString& Key)
{
  return Key.startsWith(QStringLiteral("DXCall"));
}

const char* const ColumnRows[] = {"Spotter", "DXCall", "Freq", "Info"};

}  // namespace

TSetupWWWClusterForm::TSetupWWWClusterForm(QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
  setObjectName(QStringLiteral("SetupWWWClusterForm"));
  setWindowTitle(QStringLiteral("Setup WWW Cluster"));
  FCluster = new QComboBox(this);
  FCluster->setObjectName(QStringLiteral("ClusterComboBox"));
  FCluster->setEditable(true);
  FAddress = new QLineEdit(this);
  FAddress->setObjectName(QStringLiteral("AddressEdit"));
  FAddress->setMinimumWidth(360);
  FParseBegin = new QLineEdit(this);
  FParseBegin->setObjectName(QStringLiteral("ParseBEdit"));
  FParseEnd = new QLineEdit(this);
  FParseEnd->setObjectName(QStringLiteral("ParseEEdit"));
  for (size_t i = 0; i < FColumns.size(); ++i) {
    FColumns[i] = new QSpinBox(this);
    FColumns[i]->setObjectName(QString::fromLatin1(ColumnFields[i].Key) + QStringLiteral("Edit"));
    // The range also limits what a cluster file can bring in: a stored 0 shows as 1, and 1500 as
    // 1000. It is set before the value because a new spin box stops at 99.
    FColumns[i]->setRange(1, 1000);
    FColumns[i]->setValue(ColumnFields[i].Initial);
  }
  auto* top = new QFormLayout();
  top->addRow(QStringLiteral("Cluster"), FCluster);
  top->addRow(QStringLiteral("Address"), FAddress);
  auto* parse = new QGroupBox(QStringLiteral("Parse"), this);
  auto* parseForm = new QFormLayout(parse);
  parseForm->addRow(QStringLiteral("Begin"), FParseBegin);
  parseForm->addRow(QStringLiteral("End"), FParseEnd);
  auto* columns = new QGroupBox(QStringLiteral("Columns"), this);
  auto* grid = new QGridLayout(columns);
  grid->addWidget(new QLabel(QStringLiteral("begin"), columns), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("end"), columns), 0, 2);
  for (int row = 0; row < 4; ++row) {
    grid->addWidget(new QLabel(QString::fromLatin1(ColumnRows[row]), columns), row + 1, 0);
    grid->addWidget(FColumns[size_t(2 * row)], row + 1, 1);
    grid->addWidget(FColumns[size_t(2 * row + 1)], row + 1, 2);
  }
  grid->addWidget(new QLabel(QStringLiteral("Hour"), columns), 5, 0);
  grid->addWidget(FColumns[8], 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Min"), columns), 6, 0);
  grid->addWidget(FColumns[9], 6, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  // OK leads to OKButtonClick and not straight to accept, so the dialog can stay open when the
  // name is wrong or a save fails.
  connect(buttons, &QDialogButtonBox::accepted, this, &TSetupWWWClusterForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(parse);
  layout->addWidget(columns);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Connected last, so building the form loads no cluster. The box is editable, so the handler
  // also runs while a name is being typed.
  connect(FCluster, &QComboBox::currentTextChanged, this, &TSetupWWWClusterForm::ClusterChanged);
}

void TSetupWWWClusterForm::ShowSetupWWWClusterForm(const QString& LanguageFile, TSpotMachine* Machine, QWidget* Parent)
{
  TSetupWWWClusterForm form(Parent);
  if (Machine != nullptr) {
    // Connected before exec, because the command is emitted while the dialog is still open.
    // Without a machine it reaches nobody.
    connect(&form, &TSetupWWWClusterForm::SpotServerCommand, Machine, &TSpotMachine::SpotServerCommand);
  }
  if (!LanguageFile.isEmpty()) {
    LoadLanguageFile(&form, LanguageFile, false);
  }
  form.exec();
}

void TSetupWWWClusterForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // A show caused by the window system must not reload the cluster, as that would discard what the
  // user has entered.
  if (Event->spontaneous()) {
    return;
  }
  // Clearing, filling and setting the box would each report a new text and load a file. With the
  // signals blocked, the direct call at the end loads the chosen cluster once, even if the text
  // did not change.
  const QSignalBlocker blocker(FCluster);
  FCluster->clear();
  FCluster->addItems(WebClusterNames(DataFolder()));
  const TQZIniFile* main = MainIniFile();
  FCluster->setCurrentText(main ? main->ReadString(MainSection, ClusterNameKey, QString()) : QString());
  ClusterChanged(FCluster->currentText());
}

// The store takes the named cluster's file; what it held is dropped.
void TSetupWWWClusterForm::ClusterChanged(const QString& Name)
{
  // Cleared first, so keys absent from the new file do not keep the previous cluster's values. A
  // name without a file leaves the store empty: the texts go blank and the columns become 1, apart
  // from the DX call's.
  WWWClusterSetupFile.Clear();
  const QString file = WebClusterFile(DataFolder(), Name);
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    WWWClusterSetupFile.CopyFromFile(file);
  }
  FillFields();
}

void TSetupWWWClusterForm::FillFields()
{
  FAddress->setText(WWWClusterSetupFile.ReadString(QString(), QStringLiteral("Address"), QString()));
  FParseBegin->setText(WWWClusterSetupFile.ReadString(QString(), QStringLiteral("ParseBegin"), QString()));
  FParseEnd->setText(WWWClusterSetupFile.ReadString(QString(), QStringLiteral("ParseEnd"), QString()));
  for (size_t i = 0; i < FColumns.size(); ++i) {
    const QString key = QString::fromLatin1(ColumnFields[i].Key);
    // If the last cluster had DXCallBegin 30 and the new file lacks the key, the field stays at
    // 30, while a missing FreqBegin becomes 1.
    const int missing = KeepsValueWhenMissing(key) ? FColumns[i]->value() : 1;
    FColumns[i]->setValue(WWWClusterSetupFile.ReadInteger(QString(), key, missing));
  }
}

// The main settings reach the disk before the spot server is asked to
// reload them, so it reads the new cluster name.
void TSetupWWWClusterForm::OKButtonClick()
{
  const QString name = FCluster->currentText();
  const QString file = WebClusterFile(DataFolder(), name);
  // Checked before anything is written, so a rejected name changes neither the settings nor a
  // cluster file.
  if (name.isEmpty() || file.isEmpty()) {
    MSG(QStringLiteral("Wrong cluster name: \"") + name + QStringLiteral("\"!"), QStringLiteral("Error!"),
        mbOK | mbIconError);
    return;
  }
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteString(MainSection, ClusterNameKey, name);
    // If the main settings cannot be saved, the dialog stays open and the cluster's file is left
    // untouched. With no main settings at all, the name is not stored but the file is still
    // written.
    if (!main->SaveIfChanged()) {
      return;
    }
  }
  WWWClusterSetupFile.WriteString(QString(), QStringLiteral("Address"), FAddress->text());
  WWWClusterSetupFile.WriteString(QString(), QStringLiteral("ParseBegin"), FParseBegin->text());
  WWWClusterSetupFile.WriteString(QString(), QStringLiteral("ParseEnd"), FParseEnd->text());
  for (size_t i = 0; i < FColumns.size(); ++i) {
    WWWClusterSetupFile.WriteInteger(QString(), QString::fromLatin1(ColumnFields[i].Key), FColumns[i]->value());
  }
  // Creates the folder if needed, so the first cluster can be saved; mkpath does no harm when it
  // already exists.
  QDir().mkpath(WebClusterSetupFolder(DataFolder()));
  // On failure the dialog stays open with its entries and no reload is requested, though the main
  // settings already name this cluster.
  if (!WWWClusterSetupFile.CopyToFile(file)) {
    return;
  }
  emit SpotServerCommand(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
  accept();
}
