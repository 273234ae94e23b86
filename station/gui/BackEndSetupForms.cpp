#include "station/gui/BackEndSetupForms.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "station/RadioBackEnd.h"
#include "station/RadioSetup.h"
#include "station/Rig.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

namespace {

const QString RIGSetup = QStringLiteral("RIGSetup");
const QString NoRadioName = QStringLiteral("None");
constexpr int MaxMilliseconds = 600000;

template <class T>
T* Named(T* Widget, const char* Name)
{
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

QComboBox* ListBox(QWidget* Parent, const char* Name, const QStringList& Items)
{
  auto* box = Named(new QComboBox(Parent), Name);
  box->addItems(Items);
  return box;
}

QSpinBox* NumberEdit(QWidget* Parent, const char* Name, int Maximum)
{
  auto* edit = Named(new QSpinBox(Parent), Name);
  edit->setRange(0, Maximum);
  return edit;
}

QCheckBox* CheckBox(QWidget* Parent, const char* Name, const char* Caption)
{
  return Named(new QCheckBox(QString::fromUtf8(Caption), Parent), Name);
}

// "OK" (or another caption) and "Cancel", bound to Accept and reject.
template <class TForm>
QDialogButtonBox* OkCancel(TForm* Form, void (TForm::*Accept)(), const char* OkCaption = "OK")
{
  auto* buttons = new QDialogButtonBox(Form);
  QPushButton* ok = buttons->addButton(QString::fromUtf8(OkCaption), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  QObject::connect(ok, &QPushButton::clicked, Form, Accept);
  QObject::connect(cancel, &QPushButton::clicked, Form, &QDialog::reject);
  return buttons;
}

// Selects Text; an unknown text selects the first item.
void SelectText(QComboBox* Box, const QString& Text)
{
  Box->setCurrentIndex(qMax(Box->findText(Text), 0));
}

void SelectIndex(QComboBox* Box, int Index)
{
  Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : 0);
}

const QStringList FlrigModes = {
    QStringLiteral("USB-D"),    QStringLiteral("USB-D1"),  QStringLiteral("USB-D2"), QStringLiteral("USB-D3"),
    QStringLiteral("LSB-D"),    QStringLiteral("LSB-D1"),  QStringLiteral("LSB-D2"), QStringLiteral("LSB-D3"),
    QStringLiteral("DATA-USB"), QStringLiteral("D-USB"),   QStringLiteral("DATA-U"), QStringLiteral("DATA-LSB"),
    QStringLiteral("D-LSB"),    QStringLiteral("DATA-L"),  QStringLiteral("DATA-R"), QStringLiteral("PKT"),
    QStringLiteral("PKT-U"),    QStringLiteral("PKT(U)"),  QStringLiteral("PKT-L"),  QStringLiteral("PKT(L)"),
    QStringLiteral("FSK"),      QStringLiteral("FSK-R"),   QStringLiteral("PSK"),    QStringLiteral("PSK-R"),
    QStringLiteral("PSK-U"),    QStringLiteral("PSK-L"),   QStringLiteral("AM-D"),   QStringLiteral("FM-D"),
    QStringLiteral("RTTY"),     QStringLiteral("RTTY-U"),  QStringLiteral("RTTY-R"), QStringLiteral("RTTY-L"),
    QStringLiteral("RTTY(U)"),  QStringLiteral("RTTY(R)"),
};

}  // namespace

// ---------------------------------------------------------------- CAT setup

TCATSetupForm::TCATSetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio)
    : QDialog(Owner), NumberRadio(inNumberRadio), CATSetupFile(inCATSetupFile)
{
  setObjectName(QStringLiteral("CATSetupForm"));
  setWindowTitle(QStringLiteral("CAT Setup"));
  auto* rigGroup = Named(new QGroupBox(QStringLiteral("Tranceiver"), this), "TranceiverGroup");
  RadioComboBox = Named(new QComboBox(rigGroup), "RadioComboBox");
  (new QVBoxLayout(rigGroup))->addWidget(RadioComboBox);

  SerialGroup = Named(new QGroupBox(QStringLiteral("Serial port setup"), this), "SerialGroup");
  PortComboBox = ListBox(SerialGroup, "PortComboBox", SerialPortNames());
  BaudRateComboBox = ListBox(
      SerialGroup, "BaudRateComboBox",
      {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"});
  DataBitsComboBox = ListBox(SerialGroup, "DataBitsComboBox", {"5", "6", "7", "8"});
  ParityComboBox = ListBox(SerialGroup, "ParityComboBox", {"None", "Odd", "Even", "Mark", "Space"});
  StopBitsComboBox = ListBox(SerialGroup, "StopBitsComboBox", {"1", "1.5", "2"});
  DTRControlComboBox = ListBox(SerialGroup, "DTRControlComboBox", {"Disable", "Enable", "Handshake"});
  RTSControlComboBox = ListBox(SerialGroup, "RTSControlComboBox", {"Disable", "Enable", "Handshake", "Toggle"});
  auto* serial = new QFormLayout(SerialGroup);
  serial->addRow(QStringLiteral("Port:"), PortComboBox);
  serial->addRow(QStringLiteral("BaudRate:"), BaudRateComboBox);
  serial->addRow(QStringLiteral("Data bits:"), DataBitsComboBox);
  serial->addRow(QStringLiteral("Parity:"), ParityComboBox);
  serial->addRow(QStringLiteral("Stop bits:"), StopBitsComboBox);
  serial->addRow(QStringLiteral("DTR control:"), DTRControlComboBox);
  serial->addRow(QStringLiteral("RTS control:"), RTSControlComboBox);

  PollGroup = Named(new QGroupBox(QStringLiteral("Polling intervals"), this), "PollGroup");
  TimeoutEdit = NumberEdit(PollGroup, "TimeoutEdit", MaxMilliseconds);
  StatusCommandPollTimeEdit = NumberEdit(PollGroup, "StatusCommandPollTimeEdit", MaxMilliseconds);
  SetCommandPollTimeEdit = NumberEdit(PollGroup, "SetCommandPollTimeEdit", MaxMilliseconds);
  auto* poll = new QFormLayout(PollGroup);
  poll->addRow(QStringLiteral("Timeout, ms."), TimeoutEdit);
  poll->addRow(QStringLiteral("Status command poll. int., ms."), StatusCommandPollTimeEdit);
  poll->addRow(QStringLiteral("Set command poll. int., ms."), SetCommandPollTimeEdit);

  NetworkGroup = Named(new QGroupBox(QStringLiteral("Network setup"), this), "NetworkGroup");
  NetAddressEdit = Named(new QLineEdit(NetworkGroup), "NetAddressEdit");
  NetPortEdit = NumberEdit(NetworkGroup, "NetPortEdit", 65535);
  auto* network = new QFormLayout(NetworkGroup);
  network->addRow(QStringLiteral("Address"), NetAddressEdit);
  network->addRow(QStringLiteral("Port"), NetPortEdit);

  AddonGroup = Named(new QGroupBox(QStringLiteral("Addon setup"), this), "AddonGroup");
  NoStatusCommandsCheckBox = CheckBox(AddonGroup, "NoStatusCommandsCheckBox", "No status commands");
  YaesuIcomOldModeCheckBox = CheckBox(AddonGroup, "YaesuIcomOldModeCheckBox", "Yaesu/Icom old mode");
  CheckAnswerSetCommandsCheckBox =
      CheckBox(AddonGroup, "CheckAnswerSetCommandsCheckBox", "Check answer from set commands");
  CWviaHamlibCheckBox = CheckBox(AddonGroup, "CWviaHamlibCheckBox", "CW via Hamlib");
  NetworkRadioCheckBox = CheckBox(AddonGroup, "NetworkRadioCheckBox", "Network connected radio");
  auto* addon = new QVBoxLayout(AddonGroup);
  for (QCheckBox* box : {NoStatusCommandsCheckBox, YaesuIcomOldModeCheckBox, CheckAnswerSetCommandsCheckBox,
                         CWviaHamlibCheckBox, NetworkRadioCheckBox}) {
    addon->addWidget(box);
  }
  connect(NetworkRadioCheckBox, &QCheckBox::clicked, this, &TCATSetupForm::NetworkRadioCheckBoxClick);

  auto* layout = new QVBoxLayout(this);
  for (QWidget* group :
       {static_cast<QWidget*>(rigGroup), static_cast<QWidget*>(SerialGroup), static_cast<QWidget*>(NetworkGroup),
        static_cast<QWidget*>(PollGroup), static_cast<QWidget*>(AddonGroup)}) {
    layout->addWidget(group);
  }
  layout->addWidget(OkCancel(this, &TCATSetupForm::SaveButtonClick, "Save"));
}

TCATSetupForm::~TCATSetupForm() = default;

int TCATSetupForm::exec()
{
  FormShow();
  return QDialog::exec();
}

bool TCATSetupForm::Offers(quint32 Capability) const
{
  return (RadioBackEndCapabilities(CATType) & Capability) != 0;
}

void TCATSetupForm::FormShow()
{
  const TRigSettings settings = ReadRigSettings(CATSetupFile);
  LoadRigList();
  const QString port = settings.COMPort;
  if (!port.isEmpty() && PortComboBox->findText(port) < 0) {
    PortComboBox->addItem(port);  // a port not plugged in now stays chosen
  }
  PortComboBox->setCurrentIndex(PortComboBox->findText(port));
  SelectIndex(BaudRateComboBox, settings.BaudRate);
  SelectIndex(DataBitsComboBox, settings.ByteSize);
  SelectIndex(ParityComboBox, settings.Parity);
  SelectIndex(StopBitsComboBox, settings.StopBits);
  SelectText(DTRControlComboBox,
             CATSetupFile.ReadString(RIGSetup, QStringLiteral("DTRControl"), QStringLiteral("Disable")));
  SelectText(RTSControlComboBox,
             CATSetupFile.ReadString(RIGSetup, QStringLiteral("RTSControl"), QStringLiteral("Disable")));
  TimeoutEdit->setValue(settings.Timeout);
  StatusCommandPollTimeEdit->setValue(settings.StatusCommandPollInterval);
  SetCommandPollTimeEdit->setValue(settings.SetCommandPollInterval);
  NoStatusCommandsCheckBox->setChecked(settings.NoStatusCommands);
  YaesuIcomOldModeCheckBox->setChecked(CATSetupFile.ReadBool(RIGSetup, QStringLiteral("YaesuIcomOldMode"), false));
  CheckAnswerSetCommandsCheckBox->setChecked(settings.CheckSetAnswer);
  CWviaHamlibCheckBox->setChecked(CATSetupFile.ReadBool(RIGSetup, QStringLiteral("CWviaHamlib"), false));
  NetworkRadioCheckBox->setChecked(CATSetupFile.ReadBool(RIGSetup, QStringLiteral("NetworkRadio"), false));
  NetAddressEdit->setText(CATSetupFile.ReadString(RIGSetup, QStringLiteral("NetAddress"), QStringLiteral("127.0.0.1")));
  NetPortEdit->setValue(CATSetupFile.ReadInteger(RIGSetup, QStringLiteral("NetPort"), 4532));
  YaesuIcomOldModeCheckBox->setVisible(Offers(rcOldModeAnswers));
  CheckAnswerSetCommandsCheckBox->setVisible(Offers(rcChecksSetAnswers));
  CWviaHamlibCheckBox->setVisible(Offers(rcCWByBackEnd));
  NetworkRadioCheckBox->setVisible(Offers(rcNetworkRadio));
  NetworkRadioCheckBoxClick();
}

void TCATSetupForm::LoadRigList()
{
  RadioComboBox->clear();
  RadioComboBox->addItem(NoRadioName);
  const QString stored = CATSetupFile.ReadString(RIGSetup, QStringLiteral("Radio"), NoRadioName);
  // A back end without rig files names its radio by a Hamlib model number.
  if (Offers(rcRigFile)) {
    RadioComboBox->addItems(RigDescriptionNames(TRig::RigsFolder()));
    SelectText(RadioComboBox, stored);
  } else {
    HamlibTrxNames = ReadHamlibModels();
    for (const THamlibModel& model : HamlibTrxNames) {
      RadioComboBox->addItem(model.Name, model.Model);
    }
    RadioComboBox->setCurrentIndex(qMax(RadioComboBox->findData(stored), 0));
  }
}

void TCATSetupForm::NetworkRadioCheckBoxClick()
{
  const bool network = Offers(rcNetworkRadio) && NetworkRadioCheckBox->isChecked();
  SerialGroup->setVisible(!network);
  PollGroup->setVisible(!network);
  NetworkGroup->setVisible(network);
  adjustSize();
}

void TCATSetupForm::SaveButtonClick()
{
  const QString radio = Offers(rcRigFile) ? RadioComboBox->currentText() : RadioComboBox->currentData().toString();
  CATSetupFile.WriteString(RIGSetup, QStringLiteral("Radio"), radio);
  if (!SerialGroup->isHidden()) {
    CATSetupFile.WriteString(RIGSetup, QStringLiteral("COMPort"), PortComboBox->currentText());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("BaudRate"), BaudRateComboBox->currentIndex());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("ByteSize"), DataBitsComboBox->currentIndex());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("Parity"), ParityComboBox->currentIndex());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("StopBits"), StopBitsComboBox->currentIndex());
    CATSetupFile.WriteString(RIGSetup, QStringLiteral("DTRControl"), DTRControlComboBox->currentText());
    CATSetupFile.WriteString(RIGSetup, QStringLiteral("RTSControl"), RTSControlComboBox->currentText());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("Timeout"), TimeoutEdit->value());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("StatusCommandPollInterval"),
                              StatusCommandPollTimeEdit->value());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("SetCommandPollInterval"), SetCommandPollTimeEdit->value());
  }
  if (!NetworkGroup->isHidden()) {
    CATSetupFile.WriteString(RIGSetup, QStringLiteral("NetAddress"), NetAddressEdit->text().trimmed());
    CATSetupFile.WriteInteger(RIGSetup, QStringLiteral("NetPort"), NetPortEdit->value());
  }
  // Only the keys of the boxes shown.
  const std::array<std::tuple<quint32, const char*, const QCheckBox*>, 4> boxes = {{
      {rcCWByBackEnd, "CWviaHamlib", CWviaHamlibCheckBox},
      {rcNetworkRadio, "NetworkRadio", NetworkRadioCheckBox},
      {rcOldModeAnswers, "YaesuIcomOldMode", YaesuIcomOldModeCheckBox},
      {rcChecksSetAnswers, "CheckSetAnswer", CheckAnswerSetCommandsCheckBox},
  }};
  for (const auto& [capability, key, box] : boxes) {
    if (Offers(capability)) {
      CATSetupFile.WriteBool(RIGSetup, QLatin1String(key), box->isChecked());
    }
  }
  CATSetupFile.WriteBool(RIGSetup, QStringLiteral("NoStatusCommands"), NoStatusCommandsCheckBox->isChecked());
  accept();
}

