#include "ui/gui/SetupStationPages.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "controls/gui/FFTPanelQZ.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/Rotor.h"
#include "station/gui/RotorSetupForm.h"
#include "ui/SetupSettings.h"
#include "ui/gui/QSOEntryForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString DigitalSetup = QStringLiteral("DigitalSetup");
const QString MMVariSection = QStringLiteral("MMVARI");
const QString MapColor = QStringLiteral("MapColor");
const QString RotorsSection = QStringLiteral("Rotors");
const QString LinkToViewsKey = QStringLiteral("LinkToViews");

// Each digital-setup check box: its key and default.
struct TDigitalSwitch {
  QCheckBox* TSetupDigitalPage::*Box;
  const char* Key;
  const char* Caption;
  bool Default;
};
const TDigitalSwitch DigitalSwitches[] = {
    {&TSetupDigitalPage::NotChangeTrxMode, "NotChangeTrxMode", "Don't change Trx mode", false},
    {&TSetupDigitalPage::DigitalModesAsSSB, "DigitalModesAsSSB", "When digital modes -> set trx to SSB", true},
    {&TSetupDigitalPage::SSBChangeFromBMinDig, "SSBChangeFromBMinDig", "Change SSB-U/L from BandMap in Digital modes",
     false},
    {&TSetupDigitalPage::SSBinDigAsUSB, "SSBinDigAsUSB", "SSB in Digital modes always USB", true},
    {&TSetupDigitalPage::DigChangeFromBM, "DigChangeFromBM", "Change DIG-U/L from BandMap in Digital modes", false},
    {&TSetupDigitalPage::DigAlwaysDIG_U, "DigAlwaysDIG_U", "Digital modes always DIG_U", true},
};

struct TMapColorKey {
  const char* Key;
  const char* Caption;
  TColor Default;
};
// The order of the Colors array; Reset leaves Out map (index 4) as it is.
const TMapColorKey MapColorKeys[TSetupMapsPage::ColorCount] = {
    {"Water", "Water", clAqua},          {"Land", "Land", clLime},
    {"Border", "Border", clSilver},      {"Graticules", "Graticules", clSilver},
    {"OutmapColor", "Out map", clBlack}, {"SelfSpotColor", "Self spots point", clBlack},
};
const TColor ResetColors[TSetupMapsPage::ColorCount] = {clAqua, clLime, clSilver, clSilver, clBlack, clPurple};
constexpr int OutMapIndex = 4;

QLineEdit* NewEdit(const char* Name)
{
  auto* edit = new QLineEdit;
  edit->setObjectName(QLatin1String(Name));
  return edit;
}

QSpinBox* NewSpin(const char* Name, int Min, int Max)
{
  auto* spin = new QSpinBox;
  spin->setObjectName(QLatin1String(Name));
  spin->setRange(Min, Max);
  return spin;
}

QPushButton* NewButton(const char* Name, const char* Caption)
{
  auto* button = new QPushButton(QString::fromUtf8(Caption));
  button->setObjectName(QLatin1String(Name));
  return button;
}

}  // namespace

// ---- Digital setup -----------------------------------------------------------

