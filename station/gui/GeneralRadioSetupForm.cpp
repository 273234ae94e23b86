/*
 * Edits the set-up of one radio: its CAT back end, the back-end names, the PTT and CW ports and
 * the MMVari port. Loading runs downwards: the link box picks the folder, its settings file gives
 * the CAT type, the type picks the back end's own file, and that file fills the port types, ports
 * and controls. A change at one level reloads the levels below it, with the type-change handlers
 * held off while lists are refilled. OK checks for a port clash, then writes the controls back and
 * saves; Cancel leaves the files alone except for what a confirmed back-end dialog has set.
 */
#include "station/gui/GeneralRadioSetupForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "station/OmniRig.h"
#include "station/RadioBackEnd.h"
#include "station/RadioSetup.h"
#include "station/Trx.h"
#include "station/gui/BackEndSetupForms.h"
#include "station/gui/WinKey2SetupForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {

const QString RadioSettingsName = QStringLiteral("zelqo_view.ini");
const QString FreqSetup = QStringLiteral("FreqSetup");
const QString MMVariSetup = QStringLiteral("MMVariSetup");
const QString COMType = QStringLiteral("COM");
const QString LPTType = QStringLiteral("LPT");
const QString VrelType = QStringLiteral("LPT (Vrel or Tamsk int.)");
const QString WinKeyType = QStringLiteral("WinKey2");
const QString RadioPortType = QStringLiteral("RadioPort");

// The MMVari port entries before the serial ports.
const QStringList MMVariSpecialPorts = {QStringLiteral("PTT via log"), QStringLiteral("FSK8250"),
                                        QStringLiteral("EXTFSK"), QStringLiteral("EXTFSK64")};

// The stored UsedFreq values of "Default", "Freq A" and "Freq B".
const std::array<int, 3> UsedFreqValues = {2, 4, 8};

// The back ends in the order of the "CAT interface" items, with the key and
// default prefix of their names in the radio menu (none for "None").
const std::array<const char*, 6> CATItems = {"None", "QZCat interface", "OmniRig interface", "TCI", "Hamlib", "Flrig"};

// Returns the widget with its own type, so creating, naming and assigning it fit in one
// expression.
template <class T>
T* Named(T* Widget, const char* Name)
{
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

QComboBox* ListBox(QWidget* Parent, const char* Name, const QStringList& Items = {})
{
  auto* box = Named(new QComboBox(Parent), Name);
  box->addItems(Items);
  return box;
}

// Both parallel kinds use the parallel port list and store their control as an index, where the
// other kinds store its text.
bool IsLPTType(const QString& Type)
{
  return Type == LPTType || Type == VrelType;
}

// Selects Text, adding it when the list does not hold it (a port that is
// not plugged in now stays chosen); an empty text selects the first item.
void SelectKeepingText(QComboBox* Box, const QString& Text)
{
  if (!Text.isEmpty() && Box->findText(Text) < 0) {
    Box->addItem(Text);
  }
  // With an empty list index 0 does not exist, and the box stays without a selection.
  Box->setCurrentIndex(qMax(Box->findText(Text), 0));
}

// The back end's file in the serial CAT dialog, as the own serial engine
// or Hamlib reads it.
bool ShowCATSetup(const TBackEndSetupContext& Context)
{
  // Serves two entries of SetupDialogs, so the form is told which back end it is opened for before
  // it runs.
  TCATSetupForm form(Context.Owner, Context.CATSetupFile, Context.NumberRadio);
  form.CATType = Context.CATType;
  return form.exec() == QDialog::Accepted;
}

// Fits a form whose constructor takes the owner, the back end's file and the radio number; true
// means the operator confirmed it.
template <class TForm>
bool ShowSetupForm(const TBackEndSetupContext& Context)
{
  TForm form(Context.Owner, Context.CATSetupFile, Context.NumberRadio);
  return form.exec() == QDialog::Accepted;
}

// The OmniRig server's own dialog, which edits and saves the server's own
// files. A server not running yet is started for it and released when the
// radio setup closes.
bool ShowOmniRigServerSetup(const TBackEndSetupContext& Context)
{
  const int numberRadio = Context.NumberRadio;
  const bool version2 = Context.Version2;
  if (!OmniRigServerExists(version2)) {
    // Without a connection there is no dialog, and nothing is held.
    if (!ConnectOmniRig(numberRadio, version2)) {
      return false;
    }
    // The hold has to outlive this call: it stays in the form's FHeldServers until the destructor
    // clears them.
    Context.HeldServers.push_back(std::make_unique<TOmniRigHold>(numberRadio, version2));
  }
  ShowOmniRigRigSetup(Context.Owner, numberRadio);
  // False even after OK, because ShowOmniRigRigSetup saves its own file. The result tells the form
  // whether the radio's back-end file has to be saved, and that file was not touched here.
  return false;
}

// By CATType.
constexpr std::array<TBackEndSetupDialog, 6> SetupDialogs = {
    nullptr,
    ShowCATSetup,
    ShowOmniRigServerSetup,
    ShowSetupForm<TTCISetupForm>,
    ShowCATSetup,
    ShowSetupForm<TFlrigSetupForm>,
};

}  // namespace