// ---------------------------------------------------------------- TCI setup

namespace {

// The colours of the spots on the radio's panorama, as the TCI back end
// reads them (Windows colour values, section SpotColors).
struct TSpotColourKey {
  const char* Key;
  const char* Caption;
  quint32 Default;
};
const std::array<TSpotColourKey, 4> SpotColourKeys = {{
    {"NewCountry", "New country", 0x0000FF},
    {"NewBand", "New band", 0xFF0000},
    {"NotCfmBand", "Not cfm band", 0x008000},
    {"NotNeed", "Not need", 0xFFFFFF},
}};

const QString SpotColors = QStringLiteral("SpotColors");

quint32 ShapeColour(const QFrame* Shape)
{
  return Shape->property("Colour").toUInt();
}

void PaintShape(QFrame* Shape, quint32 Colour)
{
  Shape->setProperty("Colour", Colour);
  Shape->setStyleSheet(
      QStringLiteral("background-color: %1; border: 1px solid black;").arg(ColorToQColor(TColor(Colour)).name()));
}

// A colour shape opens the colour dialog when clicked.
class TShapeClick : public QObject {
public:
  TShapeClick(TTCISetupForm* Form, QFrame* Shape) : QObject(Shape), FForm(Form), FShape(Shape) {}
  bool eventFilter(QObject*, QEvent* Event) override
  {
    if (Event->type() == QEvent::MouseButtonPress) {
      FForm->NewCountryShapeMouseDown(FShape);
      return true;
    }
    return false;
  }

private:
  TTCISetupForm* FForm;
  QFrame* FShape;
};

}  // namespace