TSetupDigitalPage::TSetupDigitalPage(TQZIniFile* ViewIni, const QString& DataFolder)
    : FViewIni(ViewIni), FDataFolder(DataFolder)
{
  auto* form = new QFormLayout;
  FBeforeOpen = NewEdit("BeforeOpenEdit");
  FAfterClose = NewEdit("AfterCloseEdit");
  FCommandDeliver = NewEdit("CommandDeliverEdit");
  form->addRow(QStringLiteral("Send command before open window:"), FBeforeOpen);
  form->addRow(QStringLiteral("Send command after close window:"), FAfterClose);
  form->addRow(QStringLiteral("Command deliver:"), FCommandDeliver);
  Engine = new QComboBox;
  Engine->setObjectName(QStringLiteral("DigitalEngineComboBox"));
  Engine->addItems(
      {QStringLiteral("MMVari"), QStringLiteral("MMTTY"), QStringLiteral("Fldigi"), QStringLiteral("SDC")});
  form->addRow(QStringLiteral("Engine:"), Engine);
  SDCPort = NewSpin("SDCPortSpinEdit", 1, 65535);
  FSDCPortLabel = new QLabel(QStringLiteral("SDC server port:"));
  form->addRow(FSDCPortLabel, SDCPort);
  WaterfallSpeed = NewSpin("WaterfallSpeedSpinEdit", 1, 7);
  form->addRow(QStringLiteral("Waterfall speed:"), WaterfallSpeed);
  FDigitalOffset = NewSpin("DigitalOffsetSpinEdit", -3000, 3000);
  form->addRow(QStringLiteral("Digital Offset"), FDigitalOffset);
  FCOMFSK = new QCheckBox(QStringLiteral("FSK via COM"));
  FCOMFSK->setObjectName(QStringLiteral("COMFSKCheckBox"));
  FCOMFSKInvert = new QCheckBox(QStringLiteral("COM FSK invert"));
  FCOMFSKInvert->setObjectName(QStringLiteral("COMFSKInvertCheckBox"));
  form->addRow(FCOMFSK);
  form->addRow(FCOMFSKInvert);

  for (const TDigitalSwitch& item : DigitalSwitches) {
    auto* box = new QCheckBox(QString::fromUtf8(item.Caption));
    box->setObjectName(QLatin1String(item.Key) + QStringLiteral("CheckBox"));
    this->*item.Box = box;
  }
  ModeBox = new QGroupBox(QStringLiteral("Setup mode for Digital"));
  ModeBox->setObjectName(QStringLiteral("ModeForDigitalGroupBox"));
  auto* modes = new QVBoxLayout(ModeBox);
  for (QCheckBox* box : {DigitalModesAsSSB, SSBChangeFromBMinDig, SSBinDigAsUSB, DigChangeFromBM, DigAlwaysDIG_U}) {
    modes->addWidget(box);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(NotChangeTrxMode);
  layout->addWidget(ModeBox);
  layout->addStretch();

  connect(NotChangeTrxMode, &QCheckBox::toggled, this, &TSetupDigitalPage::UpdateModeBoxes);
  connect(DigitalModesAsSSB, &QCheckBox::toggled, this, &TSetupDigitalPage::UpdateModeBoxes);
  // Within each pair one box is the opposite of the other.
  for (auto [a, b] : {std::pair{SSBChangeFromBMinDig, SSBinDigAsUSB}, std::pair{DigChangeFromBM, DigAlwaysDIG_U}}) {
    connect(a, &QCheckBox::clicked, b, [b = b](bool Checked) { b->setChecked(!Checked); });
    connect(b, &QCheckBox::clicked, a, [a = a](bool Checked) { a->setChecked(!Checked); });
  }
  connect(Engine, &QComboBox::currentIndexChanged, this, &TSetupDigitalPage::UpdateEngine);
  setEnabled(FViewIni != nullptr);
}

QString TSetupDigitalPage::MMVariFileName() const
{
  return FDataFolder + QStringLiteral("INI/MMVARI_Zelqo.ini");
}

void TSetupDigitalPage::Load()
{
  if (FViewIni == nullptr) {
    return;
  }
  FBeforeOpen->setText(FViewIni->ReadString(DigitalSetup, QStringLiteral("BeforeOpen"), QString()));
  FAfterClose->setText(FViewIni->ReadString(DigitalSetup, QStringLiteral("AfterClose"), QString()));
  FCommandDeliver->setText(FViewIni->ReadString(DigitalSetup, QStringLiteral("CommandDeliver"), QString()));
  Engine->setCurrentIndex(qBound(0, FViewIni->ReadInteger(DigitalSetup, QStringLiteral("DigitalEngine"), 0), 3));
  SDCPort->setValue(FViewIni->ReadInteger(DigitalSetup, QStringLiteral("SDCPort"), 40100));
  WaterfallSpeed->setValue(FViewIni->ReadInteger(DigitalSetup, QStringLiteral("WaterfallSpeed"), 7));
  FDigitalOffset->setValue(FViewIni->ReadInteger(DigitalSetup, QStringLiteral("DigitalOffset"), 0));
  for (const TDigitalSwitch& item : DigitalSwitches) {
    (this->*item.Box)->setChecked(FViewIni->ReadBool(DigitalSetup, QLatin1String(item.Key), item.Default));
  }
  const TQZIniFile mmvari(MMVariFileName());
  FCOMFSK->setChecked(mmvari.ReadBool(MMVariSection, QStringLiteral("bCOMFSK"), false));
  FCOMFSKInvert->setChecked(mmvari.ReadBool(MMVariSection, QStringLiteral("bCOMFSKINV"), false));
  UpdateModeBoxes();
  UpdateEngine();
  // The speed acts at once, from here on only.
  connect(WaterfallSpeed, &QSpinBox::valueChanged, this, &TSetupDigitalPage::WaterfallSpeedChanged,
          Qt::UniqueConnection);
}

void TSetupDigitalPage::Save()
{
  if (FViewIni == nullptr) {
    return;
  }
  FViewIni->WriteString(DigitalSetup, QStringLiteral("BeforeOpen"), FBeforeOpen->text());
  FViewIni->WriteString(DigitalSetup, QStringLiteral("AfterClose"), FAfterClose->text());
  FViewIni->WriteString(DigitalSetup, QStringLiteral("CommandDeliver"), FCommandDeliver->text());
  FViewIni->WriteInteger(DigitalSetup, QStringLiteral("DigitalEngine"), Engine->currentIndex());
  FViewIni->WriteInteger(DigitalSetup, QStringLiteral("SDCPort"), SDCPort->value());
  FViewIni->WriteInteger(DigitalSetup, QStringLiteral("DigitalOffset"), FDigitalOffset->value());
  for (const TDigitalSwitch& item : DigitalSwitches) {
    FViewIni->WriteBool(DigitalSetup, QLatin1String(item.Key), (this->*item.Box)->isChecked());
  }
  TQZIniFile mmvari(MMVariFileName());
  mmvari.WriteBool(MMVariSection, QStringLiteral("bCOMFSK"), FCOMFSK->isChecked());
  mmvari.WriteBool(MMVariSection, QStringLiteral("bCOMFSKINV"), FCOMFSKInvert->isChecked());
  mmvari.SaveIfChanged();
}

void TSetupDigitalPage::UpdateModeBoxes()
{
  ModeBox->setEnabled(!NotChangeTrxMode->isChecked());
  const bool ssb = DigitalModesAsSSB->isChecked();
  SSBChangeFromBMinDig->setEnabled(ssb);
  SSBinDigAsUSB->setEnabled(ssb);
  DigChangeFromBM->setEnabled(!ssb);
  DigAlwaysDIG_U->setEnabled(!ssb);
}

void TSetupDigitalPage::UpdateEngine()
{
  const bool sdc = Engine->currentIndex() == 3;
  FSDCPortLabel->setVisible(sdc);
  SDCPort->setVisible(sdc);
}

void TSetupDigitalPage::WaterfallSpeedChanged(int Value)
{
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* panel = dynamic_cast<TFFTPanelQZ*>(widget)) {
      panel->SetWaterfallSpeed(Value);
    }
  }
  if (FViewIni != nullptr) {
    FViewIni->WriteInteger(DigitalSetup, QStringLiteral("WaterfallSpeed"), Value);
  }
}