// Gives null for "None" and for a number outside the table. CATRadioGroupChange hides the Setup
// button on null and CatSetupButtonClick skips the call. The range is tested before the cast to
// size_t, which would turn -1 into a huge index.
TBackEndSetupDialog BackEndSetupDialog(int CATType)
{
  return CATType >= 0 && CATType < int(SetupDialogs.size()) ? SetupDialogs[size_t(CATType)] : nullptr;
}

void ShowOmniRigRigSetup(QWidget* Owner, int RigNumber)
{
  // Rig 2 uses INI/OmniRig2.ini below the data path.
  TQZIniFile settings(DataPath(QStringLiteral("INI/OmniRig") + QString::number(RigNumber) + QStringLiteral(".ini")));
  // The settings object dies at the end of this function; with saving on exit off, a cancelled
  // dialog leaves the file as it was.
  settings.SaveWhenExit = false;
  TCATSetupForm form(Owner, settings, RigNumber);
  form.setWindowTitle(QStringLiteral("OmniRig setup - Rig") + QString::number(RigNumber));
  form.CATType = ctRovAD;
  if (form.exec() == QDialog::Accepted) {
    settings.SaveIfChanged();
  }
}

// The three boxes of one side.
struct TGeneralRadioSetupForm::TSide {
  // The boxes belong to the form. A TSide borrows their pointers and is built afresh by Side()
  // when needed, so PTT and CW can share one piece of code.
  QComboBox* Type;
  QComboBox* Port;
  QComboBox* Control;
  // It is also the ini key of the side's control. With one shared port both sides use the same
  // section, and the two keys keep their controls apart.
  QString Key;  // "PTT" or "CW"
};

TGeneralRadioSetupForm::TGeneralRadioSetupForm(QWidget* Owner, int inNumberRadio)
    : QDialog(Owner), NumberRadio(inNumberRadio)
{
  setObjectName(QStringLiteral("GeneralRadioSetupForm"));
  setWindowTitle(QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral(" Setup"));
  BuildControls();
  const TQZIniFile* main = MainIniFile();
  const QString radioSection = QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral(" Setup");
  // The link flag is kept in the main ini file because it decides which view file is opened, so it
  // has to be known before that. Without a main ini file the box starts unticked.
  LinkToViewsCheckBox->setChecked(main && main->ReadBool(radioSection, QStringLiteral("LinkToViews"), false));
  // setChecked does not emit clicked, so the first load is called by hand. It needs the controls
  // that BuildControls has made.
  LinkToViewsCheckBoxClick();
  // Bound only now, so loading does not count as the operator's click.
  connect(LinkToViewsCheckBox, &QCheckBox::clicked, this, &TGeneralRadioSetupForm::LinkToViewsCheckBoxClick);
}

TGeneralRadioSetupForm::~TGeneralRadioSetupForm()
{
  FHeldServers.clear();  // servers started for a back-end dialog end first
  // A back-end dialog confirmed with OK keeps what it set.
  if (FBackEndDialogSaved && RadioSetupFile) {
    // After Cancel the file object holds what the confirmed dialogs set but none of this form's
    // own fields, since WriteSettings runs from OKButtonClick. The flag belongs to the current
    // file object and is cleared when another one is opened.
    RadioSetupFile->SaveIfChanged();
  }
}

// ---- Building