TTCISetupForm::TTCISetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio)
    : QDialog(Owner), NumberRadio(inNumberRadio), CATSetupFile(inCATSetupFile)
{
  setObjectName(QStringLiteral("TCISetupForm"));
  setWindowTitle(QStringLiteral("TCI Setup"));
  AddressEdit = Named(new QLineEdit(this), "AddressEdit");
  PortEdit = NumberEdit(this, "PortEdit", 65535);
  RadioNumberEdit = NumberEdit(this, "RadioNumberEdit", 99);
  RadioNumberEdit->setMinimum(1);
  ShowSpotsCheckBox = CheckBox(this, "ShowSpotsCheckBox", "Show Spots");
  DebugCheckBox = CheckBox(this, "DebugCheckBox", "Debug");
  StartCheckBox = CheckBox(this, "StartCheckBox", "Start Trx when TCI CAT starting");
  StopCheckBox = CheckBox(this, "StopCheckBox", "Stop Trx when log closing");
  SetCenterPanoramaCheckBox = CheckBox(this, "SetCenterPanoramaCheckBox", "Set center of panorama after Spot click");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Address:"), AddressEdit);
  form->addRow(QStringLiteral("Port:"), PortEdit);
  form->addRow(QStringLiteral("Radio number:"), RadioNumberEdit);
  auto* colours = Named(new QGroupBox(QStringLiteral("Spot colors"), this), "SpotColorsGroup");
  auto* colourRows = new QFormLayout(colours);
  NewCountryShape = MakeShape("NewCountryShape");
  NewBandShape = MakeShape("NewBandShape");
  NotCfmBandShape = MakeShape("NotCfmBandShape");
  NotNeedShape = MakeShape("NotNeedShape");
  const std::array<QFrame*, 4> shapes = {NewCountryShape, NewBandShape, NotCfmBandShape, NotNeedShape};
  for (size_t i = 0; i < shapes.size(); ++i) {
    colourRows->addRow(QString::fromUtf8(SpotColourKeys[i].Caption), shapes[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  for (QCheckBox* box : {ShowSpotsCheckBox, DebugCheckBox, StartCheckBox, StopCheckBox, SetCenterPanoramaCheckBox}) {
    layout->addWidget(box);
  }
  layout->addWidget(colours);
  layout->addWidget(OkCancel(this, &TTCISetupForm::OKButtonClick));
  FormShow();
}

QFrame* TTCISetupForm::MakeShape(const char* Name)
{
  auto* shape = Named(new QFrame(this), Name);
  shape->setFixedSize(40, 18);
  shape->setCursor(Qt::PointingHandCursor);
  shape->installEventFilter(new TShapeClick(this, shape));
  return shape;
}

void TTCISetupForm::FormShow()
{
  const QString section;
  AddressEdit->setText(CATSetupFile.ReadString(section, QStringLiteral("Address"), QStringLiteral("localhost")));
  PortEdit->setValue(CATSetupFile.ReadInteger(section, QStringLiteral("Port"), 40001));
  RadioNumberEdit->setValue(CATSetupFile.ReadInteger(section, QStringLiteral("RadioNumber"), NumberRadio));
  ShowSpotsCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("ShowSpots"), true));
  DebugCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("DebugMode"), false));
  StartCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("AutoStart"), false));
  StopCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("AutoStop"), false));
  SetCenterPanoramaCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("SetCenterPanorama"), false));
  const std::array<QFrame*, 4> shapes = {NewCountryShape, NewBandShape, NotCfmBandShape, NotNeedShape};
  for (size_t i = 0; i < shapes.size(); ++i) {
    const TSpotColourKey& key = SpotColourKeys[i];
    PaintShape(shapes[i], quint32(CATSetupFile.ReadInteger(SpotColors, QLatin1String(key.Key), qint32(key.Default))));
  }
}