// ---- Maps ----------------------------------------------------------------------

TSetupMapsPage::TSetupMapsPage(TQZIniFile& MainIni) : FMainIni(MainIni)
{
  auto* form = new QFormLayout;
  for (int i = 0; i < ColorCount; ++i) {
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(MapColorKeys[i].Key) + QStringLiteral("ColorButton"));
    button->setMinimumWidth(80);
    connect(button, &QPushButton::clicked, this, [this, i] { ChooseColor(i); });
    ColorButtons[size_t(i)] = button;
    form->addRow(QString::fromUtf8(MapColorKeys[i].Caption), button);
  }
  QPushButton* apply = NewButton("MapApplyButton", "Apply");
  QPushButton* reset = NewButton("MapResetButton", "Reset");
  connect(apply, &QPushButton::clicked, this, &TSetupMapsPage::Apply);
  connect(reset, &QPushButton::clicked, this, &TSetupMapsPage::Reset);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(apply);
  buttons->addWidget(reset);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addStretch();
}

void TSetupMapsPage::Load()
{
  for (int i = 0; i < ColorCount; ++i) {
    Colors[size_t(i)] = FMainIni.ReadColor(MapColor, QLatin1String(MapColorKeys[i].Key), MapColorKeys[i].Default);
    ShowColor(i);
  }
}

void TSetupMapsPage::Save()
{
  for (int i = 0; i < ColorCount; ++i) {
    FMainIni.WriteColor(MapColor, QLatin1String(MapColorKeys[i].Key), Colors[size_t(i)]);
  }
}

void TSetupMapsPage::Apply()
{
  Save();
  ReadMapColors();
  RedrawMaps();
}