void TGeneralRadioSetupForm::BuildControls()
{
  LinkToViewsCheckBox = Named(new QCheckBox(QStringLiteral("Link to Views"), this), "LinkToViewsCheckBox");
  NotCheckRXTXCheckBox = Named(new QCheckBox(QStringLiteral("Not check RX/TX"), this), "NotCheckRXTXCheckBox");
  OnePortCWPTTCheckBox = Named(new QCheckBox(QStringLiteral("One port for CW/PTT"), this), "OnePortCWPTTCheckBox");
  HideErrorsFromCOMPortsCheckBox =
      Named(new QCheckBox(QStringLiteral("Hide errors from COM port"), this), "HideErrorsFromCOMPortsCheckBox");
  FreqStepEdit = Named(new QSpinBox(this), "FreqStepEdit");
  FreqStepEdit->setRange(1, 1000000);
  FreqStepEdit->setSuffix(QStringLiteral(" Hz"));
  FreqStepEdit->setToolTip(QStringLiteral("Left/Right Shift - Up/Down Freq"));
  CWPriorityEdit = ListBox(this, "CWPriorityEdit", {"Normal", "Normal+1", "Highest", "Critical"});
  WinKey2SetupButton = Named(new QPushButton(QStringLiteral("WinKey2 setup"), this), "WinKey2SetupButton");
  TuneSetupButton = Named(new QPushButton(QStringLiteral("Tune setup"), this), "TuneSetupButton");
  connect(WinKey2SetupButton, &QPushButton::clicked, this, &TGeneralRadioSetupForm::WinKey2SetupButtonClick);
  connect(TuneSetupButton, &QPushButton::clicked, this, &TGeneralRadioSetupForm::TuneSetupButtonClick);
  // Bound to clicked, which setChecked does not emit. That is why LinkToViewsCheckBoxClick ends by
  // calling the handler itself.
  connect(OnePortCWPTTCheckBox, &QCheckBox::clicked, this, &TGeneralRadioSetupForm::OnePortCWPTTCheckBoxClick);

  auto* general = new QFormLayout;
  general->addRow(QStringLiteral("Freq step"), FreqStepEdit);
  general->addRow(QStringLiteral("CW priority"), CWPriorityEdit);
  general->addRow(NotCheckRXTXCheckBox);
  general->addRow(LinkToViewsCheckBox);

  auto* ports = new QGridLayout;
  ports->addWidget(OnePortCWPTTCheckBox, 0, 0);
  ports->addWidget(HideErrorsFromCOMPortsCheckBox, 0, 1);
  ports->addWidget(BuildPortGroup(true), 1, 0);
  ports->addWidget(BuildPortGroup(false), 1, 1);
  ports->addWidget(TuneSetupButton, 2, 0);
  ports->addWidget(WinKey2SetupButton, 2, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(BuildCATGroup());
  left->addLayout(general);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(BuildNamesGroup());
  right->addWidget(BuildMMVariGroup());
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(right);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  // OK goes to OKButtonClick and not straight to accept, so that a port clash can keep the dialog
  // open.
  connect(ok, &QPushButton::clicked, this, &TGeneralRadioSetupForm::OKButtonClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(ports);
  layout->addWidget(buttons);
}

QWidget* TGeneralRadioSetupForm::BuildCATGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("CAT interface"), this), "CATRadioGroupBox");
  CATRadioGroup = new QButtonGroup(group);
  auto* layout = new QGridLayout(group);
  for (int i = 0; i < int(CATItems.size()); ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(CATItems[size_t(i)]), group);
    button->setObjectName(QStringLiteral("CATRadioButton%1").arg(i));
    // The button id is the position in CATItems and at the same time the CATType number stored in
    // the ini file, so reordering the items would change the meaning of stored set-ups.
    CATRadioGroup->addButton(button, i);
    layout->addWidget(button, i, 0);
  }
  connect(CATRadioGroup, &QButtonGroup::idClicked, this, &TGeneralRadioSetupForm::CATRadioGroupClick);
  UsedFreqComboBox = ListBox(group, "UsedFreqComboBox", {"Default", "Freq A", "Freq B"});
  OmniRigV2CheckBox = Named(new QCheckBox(QStringLiteral("Ver. > 2"), group), "OmniRigV2CheckBox");
  CatSetupButton = Named(new QPushButton(QStringLiteral("Setup"), group), "CatSetupButton");
  connect(CatSetupButton, &QPushButton::clicked, this, &TGeneralRadioSetupForm::CatSetupButtonClick);
  auto* side = new QVBoxLayout;
  side->addWidget(CatSetupButton);
  side->addWidget(UsedFreqComboBox);
  side->addWidget(OmniRigV2CheckBox);
  side->addStretch();
  layout->addLayout(side, 0, 1, int(CATItems.size()), 1);
  return group;
}

QWidget* TGeneralRadioSetupForm::BuildNamesGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("Set Radio names"), this), "RadioNamesGroup");
  auto* form = new QFormLayout(group);
  // Holds the addresses of the member pointers, because the loop below creates the edits and
  // assigns them. The order must follow CATItems.
  const std::array<std::pair<QLineEdit**, const char*>, 5> edits = {{{&RovADNameEdit, "RovADNameEdit"},
                                                                     {&OmniRigNameEdit, "OmniRigNameEdit"},
                                                                     {&TCINameEdit, "TCINameEdit"},
                                                                     {&HamlibNameEdit, "HamlibNameEdit"},
                                                                     {&FlrigNameEdit, "FlrigNameEdit"}}};
  for (size_t i = 0; i < edits.size(); ++i) {
    *edits[i].first = Named(new QLineEdit(group), edits[i].second);
    // i + 1 skips "None": the first edit, for i = 0, is labelled "QZCat interface".
    form->addRow(QString::fromUtf8(CATItems[i + 1]), *edits[i].first);
  }
  return group;
}