void TTCISetupForm::NewCountryShapeMouseDown(QFrame* Shape)
{
  const QColor chosen = QColorDialog::getColor(ColorToQColor(TColor(ShapeColour(Shape))), this);
  if (chosen.isValid()) {
    PaintShape(Shape, quint32(QColorToColor(chosen)));
  }
}

void TTCISetupForm::OKButtonClick()
{
  const QString section;
  CATSetupFile.WriteString(section, QStringLiteral("Address"), AddressEdit->text().trimmed());
  CATSetupFile.WriteInteger(section, QStringLiteral("Port"), PortEdit->value());
  CATSetupFile.WriteInteger(section, QStringLiteral("RadioNumber"), RadioNumberEdit->value());
  CATSetupFile.WriteBool(section, QStringLiteral("ShowSpots"), ShowSpotsCheckBox->isChecked());
  CATSetupFile.WriteBool(section, QStringLiteral("DebugMode"), DebugCheckBox->isChecked());
  CATSetupFile.WriteBool(section, QStringLiteral("AutoStart"), StartCheckBox->isChecked());
  CATSetupFile.WriteBool(section, QStringLiteral("AutoStop"), StopCheckBox->isChecked());
  CATSetupFile.WriteBool(section, QStringLiteral("SetCenterPanorama"), SetCenterPanoramaCheckBox->isChecked());
  const std::array<QFrame*, 4> shapes = {NewCountryShape, NewBandShape, NotCfmBandShape, NotNeedShape};
  for (size_t i = 0; i < shapes.size(); ++i) {
    CATSetupFile.WriteInteger(SpotColors, QLatin1String(SpotColourKeys[i].Key), qint32(ShapeColour(shapes[i])));
  }
  CATSetupFile.SaveIfChanged();
  accept();
}