void TSetupMapsPage::Reset()
{
  for (int i = 0; i < ColorCount; ++i) {
    if (i != OutMapIndex) {
      Colors[size_t(i)] = ResetColors[i];
      ShowColor(i);
    }
  }
  Apply();
}

void TSetupMapsPage::ShowColor(int Index)
{
  const QColor color = ColorToQColor(Colors[size_t(Index)]);
  ColorButtons[size_t(Index)]->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void TSetupMapsPage::ChooseColor(int Index)
{
  const QColor chosen = QColorDialog::getColor(ColorToQColor(Colors[size_t(Index)]), this);
  if (chosen.isValid()) {
    Colors[size_t(Index)] = QColorToColor(chosen);
    ShowColor(Index);
  }
}

// ---- Rotors --------------------------------------------------------------------

TSetupRotorsPage::TSetupRotorsPage(TQZIniFile& MainIni) : FMainIni(MainIni)
{
  LinkToViews = new QCheckBox(QStringLiteral("Link to Views"));
  LinkToViews->setObjectName(QStringLiteral("RotorsLinkToViewsCheckBox"));
  List = new QTreeWidget;
  List->setObjectName(QStringLiteral("RotorsListView"));
  List->setRootIsDecorated(false);
  List->setHeaderLabels({QStringLiteral("№"), QStringLiteral("Bands"), QStringLiteral("RotorType"),
                         QStringLiteral("Radio"), QStringLiteral("Connected")});
  FAdd = NewButton("AddRotorButton", "Add");
  FEdit = NewButton("EditRotorButton", "Edit");
  FDelete = NewButton("DeleteRotorButton", "Delete");
  connect(FAdd, &QPushButton::clicked, this, &TSetupRotorsPage::AddRotor);
  connect(FEdit, &QPushButton::clicked, this, &TSetupRotorsPage::EditRotor);
  connect(FDelete, &QPushButton::clicked, this, &TSetupRotorsPage::DeleteRotor);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {FAdd, FEdit, FDelete}) {
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LinkToViews);
  layout->addWidget(List);
  layout->addLayout(buttons);
}

void TSetupRotorsPage::Load()
{
  LinkToViews->setChecked(FMainIni.ReadBool(RotorsSection, LinkToViewsKey, false));
  FillList();
  connect(LinkToViews, &QCheckBox::clicked, this, &TSetupRotorsPage::LinkToViewsClick, Qt::UniqueConnection);
}

void TSetupRotorsPage::FillList()
{
  List->clear();
  for (const std::unique_ptr<TRotor>& rotor : Rotors()) {
    List->addTopLevelItem(
        new QTreeWidgetItem({rotor->SectionName(), rotor->BandsList.join(u','), rotor->RotorName(),
                             rotor->RadioNumber == 0 ? QStringLiteral("Both") : QString::number(rotor->RadioNumber),
                             rotor->Connected() ? QStringLiteral("True") : QStringLiteral("False")}));
  }
  if (List->topLevelItemCount() > 0) {
    List->setCurrentItem(List->topLevelItem(0));
  }
}

void TSetupRotorsPage::LinkToViewsClick()
{
  FMainIni.WriteBool(RotorsSection, LinkToViewsKey, LinkToViews->isChecked());
  ReloadRotors();
}

void TSetupRotorsPage::ReloadRotors()
{
  LoadRotors();
  ShowRotorState();
  FillList();
}

void TSetupRotorsPage::EditSection(const QString& Section)
{
  TRotorSetupForm dialog(Section, this);
  if (dialog.exec() == QDialog::Accepted) {
    ReloadRotors();
  }
}

void TSetupRotorsPage::AddRotor()
{
  EditSection(QStringLiteral("Rotor") + QString::number(Rotors().size() + 1));
}

void TSetupRotorsPage::EditRotor()
{
  if (const QTreeWidgetItem* item = List->currentItem()) {
    EditSection(item->text(0));
  }
}

// No question: the row goes, and the later rotors move up one number.
void TSetupRotorsPage::DeleteRotor()
{
  const QTreeWidgetItem* item = List->currentItem();
  if (item == nullptr) {
    return;
  }
  const int number = item->text(0).mid(QStringLiteral("Rotor").size()).toInt();
  FreeRotors();  // a rotor keeps its section's file open
  {
    TQZIniFile rotors(RotorsFileName());
    DeleteRotorSection(rotors, number);
    rotors.SaveIfChanged();
  }
  ReloadRotors();
}