QWidget* TGeneralRadioSetupForm::BuildPortGroup(bool IsPTT)
{
  auto* group = new QGroupBox(IsPTT ? QStringLiteral("PTT Setup") : QStringLiteral("CW Setup"), this);
  group->setObjectName(IsPTT ? QStringLiteral("PTTGroup") : QStringLiteral("CWGroup"));
  // References to the member pointers, so the assignments below set the form's own fields for the
  // side being built.
  QComboBox*& type = IsPTT ? PTT_PortTypeComboBox : CW_PortTypeComboBox;
  QComboBox*& port = IsPTT ? PTT_PortNumberComboBox : CW_PortNumberComboBox;
  QComboBox*& control = IsPTT ? PTT_ControlComboBox : CW_ControlComboBox;
  type = ListBox(group, IsPTT ? "PTT_PortTypeComboBox" : "CW_PortTypeComboBox");
  port = ListBox(group, IsPTT ? "PTT_PortNumberComboBox" : "CW_PortNumberComboBox");
  control = ListBox(group, IsPTT ? "PTT_ControlComboBox" : "CW_ControlComboBox");
  for (QComboBox* box : {type, port, control}) {
    box->setMinimumContentsLength(22);
  }
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("Port type"), type);
  form->addRow(QStringLiteral("Port"), port);
  form->addRow(QStringLiteral("Control"), control);
  // Stays connected for the life of the form; the two flags decide whether a change counts.
  // Clearing and refilling a list also emits this signal, and without the flags each refill would
  // reload the port and control from a half-filled box.
  connect(type, &QComboBox::currentIndexChanged, this, [this, IsPTT] {
    if (IsPTT ? FPTTTypeBound : FCWTypeBound) {
      OnPortTypeChange(IsPTT);
    }
  });
  // Just the PTT port needs a handler, as with one shared port its choice is mirrored to the CW
  // box.
  if (IsPTT) {
    connect(port, &QComboBox::currentIndexChanged, this, &TGeneralRadioSetupForm::PTT_PortNumberComboBoxChange);
  }
  return group;
}

QWidget* TGeneralRadioSetupForm::BuildMMVariGroup()
{
  auto* group = Named(new QGroupBox(QStringLiteral("MMVari Setup"), this), "MMVariGroup");
  MMVariPortBox = ListBox(group, "MMVariPortBox");
  MMVariPTTLineBox = ListBox(group, "MMVariPTTLineBox", {"RTS", "DTR", "Both"});
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("COM port"), MMVariPortBox);
  form->addRow(QStringLiteral("PTT line"), MMVariPTTLineBox);
  connect(MMVariPortBox, &QComboBox::currentIndexChanged, this, &TGeneralRadioSetupForm::MMVariPortBoxChange);
  return group;
}

// ---- Loading

void TGeneralRadioSetupForm::FreeRadioSettings()
{
  // Unsaved values go with the file object, because CATRadioGroupChange opens it with saving on
  // exit off.
  RadioSetupFile.reset();
  FBackEndDialogSaved = false;
  FOwnViewSetupFile.reset();
  // It may point into FOwnViewSetupFile, so it must not outlive the reset above.
  CurViewSetupFile = nullptr;
}

void TGeneralRadioSetupForm::OpenRadioSettings()
{
  FreeRadioSettings();
  PathINI = CurrentView.PathUseView(LinkToViewsCheckBox->isChecked(), QString());
  TQZIniFile* view = ViewIniFile();
  // When the current view already has this very file open, its object is shared. A second object
  // on the same file would hold its own copy of the values, and whichever was saved last would
  // win.
  if (view && view->FileName() == PathINI + RadioSettingsName) {
    CurViewSetupFile = view;
  } else {
    FOwnViewSetupFile = std::make_unique<TQZIniFile>(PathINI + RadioSettingsName);
    FOwnViewSetupFile->SaveWhenExit = false;
    CurViewSetupFile = FOwnViewSetupFile.get();
  }
}

// Reloads the fields from the folder the box selects, at start and on each click, replacing edits
// not yet confirmed. The order matters: the view file gives the CAT type, CATRadioGroupChange
// opens the back end's file from it, and the port boxes, filled last, read that file.
void TGeneralRadioSetupForm::LinkToViewsCheckBoxClick()
{
  OpenRadioSettings();
  const QString section = RadioCATSection(NumberRadio);
  const TQZIniFile& radio = *CurViewSetupFile;
  const int type = radio.ReadInteger(section, QStringLiteral("CATType"), ctNoRadio);
  // A stored type outside the list, such as 9, selects "None".
  CATRadioGroup->button(type >= 0 && type < int(CATItems.size()) ? type : 0)->setChecked(true);
  CATRadioGroupChange();
  // The step is taken from the running timers object and not from an ini file; 1000 Hz stands in
  // when there is none.
  FreqStepEdit->setValue(TimersZelqo() ? TimersZelqo()->TrxControlTag : 1000);
  const std::array<std::pair<QLineEdit*, const char*>, 5> names = {{{RovADNameEdit, "RovAD"},
                                                                    {OmniRigNameEdit, "OmniRig"},
                                                                    {TCINameEdit, "TCI"},
                                                                    {HamlibNameEdit, "Hamlib"},
                                                                    {FlrigNameEdit, "Flrig"}}};
  for (const auto& [edit, name] : names) {
    const QString kind = QLatin1String(name);
    // For radio 2 the key "RovADName" defaults to "RovAD2".
    edit->setText(radio.ReadString(section, kind + QStringLiteral("Name"), kind + QString::number(NumberRadio)));
  }
  const int priority = radio.ReadInteger(section, QStringLiteral("CWPriority"), 0);
  CWPriorityEdit->setCurrentIndex(priority >= 0 && priority < CWPriorityEdit->count() ? priority : 0);
  NotCheckRXTXCheckBox->setChecked(radio.ReadBool(section, QStringLiteral("NotCheckRxTX"), false));
  OnePortCWPTTCheckBox->setChecked(radio.ReadBool(section, QStringLiteral("OnePortCWPTT"), true));
  HideErrorsFromCOMPortsCheckBox->setChecked(radio.ReadBool(section, QStringLiteral("HideCOMPortErrors"), false));
  {
    // Clearing and filling would run MMVariPortBoxChange on an incomplete list. It is called once
    // below, when the stored port is selected.
    const QSignalBlocker blocker(MMVariPortBox);
    MMVariPortBox->clear();
    MMVariPortBox->addItems(MMVariSpecialPorts + SerialPortNames());
    SelectKeepingText(MMVariPortBox,
                      radio.ReadString(MMVariSetup, QStringLiteral("MMVariPort"), MMVariSpecialPorts[0]));
  }
  MMVariPortBoxChange();
  // Last, since filling the port boxes needs the one-port tick set above and the back end's file
  // opened by CATRadioGroupChange.
  OnePortCWPTTCheckBoxClick();
}