// -------------------------------------------------------------- flrig setup

TFlrigSetupForm::TFlrigSetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio)
    : QDialog(Owner), NumberRadio(inNumberRadio), CATSetupFile(inCATSetupFile)
{
  setObjectName(QStringLiteral("FlrigSetupForm"));
  setWindowTitle(QStringLiteral("Flrig setup"));
  FlrigPathEdit = Named(new QLineEdit(this), "FlrigPathEdit");
  FlrigPortEdit = NumberEdit(this, "FlrigPortEdit", 65535);
  DigModeEdit = ListBox(this, "DigModeEdit", FlrigModes);
  DigModeREdit = ListBox(this, "DigModeREdit", FlrigModes);
  RunFlrigCheckBox = CheckBox(this, "RunFlrigCheckBox", "Run flrig when CAT start");
  CloseFlrigCheckBox = CheckBox(this, "CloseFlrigCheckBox", "Close flrig after close CAT ");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Path to Flrig"), FlrigPathEdit);
  form->addRow(QStringLiteral("Xmlrpc port"), FlrigPortEdit);
  form->addRow(QStringLiteral("Digital mode"), DigModeEdit);
  form->addRow(QStringLiteral("Digital mode R"), DigModeREdit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(RunFlrigCheckBox);
  layout->addWidget(CloseFlrigCheckBox);
  layout->addWidget(OkCancel(this, &TFlrigSetupForm::OKButtonClick));
  FormShow();
}

void TFlrigSetupForm::FormShow()
{
  const QString section;
  FlrigPathEdit->setText(CATSetupFile.ReadString(section, QStringLiteral("Path"), QStringLiteral("flrig")));
  FlrigPortEdit->setValue(CATSetupFile.ReadInteger(section, QStringLiteral("Port"), 12345));
  // A stored name that is not in the list selects nothing.
  DigModeEdit->setCurrentIndex(
      DigModeEdit->findText(CATSetupFile.ReadString(section, QStringLiteral("DigMode"), QStringLiteral("FSK"))));
  DigModeREdit->setCurrentIndex(
      DigModeREdit->findText(CATSetupFile.ReadString(section, QStringLiteral("DigModeR"), QStringLiteral("FSK-R"))));
  RunFlrigCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("RunFlrig"), true));
  CloseFlrigCheckBox->setChecked(CATSetupFile.ReadBool(section, QStringLiteral("CloseFlrig"), false));
}

void TFlrigSetupForm::OKButtonClick()
{
  const QString section;
  CATSetupFile.WriteString(section, QStringLiteral("Path"), FlrigPathEdit->text().trimmed());
  CATSetupFile.WriteInteger(section, QStringLiteral("Port"), FlrigPortEdit->value());
  CATSetupFile.WriteString(section, QStringLiteral("DigMode"), DigModeEdit->currentText());
  CATSetupFile.WriteString(section, QStringLiteral("DigModeR"), DigModeREdit->currentText());
  CATSetupFile.WriteBool(section, QStringLiteral("RunFlrig"), RunFlrigCheckBox->isChecked());
  CATSetupFile.WriteBool(section, QStringLiteral("CloseFlrig"), CloseFlrigCheckBox->isChecked());
  accept();
}

// --------------------------------------------------------------- tune setup

namespace {
const QString Tune = QStringLiteral("Tune");
constexpr int TuneCATCommand = 2;
}  // namespace

TTuneSetupForm::TTuneSetupForm(QWidget* Owner, TQZIniFile& CATSetupFile) : QDialog(Owner), FCATSetupFile(CATSetupFile)
{
  setObjectName(QStringLiteral("TuneSetupForm"));
  setWindowTitle(QStringLiteral("Tune setup"));
  auto* group = Named(new QGroupBox(QStringLiteral("Tune type"), this), "TuneSetupRadioGroup");
  auto* types = new QVBoxLayout(group);
  for (const char* caption : {"Auto", "FM mode", "CAT command"}) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), group);
    types->addWidget(button);
    TuneSetupRadioGroup.push_back(button);
    connect(button, &QRadioButton::toggled, this, &TTuneSetupForm::TuneSetupRadioGroupChange);
  }
  StartTuneCommandEdit = Named(new QLineEdit(this), "StartTuneCommandEdit");
  StopTuneCommandEdit = Named(new QLineEdit(this), "StopTuneCommandEdit");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Start tune"), StartTuneCommandEdit);
  form->addRow(QStringLiteral("Stop tune"), StopTuneCommandEdit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this, &TTuneSetupForm::OKButtonClick));
  FormShow();
}