void TGeneralRadioSetupForm::MMVariPortBoxChange()
{
  // The serial ports follow the four special entries, so index 4 and up means a serial port,
  // including a stored one that SelectKeepingText had to append.
  const bool serial = MMVariPortBox->currentIndex() >= MMVariSpecialPorts.size();
  MMVariPTTLineBox->setEnabled(serial);
  const int line =
      CurViewSetupFile ? CurViewSetupFile->ReadInteger(MMVariSetup, QStringLiteral("MMVariPTTLine"), 0) : 0;
  // The line applies to serial ports; for a special entry, or a stored number outside the list, -1
  // leaves the box blank.
  MMVariPTTLineBox->setCurrentIndex(serial && line >= 0 && line < MMVariPTTLineBox->count() ? line : -1);
}

// With no button checked the group reports -1, which counts as "None".
int TGeneralRadioSetupForm::CATIndex() const
{
  return qMax(CATRadioGroup->checkedId(), 0);
}

// Opens the file of the chosen back end and shows the controls that apply to it. The port boxes
// are not refilled here; the callers do that afterwards.
void TGeneralRadioSetupForm::CATRadioGroupChange()
{
  RadioSetupFile = std::make_unique<TQZIniFile>(RadioBackEndFileName(PathINI, CATIndex(), NumberRadio));
  RadioSetupFile->SaveWhenExit = false;
  // A confirmed dialog had changed the previous file object, which is gone now, so there is
  // nothing left for the destructor to save.
  FBackEndDialogSaved = false;
  const int type = CATIndex();
  const bool storesUsedFreq = RadioBackEndHas(type, rcUsedFreqSetting);
  const bool versionChoice = RadioBackEndHas(type, rcVersionChoice);
  CatSetupButton->setVisible(BackEndSetupDialog(type) != nullptr);
  UsedFreqComboBox->setVisible(type != ctNoRadio);
  OmniRigV2CheckBox->setVisible(versionChoice);
  // Set first, so a back end that stores no such setting shows "Default" and not the choice of the
  // one before.
  UsedFreqComboBox->setCurrentIndex(0);
  if (storesUsedFreq) {
    const int stored = RadioSetupFile->ReadInteger(FreqSetup, QStringLiteral("UsedFreq"), UsedFreqValues[0]);
    const auto found = std::find(UsedFreqValues.begin(), UsedFreqValues.end(), stored);
    // Turns the stored value into a list position: 8 is found third and gives index 2, "Freq B".
    // An unknown value such as 5 gives "Default".
    UsedFreqComboBox->setCurrentIndex(found == UsedFreqValues.end() ? 0 : int(found - UsedFreqValues.begin()));
  }
  if (versionChoice) {
    OmniRigV2CheckBox->setChecked(RadioSetupFile->ReadBool(QStringLiteral("CATSetup"), QStringLiteral("Ver2"), false));
  }
}

void TGeneralRadioSetupForm::CATRadioGroupClick()
{
  CATRadioGroupChange();
  // Both the port types on offer and the stored ports depend on the back end, so they are loaded
  // again after its file is open.
  FillPortTypes();
}

// ---- Ports

TGeneralRadioSetupForm::TSide TGeneralRadioSetupForm::Side(bool IsPTT) const
{
  return IsPTT ? TSide{PTT_PortTypeComboBox, PTT_PortNumberComboBox, PTT_ControlComboBox, QStringLiteral("PTT")}
               : TSide{CW_PortTypeComboBox, CW_PortNumberComboBox, CW_ControlComboBox, QStringLiteral("CW")};
}