int TTuneSetupForm::TuneType() const
{
  const auto checked = std::find_if(TuneSetupRadioGroup.begin(), TuneSetupRadioGroup.end(),
                                    [](const QRadioButton* B) { return B->isChecked(); });
  return checked == TuneSetupRadioGroup.end() ? 0 : int(checked - TuneSetupRadioGroup.begin());
}

void TTuneSetupForm::FormShow()
{
  const int type = FCATSetupFile.ReadInteger(Tune, QStringLiteral("Type"), 0);
  TuneSetupRadioGroup[size_t(type >= 0 && type < int(TuneSetupRadioGroup.size()) ? type : 0)]->setChecked(true);
  StartTuneCommandEdit->setText(FCATSetupFile.ReadString(Tune, QStringLiteral("StartCommandCAT"), QString()));
  StopTuneCommandEdit->setText(FCATSetupFile.ReadString(Tune, QStringLiteral("StopCommandCAT"), QString()));
  TuneSetupRadioGroupChange();
}

void TTuneSetupForm::TuneSetupRadioGroupChange()
{
  const bool command = TuneType() == TuneCATCommand;
  StartTuneCommandEdit->setEnabled(command);
  StopTuneCommandEdit->setEnabled(command);
}

void TTuneSetupForm::OKButtonClick()
{
  FCATSetupFile.WriteInteger(Tune, QStringLiteral("Type"), TuneType());
  FCATSetupFile.WriteString(Tune, QStringLiteral("StartCommandCAT"), StartTuneCommandEdit->text());
  FCATSetupFile.WriteString(Tune, QStringLiteral("StopCommandCAT"), StopTuneCommandEdit->text());
  FCATSetupFile.SaveIfChanged();
  accept();
}