QString TGeneralRadioSetupForm::PortSection(bool IsPTT) const
{
  // With one shared port both sides read and write the same section, whichever side is asked for.
  if (OnePortCWPTTCheckBox->isChecked()) {
    return QStringLiteral("CWPTTSetup");
  }
  return IsPTT ? QStringLiteral("PTTSetup") : QStringLiteral("CWSetup");
}

void TGeneralRadioSetupForm::FillTypeBox(QComboBox* Box, const QStringList& Types, const QString& Section)
{
  Box->clear();
  Box->addItems(Types);
  // A stored type that the current back end does not offer falls back to the first item.
  const QString stored = RadioSetupFile->ReadString(Section, QStringLiteral("PortType"), QStringLiteral("None"));
  Box->setCurrentIndex(qMax(Box->findText(stored), 0));
}

void TGeneralRadioSetupForm::FillPortTypes()
{
  // The flags are put back as they were found and not simply set. OnePortCWPTTCheckBoxClick calls
  // this with both off and sets them itself afterwards, while other callers need their binding
  // kept.
  const bool bound[2] = {FPTTTypeBound, FCWTypeBound};
  FPTTTypeBound = FCWTypeBound = false;
  if (OnePortCWPTTCheckBox->isChecked()) {
    FillTypeBox(PTT_PortTypeComboBox, RadioSetupPortTypes(psOnePort, CATIndex()), PortSection(true));
    // The handlers are off, so the port and control are loaded by hand. This call also fills the
    // CW boxes, through CopyOnePortToCW.
    OnPortTypeChange(true);
  } else {
    FillTypeBox(PTT_PortTypeComboBox, RadioSetupPortTypes(psPTT, CATIndex()), PortSection(true));
    FillTypeBox(CW_PortTypeComboBox, RadioSetupPortTypes(psCW, CATIndex()), PortSection(false));
    // Both type boxes are filled before either side is loaded, because ShowHideErrorsBox, run at
    // the end of each load, looks at both.
    OnPortTypeChange(true);
    OnPortTypeChange(false);
  }
  FPTTTypeBound = bound[0];
  FCWTypeBound = bound[1];
}

void TGeneralRadioSetupForm::OnePortCWPTTCheckBoxClick()
{
  FPTTTypeBound = FCWTypeBound = false;
  const bool onePort = OnePortCWPTTCheckBox->isChecked();
  CW_PortTypeComboBox->setEnabled(!onePort);
  CW_PortNumberComboBox->setEnabled(!onePort);
  if (onePort) {
    // The button is otherwise set by OnPortTypeChange for the CW side, which does not run while
    // one port is shared.
    WinKey2SetupButton->setEnabled(false);
  }
  FillPortTypes();
  FPTTTypeBound = true;
  // While one port is shared the CW type box is rewritten by CopyOnePortToCW. Left unbound, that
  // rewriting does not start a load of the CW side.
  FCWTypeBound = !onePort;
}

// Rebuilds the port and control lists for the side's type, then selects the stored port and
// control again. The lists have to be filled first, as the stored values are looked up in them.
void TGeneralRadioSetupForm::OnPortTypeChange(bool IsPTT)
{
  const TSide side = Side(IsPTT);
  const QString type = side.Type->currentText();
  // Keeps PTT_PortNumberComboBoxChange from running on every step of the refill; CopyOnePortToCW
  // calls it once the port is selected.
  const QSignalBlocker portBlocker(side.Port);
  side.Port->clear();
  side.Control->clear();
  // "COM" and the parallel kinds have a port and a control, "RadioPort" has a control but no port
  // of its own, and types such as "None" or "WinKey2" have neither.
  const bool hasPort = type == COMType || IsLPTType(type);
  const bool hasControl = hasPort || type == RadioPortType;
  side.Port->setEnabled(hasPort);
  side.Control->setEnabled(hasControl);
  if (type == COMType) {
    side.Port->addItems(SerialPortNames());
  } else if (IsLPTType(type)) {
    side.Port->addItems(ParallelPortNames());
  }
  if (type == COMType || type == RadioPortType) {
    side.Control->addItems({QStringLiteral("RTS"), QStringLiteral("DTR")});
  } else if (type == LPTType) {
    side.Control->addItems(LptControlNames());
  } else if (type == VrelType) {
    // This interface has one fixed pin per side, so the list holds a single item.
    side.Control->addItem(IsPTT ? QStringLiteral("Pin 16") : QStringLiteral("Pin 17"));
  }
  if (!IsPTT) {
    WinKey2SetupButton->setEnabled(type == WinKeyType);
  }
  const QString section = PortSection(IsPTT);
  if (hasPort) {
    SelectKeepingText(side.Port, RadioSetupFile->ReadString(section, QStringLiteral("Port"), QString()));
  }
  if (IsLPTType(type)) {
    // Parallel controls are stored by position. A number outside the list, for example one saved
    // for a type with more lines, selects the first.
    const int line = RadioSetupFile->ReadInteger(section, side.Key, 0);
    side.Control->setCurrentIndex(line >= 0 && line < side.Control->count() ? line : 0);
  } else if (hasControl) {
    // Serial controls are stored as text; text not in the list selects "RTS", the first item.
    side.Control->setCurrentIndex(
        qMax(side.Control->findText(RadioSetupFile->ReadString(section, side.Key, QStringLiteral("RTS"))), 0));
  }
  // After the PTT side is complete, because the CW boxes copy its type, port and control list.
  if (IsPTT && OnePortCWPTTCheckBox->isChecked()) {
    CopyOnePortToCW();
  }
  ShowHideErrorsBox();
}

// With one port the CW boxes show the PTT side's type and port.
void TGeneralRadioSetupForm::CopyOnePortToCW()
{
  const QString type = PTT_PortTypeComboBox->currentText();
  CW_PortTypeComboBox->clear();
  CW_PortTypeComboBox->addItem(type);
  PTT_PortNumberComboBoxChange();
  CW_ControlComboBox->clear();
  CW_ControlComboBox->setEnabled(PTT_ControlComboBox->isEnabled());
  // A type without a control leaves the CW list empty, and there is nothing to select.
  if (!CW_ControlComboBox->isEnabled()) {
    return;
  }
  if (type == VrelType) {
    CW_ControlComboBox->addItem(QStringLiteral("Pin 17"));
    return;
  }
  for (int i = 0; i < PTT_ControlComboBox->count(); ++i) {
    CW_ControlComboBox->addItem(PTT_ControlComboBox->itemText(i));
  }
  // The CW side gets the same list of controls but its own choice, from the key "CW" of the shared
  // section. One serial port can so carry PTT on RTS and CW on DTR.
  const QString section = PortSection(false);
  if (type == LPTType) {
    const int line = RadioSetupFile->ReadInteger(section, QStringLiteral("CW"), 0);
    CW_ControlComboBox->setCurrentIndex(line >= 0 && line < CW_ControlComboBox->count() ? line : 0);
  } else {
    CW_ControlComboBox->setCurrentIndex(qMax(
        CW_ControlComboBox->findText(RadioSetupFile->ReadString(section, QStringLiteral("CW"), QStringLiteral("RTS"))),
        0));
  }
}

void TGeneralRadioSetupForm::PTT_PortNumberComboBoxChange()
{
  // With separate ports the CW port is the operator's own choice and must not be overwritten.
  if (!OnePortCWPTTCheckBox->isChecked()) {
    return;
  }
  CW_PortNumberComboBox->clear();
  // No selected PTT port leaves the CW box empty; otherwise it holds that one port and nothing
  // else.
  if (PTT_PortNumberComboBox->currentIndex() >= 0) {
    CW_PortNumberComboBox->addItem(PTT_PortNumberComboBox->currentText());
  }
}

void TGeneralRadioSetupForm::ShowHideErrorsBox()
{
  const auto serial = [](const QComboBox* Box) {
    return Box->currentText() == COMType || Box->currentText() == RadioPortType;
  };
  // The box applies to serial lines, so one side on "COM" or "RadioPort" is enough to show it. It
  // is hidden, for example, with PTT on "LPT" and CW on "None".
  HideErrorsFromCOMPortsCheckBox->setVisible(serial(PTT_PortTypeComboBox) || serial(CW_PortTypeComboBox));
}

// ---- Buttons

void TGeneralRadioSetupForm::CatSetupButtonClick()
{
  if (const TBackEndSetupDialog show = BackEndSetupDialog(CATIndex())) {
    // The results are gathered with |= so that a cancelled dialog does not wipe out an earlier OK
    // on the same file object.
    FBackEndDialogSaved |=
        show({this, *RadioSetupFile, NumberRadio, CATIndex(), OmniRigV2CheckBox->isChecked(), FHeldServers});
  }
  // Loads the port boxes again from the file object the dialog has worked on; port choices not yet
  // written return to the stored ones.
  FillPortTypes();
}

void TGeneralRadioSetupForm::WinKey2SetupButtonClick()
{
  ShowWinKey2Setup(this, NumberRadio);
}

void TGeneralRadioSetupForm::TuneSetupButtonClick()
{
  TTuneSetupForm form(this, *RadioSetupFile);
  // The tune form works on the same file object as the back-end dialogs, so its OK counts towards
  // the same flag.
  FBackEndDialogSaved |= form.exec() == QDialog::Accepted;
}

QString TGeneralRadioSetupForm::PortClash() const
{
  TPortCheck check;
  check.OnePort = OnePortCWPTTCheckBox->isChecked();
  check.CATType = CATIndex();
  check.PTT = {PTT_PortTypeComboBox->currentText(), PTT_PortNumberComboBox->currentText()};
  check.CW = {CW_PortTypeComboBox->currentText(), CW_PortNumberComboBox->currentText()};
  // The port choices above come from the boxes as they stand, but the radio's own COM port has no
  // box here and is read from the back end's file.
  check.RadioCOMPort = RadioSetupFile->ReadString(QStringLiteral("RIGSetup"), QStringLiteral("COMPort"), QString());
  return RadioSetupPortClash(check);
}

// The ports are checked before anything is written, so a refused set-up
// leaves every file as it was.
void TGeneralRadioSetupForm::OKButtonClick()
{
  const QString clash = PortClash();
  if (!clash.isEmpty()) {
    MSG(clash, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  WriteSettings();
  // WriteSettings changes the file objects and these calls save them. Both are needed, because
  // files opened by this form do not save themselves on exit.
  CurViewSetupFile->SaveIfChanged();
  RadioSetupFile->SaveIfChanged();
  accept();
}

void TGeneralRadioSetupForm::WriteSettings()
{
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteBool(QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral(" Setup"),
                    QStringLiteral("LinkToViews"), LinkToViewsCheckBox->isChecked());
  }
  TQZIniFile& radio = *CurViewSetupFile;
  const QString section = RadioCATSection(NumberRadio);
  const int type = CATIndex();
  radio.WriteInteger(section, QStringLiteral("CATType"), type);
  // Written just for back ends that have the setting; for the others the file's key is left alone.
  // The list position is stored as its value, so "Freq B", index 2, is written as 8.
  if (RadioBackEndHas(type, rcUsedFreqSetting)) {
    RadioSetupFile->WriteInteger(FreqSetup, QStringLiteral("UsedFreq"),
                                 UsedFreqValues[size_t(qMax(UsedFreqComboBox->currentIndex(), 0))]);
  }
  if (RadioBackEndHas(type, rcVersionChoice)) {
    RadioSetupFile->WriteBool(QStringLiteral("CATSetup"), QStringLiteral("Ver2"), OmniRigV2CheckBox->isChecked());
  }
  if (TimersZelqo()) {
    // The step goes to the running timers object, where the next load reads it from.
    TimersZelqo()->TrxControlTag = FreqStepEdit->value();
  }
  radio.WriteString(section, QStringLiteral("RovADName"), RovADNameEdit->text());
  radio.WriteString(section, QStringLiteral("OmniRigName"), OmniRigNameEdit->text());
  radio.WriteString(section, QStringLiteral("TCIName"), TCINameEdit->text());
  radio.WriteString(section, QStringLiteral("HamlibName"), HamlibNameEdit->text());
  radio.WriteString(section, QStringLiteral("FlrigName"), FlrigNameEdit->text());
  // Called after the five names are written, so that anything reading them from now on gets the
  // new ones.
  if (Trx() != nullptr) {
    Trx()->GetData(NumberRadio)->BackEndNamesChanged();
  }
  radio.WriteInteger(section, QStringLiteral("CWPriority"), CWPriorityEdit->currentIndex());
  radio.WriteBool(section, QStringLiteral("NotCheckRxTX"), NotCheckRXTXCheckBox->isChecked());
  radio.WriteBool(section, QStringLiteral("OnePortCWPTT"), OnePortCWPTTCheckBox->isChecked());
  radio.WriteBool(section, QStringLiteral("HideCOMPortErrors"), HideErrorsFromCOMPortsCheckBox->isChecked());
  // Stored as text, since the position of a serial port in the list shifts when ports come and go.
  radio.WriteString(MMVariSetup, QStringLiteral("MMVariPort"), MMVariPortBox->currentText());
  // This is -1 while a special entry is chosen, which MMVariPortBoxChange reads back as no line.
  radio.WriteInteger(MMVariSetup, QStringLiteral("MMVariPTTLine"), MMVariPTTLineBox->currentIndex());
  SavePortSettings(true);
  // With one shared port the call above has stored both controls, and the CW side has no section
  // of its own.
  if (!OnePortCWPTTCheckBox->isChecked()) {
    SavePortSettings(false);
  }
}

// Writes one side's type, port and control into its section. With one shared port, "CWPTTSetup"
// receives a single type and port with the two keys "PTT" and "CW".
void TGeneralRadioSetupForm::SavePortSettings(bool IsPTT)
{
  const TSide side = Side(IsPTT);
  const QString section = PortSection(IsPTT);
  const QString type = side.Type->currentText();
  RadioSetupFile->WriteString(section, QStringLiteral("PortType"), type);
  RadioSetupFile->WriteString(section, QStringLiteral("Port"), side.Port->currentText());
  const auto writeControl = [this, &section, &type](const QString& Key, const QComboBox* Control) {
    // Must match how OnPortTypeChange and CopyOnePortToCW read it: the third line of a parallel
    // port is stored as 2, a serial line as its text, such as "DTR". An empty parallel list is
    // stored as 0.
    if (IsLPTType(type)) {
      RadioSetupFile->WriteInteger(section, Key, qMax(Control->currentIndex(), 0));
    } else {
      RadioSetupFile->WriteString(section, Key, Control->currentText());
    }
  };
  writeControl(side.Key, side.Control);
  if (IsPTT && OnePortCWPTTCheckBox->isChecked()) {
    // The CW control is taken from its own box, which stays selectable while the CW type and port
    // boxes are locked.
    writeControl(QStringLiteral("CW"), CW_ControlComboBox);
  }
}
