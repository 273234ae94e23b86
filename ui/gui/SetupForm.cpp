/*
 * Builds and runs the modal settings dialog: a tab per entry of `Pages`, filled first from the key
 * table `SetupKeys()` and then by hand-made extras and the page classes. Table controls are looked
 * up by name through `Control()`, so the extras must come after the table. Values are loaded at
 * the first show, and the handlers that react at once are connected after that, so loading does
 * not trigger them. OK validates, writes the controls back to the settings and applies the ones
 * that work immediately. What a change requires afterwards is collected as flags in
 * `SetupChanges()` for the rest of the program.
 */
#include "ui/gui/SetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ShellHelpers.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/LanguageLoader.h"
#include "logstore/FieldTags.h"
#include "online/OfflineCallbooks.h"
#include "online/gui/SMTPForm.h"
#include "platform/SleepMode.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "spots/gui/BandMapForm.h"
#include "ui/DisplayFormats.h"
#include "ui/FileTypeRegistration.h"
#include "ui/HotKeys.h"
#include "ui/WebPage.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/SelectFolderForm.h"
#include "ui/gui/SetupADIFPage.h"
#include "ui/gui/SetupColorPage.h"
#include "ui/gui/SetupLinksPage.h"
#include "ui/gui/SetupOnlinePage.h"
#include "ui/gui/SetupStationPages.h"
#include "ui/gui/SetupTablesPage.h"
#include "ui/gui/ValueInputForm.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The dialog handed out by `SetupForm()`: set by the constructor, cleared by the destructor, null
// while no dialog exists.
TSetupForm* Instance = nullptr;

// The "Position line division (52..100)" editor: a value from 52 to 100 is
// written at once and handed to the open band maps; any other is ignored.
QSpinBox* NewPositionLineDivisionEditor(TQZIniFile& MainIni)
{
  // Section and key are local strings because the lambda below copies them; it keeps `MainIni` by
  // reference, so the settings object must outlive the editor.
  const QString section = QStringLiteral("BandMapSetup");
  const QString key = QStringLiteral("PositionLineDivision");
  auto* editor = new QSpinBox;
  editor->setObjectName(QStringLiteral("PositionLineDivisionSpinEdit"));
  // The range starts at 1, below the smallest accepted value, so that a number can be typed digit
  // by digit: typing 75 reports 7 first, which the handler ignores, and then 75, which it stores.
  editor->setRange(1, 100);
  editor->setValue(MainIni.ReadInteger(section, key, 60));
  // Connected after `setValue`, so showing the stored number does not write it back or touch the
  // band maps.
  QObject::connect(editor, &QSpinBox::valueChanged, editor, [&MainIni, section, key](int Value) {
    if (Value < 52 || Value > 100) {
      return;
    }
    MainIni.WriteInteger(section, key, Value);
    for (TBandMapBaseForm* map : OpenBandMaps()) {
      map->SetPositionLineDivision(Value);
    }
  });
  return editor;
}

// One tab of the dialog. `Name` becomes the object name of the page and is what `TSetupKey::Page`,
// the lookups in `CreatePages` and `SelectPage` refer to; `Caption` is just the text on the tab.
struct TPageInfo {
  const char* Name;
  const char* Caption;
};
// The order here is the order of the tabs. The last page used is remembered as a number under
// `ActivePageKey`, so inserting or moving an entry makes a stored number point to a different
// page.
const TPageInfo Pages[] = {
    {"GeneralTabSheet", "General"},
    {"DefaultTabSheet", "Default"},
    {"BandSetupTabSheet", "Band Setup"},
    {"ModeSetupTabSheet", "Mode Setup"},
    {"DigitalSetupTabSheet", "Digital setup"},
    {"ColorSetupTabSheet", "Color setup for country status"},
    {"eQSLTabSheet", "LoTW/eQSL/HRDLog"},
    {"QSLStatusTabSheet", "QSL status"},
    {"BackupTabSheet", "Backup"},
    {"LogCATTabSheet", "LogCAT"},
    {"CallbookTabSheet", "Callbooks"},
    {"TimeLifeSpotsTabSheet", "Time life spots"},
    {"LabelsSetupTabSheet", "Labels"},
    {"RDABaseTabSheet", "RDA base"},
    {"LanguageTabSheet", "Language/Skin"},
    {"HotKeysTabSheet", "Hot keys"},
    {"ADIFTabSheet", "ADIF setup"},
    {"IOTATabSheet", "IOTA"},
    {"LibTabSheet", "Libraries"},
    {"MapsTabSheet", "Maps"},
    {"EMailTabSheet", "E-mail"},
    {"BroadcastDataTabSheet", "Broadcast Data"},
    {"RotorsTabSheet", "Rotors"},
};

const QString SetupSection = QStringLiteral("Setup");
const QString ActivePageKey = QStringLiteral("ActivePageIndex");
// The style sheets that stand for skins, in the program folder.
const QString SkinFolder = QStringLiteral("Skins");
const QString SkinFilter = QStringLiteral("*.qss");

// The index into `FLoaded`: section "MainSetup" and key "Call" give "MainSetup/Call". `LoadKeys`
// and `SaveKeys` also spell such names out as literals, so the form must stay the same.
QString KeyId(const TSetupKey& Key)
{
  return QLatin1String(Key.Section) + u'/' + QLatin1String(Key.Key);
}

// Searches by object name through all descendants, so it still finds the form after
// `SetPageContent` has moved it out of the scroll box. It gives null when the page has no such
// layout.
QFormLayout* FormLayoutOf(QWidget* Page)
{
  return Page->findChild<QFormLayout*>(QStringLiteral("PageLayout"));
}

// A page: a scroll box holding a form layout the controls are added to.
QWidget* NewPage(const TPageInfo& Info)
{
  auto* page = new QWidget;
  page->setObjectName(QLatin1String(Info.Name));
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* form = new QFormLayout(body);
  form->setObjectName(QStringLiteral("PageLayout"));
  scroll->setWidget(body);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  return page;
}

// A page whose content scrolls by itself (a grid, the frames of the colour
// page): the page's scroll box gives way to it; the controls of the key
// table already on the page go on top of it.
void SetPageContent(QWidget* Page, QWidget* Content)
{
  // Must run before `Content` is added: some contents bring a scroll area of their own, and the
  // search could then find that one. For the same reason this function is meant to run once per
  // page.
  auto* scroll = Page->findChild<QScrollArea*>();
  // Taking the body out first passes its ownership to the caller; deleting the scroll box with the
  // body still inside would delete the controls that `FControls` points to.
  QWidget* keys = scroll->takeWidget();
  delete scroll;
  Page->layout()->addWidget(keys);
  keys->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // A body without rows would leave a blank strip above the content, so it is hidden. Rows added
  // to such a page later would stay invisible, which is why the extras are added before this call.
  keys->setVisible(FormLayoutOf(Page)->rowCount() > 0);
  Page->layout()->addWidget(Content);
}

// Makes the control that suits the key's type and names it after `Key.Control`; it sets no value
// and does not register the control. `SetControlValue` and `ControlValue` tell the kinds apart by
// their Qt class, so a new kind of control needs a branch in both.
QWidget* NewKeyControl(const TSetupKey& Key)
{
  QWidget* control = nullptr;
  switch (Key.Type) {
    case sktBool:
      control = new QCheckBox(QString::fromUtf8(Key.Caption));
      break;
    case sktInteger: {
      auto* spin = new QSpinBox;
      spin->setRange(Key.Min, Key.Max);
      control = spin;
      break;
    }
    case sktIndex: {
      auto* combo = new QComboBox;
      // The entries are one text split at the bar: "A|B|C" gives three entries with the indexes 0,
      // 1 and 2, and the index is what gets stored. Without a text the box stays empty for other
      // code to fill.
      if (Key.Items != nullptr) {
        combo->addItems(QString::fromUtf8(Key.Items).split(u'|'));
      }
      control = combo;
      break;
    }
    // Text-like keys are told apart by the control's name: a name ending in "ComboBox" gives an
    // editable box, anything else a line edit. Renaming a control in the key table can therefore
    // change its kind.
    default: {
      if (QLatin1String(Key.Control).endsWith(QLatin1String("ComboBox"))) {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        control = combo;
        break;
      }
      auto* edit = new QLineEdit;
      // `Max` is the longest text here, not a largest value, and 0 means no limit of its own.
      if (Key.Max > 0) {
        edit->setMaxLength(Key.Max);
      }
      // Comes after the `Max` limit so that a character key accepts one character whatever `Max`
      // says.
      if (Key.Type == sktChar) {
        edit->setMaxLength(1);
      }
      control = edit;
      break;
    }
  }
  control->setObjectName(QLatin1String(Key.Control));
  return control;
}

// Fills `List` with the matching file names, without their folder and sorted by name, and returns
// the first one. A folder that does not exist gives an empty list and an empty result.
QString FileNames(const QString& Folder, const QString& Filter, QStringList& List)
{
  List = QDir(Folder).entryList({Filter}, QDir::Files, QDir::Name);
  return List.isEmpty() ? QString() : List.first();
}

// The time-zone label: UTC minus local in hours, winter or summer time.
QString TimeZoneText()
{
  const QDateTime now = QDateTime::currentDateTime();
  const QTimeZone zone = QTimeZone::systemTimeZone();
  // Qt counts offsets east of UTC as positive, hence the minus sign. A zone one hour east has a
  // standard offset of 3600 seconds and shows -1 in winter; in summer one more hour is taken off
  // and it shows -2.
  const double bias = -zone.standardTimeOffset(now) / 3600.0;
  if (zone.isDaylightTime(now)) {
    return QString::number(bias - 1) + QStringLiteral(" hour. (Summer time)");
  }
  return QString::number(bias) + QStringLiteral(" hour. (Winter time)");
}

}  // namespace

// Gives the open dialog, or null when there is none, so callers must check.
TSetupForm* SetupForm()
{
  return Instance;
}

// Builds all controls before the window state and the language file are applied, because both work
// on the finished dialog. The settings themselves are read later, in `FormShow`, so until the
// first show the controls do not hold the stored values.
TSetupForm::TSetupForm(const TSetupContext& Context, QWidget* Parent) : QDialog(Parent), FContext(Context)
{
  Instance = this;
  setObjectName(QStringLiteral("SetupForm"));
  setWindowTitle(QStringLiteral("Setup Zelqo"));
  resize(900, 640);
  CreatePages();
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, {});
  const QString language = FContext.MainIni->ReadString(QStringLiteral("Language"), QStringLiteral("Language"), {});
  // Without a stored language the captions stay as written in the code.
  if (!language.isEmpty()) {
    LoadLanguageFile(this, FContext.ProgramFolder + QStringLiteral("Language/") + language, true);
  }
}

TSetupForm::~TSetupForm()
{
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, {});
  // The pointer is cleared only if it still means this dialog; a newer one may already have put
  // itself there.
  if (Instance == this) {
    Instance = nullptr;
  }
}

// Looks up a control of the key table by its object name and gives null for an unknown one. Many
// callers use the cast result without a check, so renaming a control in the table means renaming
// it in this file too. Controls made by hand, such as the locator edit, are kept in members and
// are not found here.
QWidget* TSetupForm::Control(const char* Name) const
{
  const auto it = FControls.find(QLatin1String(Name));
  return it == FControls.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- building

void TSetupForm::CreatePages()
{
  FPages = new QTabWidget;
  FPages->setObjectName(QStringLiteral("PageControl"));
  FPages->setUsesScrollButtons(true);
  // Used just while building, to find a page by name. A name that is not in `Pages` would yield a
  // null page, which the functions called below do not accept.
  std::map<QString, QWidget*> pages;
  for (const TPageInfo& info : Pages) {
    QWidget* page = NewPage(info);
    pages[page->objectName()] = page;
    FPages->addTab(page, QString::fromUtf8(info.Caption));
  }
  // The table controls come first: the extras after this loop fetch them with `Control()` to fill
  // them, wrap them or place rows relative to them.
  for (const TSetupKey& key : SetupKeys()) {
    AddKeyControl(pages[QLatin1String(key.Page)], key);
  }
  AddGeneralExtras(pages[QStringLiteral("GeneralTabSheet")]);
  AddDefaultExtras(pages[QStringLiteral("DefaultTabSheet")]);
  AddLanguageExtras(pages[QStringLiteral("LanguageTabSheet")]);
  AddHotKeyExtras();
  AddBackupExtras(pages[QStringLiteral("BackupTabSheet")]);
  AddCallbookExtras(pages[QStringLiteral("CallbookTabSheet")]);
  AddLabelsExtras(pages[QStringLiteral("LabelsSetupTabSheet")]);

  auto* devices = qobject_cast<QComboBox*>(Control("AlarmDeviceComboBox"));
  for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
    devices->addItem(device.description());
  }
  // Keeps the box from being empty on a machine that reports no audio output.
  if (devices->count() == 0) {
    devices->addItem(QStringLiteral("Default output"));
  }
  FColorPage = new TSetupColorPage(*FContext.MainIni);
  SetPageContent(pages[QStringLiteral("ColorSetupTabSheet")], FColorPage);
  FADIFPage = new TSetupADIFPage(FContext.DataFolder);
  SetPageContent(pages[QStringLiteral("ADIFTabSheet")], FADIFPage);
  FServicesPage = TSetupAccountsPage::NewServicesPage(*FContext.MainIni, FContext.ViewIni);
  // The accounts are more than the dialog's height: they scroll.
  auto* services = new QScrollArea;
  services->setWidgetResizable(true);
  services->setFrameShape(QFrame::NoFrame);
  services->setWidget(FServicesPage);
  SetPageContent(pages[QStringLiteral("eQSLTabSheet")], services);
  FEMailPage = TSetupAccountsPage::NewEMailPage(*FContext.MainIni);
  SetPageContent(pages[QStringLiteral("EMailTabSheet")], FEMailPage);
  FLinksPage = new TSetupLinksPage(*FContext.MainIni, FContext.ViewIni);
  SetPageContent(pages[QStringLiteral("LogCATTabSheet")], FLinksPage);
  FTablePages = new TSetupTablePages(FContext.Databases, *FContext.MainIni, FContext.DataFolder, this);
  SetPageContent(pages[QStringLiteral("BandSetupTabSheet")], FTablePages->BandPage);
  SetPageContent(pages[QStringLiteral("ModeSetupTabSheet")], FTablePages->ModePage);
  SetPageContent(pages[QStringLiteral("IOTATabSheet")], FTablePages->IOTAPage);
  SetPageContent(pages[QStringLiteral("RDABaseTabSheet")], FTablePages->RDAPage);
  FDigitalPage = new TSetupDigitalPage(FContext.ViewIni, FContext.DataFolder);
  SetPageContent(pages[QStringLiteral("DigitalSetupTabSheet")], FDigitalPage);
  FMapsPage = new TSetupMapsPage(*FContext.MainIni);
  SetPageContent(pages[QStringLiteral("MapsTabSheet")], FMapsPage);
  FRotorsPage = new TSetupRotorsPage(*FContext.MainIni);
  SetPageContent(pages[QStringLiteral("RotorsTabSheet")], FRotorsPage);
  // MMVARI is a control of another platform: it cannot be registered here.
  auto* regMMVari = new QPushButton(QStringLiteral("Reg MMVari "));
  regMMVari->setObjectName(QStringLiteral("RegMMVariButton"));
  connect(regMMVari, &QPushButton::clicked, this, [] {
    MSG(QStringLiteral("MMVARI is not available on this system."), QStringLiteral("Error!"), mbOK | mbIconError);
  });
  FormLayoutOf(pages[QStringLiteral("LibTabSheet")])->addRow(regMMVari);
  FormLayoutOf(pages[QStringLiteral("TimeLifeSpotsTabSheet")])
      ->addRow(QStringLiteral("Position line division (52..100)"), NewPositionLineDivisionEditor(*FContext.MainIni));
  TSetupLinksPage::AddEthernetInterface(qobject_cast<QComboBox*>(Control("Receive_ListenInterfaceComboBox")));

  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("CancelButton"));
  // OK goes to its own handler instead of straight to `accept`, so a failed check can keep the
  // dialog open. Cancel needs no check.
  connect(ok, &QPushButton::clicked, this, &TSetupForm::OKButtonClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addLayout(buttons);
}

// Creates the control for a key, registers it under its name and adds it to the page. A second
// control with the same name would replace the first in `FControls`, so the names must be unique
// over all pages.
QWidget* TSetupForm::AddKeyControl(QWidget* Page, const TSetupKey& Key)
{
  QWidget* control = NewKeyControl(Key);
  FControls[control->objectName()] = control;
  // A check box shows the caption itself and takes the whole row; the other kinds get the caption
  // as a label on the left.
  if (Key.Type == sktBool) {
    FormLayoutOf(Page)->addRow(control);
  } else {
    FormLayoutOf(Page)->addRow(QString::fromUtf8(Key.Caption), control);
  }
  return control;
}

void TSetupForm::AddGeneralExtras(QWidget* Page)
{
  QFormLayout* form = FormLayoutOf(Page);
  FLocatorEdit = new QLineEdit;
  FLocatorEdit->setObjectName(QStringLiteral("LocatorEdit"));
  FLocatorEdit->setMaxLength(6);
  // The first limit of 6 characters is provisional: `LoadKeys` replaces it with `LocatorLength()`
  // once the length setting is known.
  TLatinKeyFilter::Install(FLocatorEdit, lkmLocator);
  FWrongLabel = new QLabel(QStringLiteral("Wrong!"));
  FWrongLabel->setObjectName(QStringLiteral("WrongLabel"));
  FWrongLocatorLabel = new QLabel(QStringLiteral("Wrong locator!"));
  FWrongLocatorLabel->setObjectName(QStringLiteral("WrongLocatorLabel"));
  auto* check = new QPushButton(QStringLiteral("Check"));
  check->setObjectName(QStringLiteral("CheckLocatorButton"));
  check->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(check, &QPushButton::clicked, this, &TSetupForm::CheckLocator);
  connect(check, &QPushButton::customContextMenuRequested, this, &TSetupForm::EditLocatorCheckTemplate);
  auto* row = new QHBoxLayout;
  row->addWidget(FLocatorEdit);
  row->addWidget(check);
  row->addWidget(FWrongLabel);
  row->addWidget(FWrongLocatorLabel);
  // Puts the locator above the last two rows the key table made: with 12 rows it becomes row 10.
  // This depends on the table's order for this page and on the time-zone row being added
  // afterwards.
  form->insertRow(form->rowCount() - 2, QStringLiteral("Locator"), row);
  // The two warnings are also the state that `OKButtonClick` tests. It asks `isHidden`, which
  // reflects this explicit hide or show, and not whether the label can be seen, since another tab
  // may be in front when OK is pressed.
  FWrongLabel->hide();
  FWrongLocatorLabel->hide();
  if (auto* call = qobject_cast<QLineEdit*>(Control("CallEdit"))) {
    TLatinKeyFilter::Install(call, lkmCall);
  }
  auto* zone = new QLabel(TimeZoneText());
  zone->setObjectName(QStringLiteral("TimeZoneLabel"));
  form->addRow(zone);
}

void TSetupForm::AddDefaultExtras(QWidget* Page)
{
  QFormLayout* form = FormLayoutOf(Page);
  auto* time = qobject_cast<QComboBox*>(Control("TimeServerComboBox"));
  time->addItems({QStringLiteral("pool.ntp.org"), QStringLiteral("europe.pool.ntp.org"),
                  QStringLiteral("north-america.pool.ntp.org"), QStringLiteral("time.nist.gov"),
                  QStringLiteral("ptbtime1.ptb.de")});
  auto* fileType = new QPushButton(QStringLiteral("Register file type .qzd2"));
  fileType->setObjectName(QStringLiteral("RegFileTypeButton"));
  connect(fileType, &QPushButton::clicked, this, [] {
    if (!RegisterFileType(QStringLiteral("qzd2"), QCoreApplication::applicationFilePath(),
                          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))) {
      MSG(QStringLiteral("Can not register file type!"), QStringLiteral("Error!"), mbOK | mbIconError);
    }
  });
  form->addRow(fileType);
  auto* desktop = new QPushButton(QStringLiteral("Create icon on desktop"));
  desktop->setObjectName(QStringLiteral("DesktopIconButton"));
  connect(desktop, &QPushButton::clicked, this, [] { CreateDesktopShortcut(); });
  auto* menu = new QPushButton(QStringLiteral("Create icon in START menu"));
  menu->setObjectName(QStringLiteral("StartMenuIconButton"));
  connect(menu, &QPushButton::clicked, this, [] { CreateProgramsMenuShortcut(); });
  auto* row = new QHBoxLayout;
  row->addWidget(desktop);
  row->addWidget(menu);
  form->addRow(row);
  auto* releases = qobject_cast<QCheckBox*>(Control("CheckNewVersionCheckBox"));
  auto* prereleases = qobject_cast<QCheckBox*>(Control("CheckNewPrereleaseCheckBox"));
  // The two boxes keep one rule from both sides: prereleases imply releases. Clearing releases
  // clears prereleases, and ticking prereleases ticks releases. It cannot go round in circles
  // because `toggled` is sent only when the state really changes.
  connect(releases, &QCheckBox::toggled, this, [prereleases](bool On) {
    if (!On) {
      prereleases->setChecked(false);
    }
  });
  connect(prereleases, &QCheckBox::toggled, this, [releases](bool On) {
    if (On) {
      releases->setChecked(true);
    }
  });
}

void TSetupForm::AddLanguageExtras(QWidget* Page)
{
  QFormLayout* form = FormLayoutOf(Page);
  FUseSkins = new QRadioButton(QStringLiteral("Use Skins"));
  FUseSkins->setObjectName(QStringLiteral("UseSkinsRadioButton"));
  FUseStyles = new QRadioButton(QStringLiteral("Use Styles"));
  FUseStyles->setObjectName(QStringLiteral("UseStylesRadioButton"));
  FNoSkins = new QRadioButton(QStringLiteral("Not use Skins/Skyles"));
  FNoSkins->setObjectName(QStringLiteral("NoSkinsRadioButton"));
  FSkinBox = new QComboBox;
  FSkinBox->setObjectName(QStringLiteral("SkinComboBox"));
  // The radio buttons end up with the same parent widget, and Qt makes such buttons exclude each
  // other without a button group.
  for (QWidget* widget : {static_cast<QWidget*>(FNoSkins), static_cast<QWidget*>(FUseSkins)}) {
    form->addRow(widget);
  }
  form->addRow(QStringLiteral("Skin"), FSkinBox);
  form->addRow(FUseStyles);
  // The style box of the key table goes below its radio button.
  QWidget* style = Control("StyleComboBox");
  // `removeRow` deletes the box together with its label, so the pointer in `FControls` is dead
  // from here until the new box is registered below. Nothing may look up "StyleComboBox" in
  // between.
  form->removeRow(style);
  auto* styleBox =
      qobject_cast<QComboBox*>(NewKeyControl(*FindSetupKey(QStringLiteral("Style"), QStringLiteral("StyleName"))));
  // The new box offers just the styles Qt can create here, so free text is switched off.
  // Registering it under the old name lets loading and saving treat it like any other table
  // control.
  styleBox->setEditable(false);
  styleBox->addItems(QStyleFactory::keys());
  FControls[styleBox->objectName()] = styleBox;
  form->addRow(QStringLiteral("Style"), styleBox);
  auto* language = qobject_cast<QComboBox*>(Control("LanguageComboBox"));
  QStringList files;
  FileNames(FContext.ProgramFolder + QStringLiteral("Language"), QStringLiteral("*.lng"), files);
  language->addItems(files);
}

void TSetupForm::AddHotKeyExtras()
{
  QStringList commands;
  const THotKeysList& list = HotKeysList();
  for (int i = 0; i < list.Count(); ++i) {
    commands << list.Item(i).FInfo;
  }
  for (const char* name :
       {"MULTIPLYComboBox", "ADDComboBox", "SUBTRACTComboBox", "SNAPSHOTComboBox", "SCROLLComboBox", "PAUSEComboBox"}) {
    auto* combo = qobject_cast<QComboBox*>(Control(name));
    // The empty first entry lets a key have no command.
    combo->addItem(QString());
    combo->addItems(commands);
  }
}

// A "..." button beside an edit of the key table; Choose gets the edit's
// text and gives the new one.
void TSetupForm::AddChooserButton(QWidget* Page, const char* EditName,
                                  const std::function<QString(const QString& Current)>& Choose)
{
  QFormLayout* form = FormLayoutOf(Page);
  auto* edit = qobject_cast<QLineEdit*>(Control(EditName));
  auto* browse = new QPushButton(QStringLiteral("..."));
  browse->setObjectName(QLatin1String(EditName) + QStringLiteral("Button"));
  // The result is written to the edit without a check, so `Choose` must return the text it was
  // given when the operator cancels.
  connect(browse, &QPushButton::clicked, this, [edit, Choose] { edit->setText(Choose(edit->text())); });
  int row = 0;
  QFormLayout::ItemRole role;
  // The row has to be asked for while the edit still sits in the form layout; once it has moved
  // into the inner row, the form no longer knows it.
  form->getWidgetPosition(edit, &row, &role);
  form->setWidget(row, QFormLayout::FieldRole, nullptr);
  // The edit and the button share one host widget that takes the edit's old cell, so the label on
  // the left stays in place. The edit object remains the same, and its entry in `FControls` stays
  // valid.
  auto* host = new QWidget;
  auto* line = new QHBoxLayout(host);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(edit);
  line->addWidget(browse);
  form->setWidget(row, QFormLayout::FieldRole, host);
}

// The folder choice starts at the edit's folder, and Cancel keeps it.
void TSetupForm::AddFolderButton(QWidget* Page, const char* EditName, const QString& Caption)
{
  AddChooserButton(Page, EditName,
                   [this, Caption](const QString& Current) { return SelectFolder(Caption, Current, Current); });
}

// The print forms: "..." saves under a form name (.lxq) in the folder of the
// current one; a double click or Shift+D in the edit picks a .prt form from
// the data folder's Label folder. The printing program is any file.
void TSetupForm::AddLabelsExtras(QWidget* Page)
{
  const std::pair<const char*, QString> forms[] = {{"LogFormEdit", QStringLiteral("Log print form")},
                                                   {"QSLFormEdit", QStringLiteral("QSL print form")}};
  for (const auto& [name, caption] : forms) {
    // The caption is copied into the lambda because the array it comes from is gone when the
    // button is clicked. A cancelled dialog gives back the current name.
    AddChooserButton(Page, name, [this, caption = caption](const QString& Current) {
      QFileDialog dialog(this, caption, QFileInfo(Current).absolutePath(), QStringLiteral("Print form (*.lxq)"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setDefaultSuffix(QStringLiteral("lxq"));
      return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0, Current) : Current;
    });
    // Lets `eventFilter` see the double click and Shift+D before the edit handles them.
    Control(name)->installEventFilter(this);
  }
  AddChooserButton(Page, "QSLPrintQZPathEdit", [this](const QString& Current) {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Path to QSLPrintQZ"), Current);
    return file.isEmpty() ? Current : file;
  });
}

// Handles the two print form edits and passes everything else on to `QDialog`. The casts to a key
// event are reached only after the type test, so their order in the condition matters.
bool TSetupForm::eventFilter(QObject* Watched, QEvent* Event)
{
  auto* edit = qobject_cast<QLineEdit*>(Watched);
  const bool isForm = edit != nullptr && (edit == Control("LogFormEdit") || edit == Control("QSLFormEdit"));
  const bool doubleClick = Event->type() == QEvent::MouseButtonDblClick;
  // The modifiers must be exactly Shift; with Ctrl or Alt held as well the key goes to the edit as
  // usual.
  const bool shiftD = Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_D &&
                      static_cast<QKeyEvent*>(Event)->modifiers() == Qt::ShiftModifier;
  if (isForm && (doubleClick || shiftD)) {
    const QString caption = edit == Control("LogFormEdit") ? QStringLiteral("Select log print form file")
                                                           : QStringLiteral("Select QSL print form file");
    const QString file = QFileDialog::getOpenFileName(this, caption, FContext.DataFolder + QStringLiteral("Label"),
                                                      QStringLiteral("print form (*.prt)"));
    if (!file.isEmpty()) {
      edit->setText(file);
    }
    // The event is consumed even when the file dialog was cancelled, so Shift+D does not type a
    // "D" into the name and a double click does not select a word.
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TSetupForm::AddBackupExtras(QWidget* Page)
{
  QFormLayout* form = FormLayoutOf(Page);
  for (const char* name : {"DirDatabaseBackupEdit", "DirDatabaseArchiveEdit", "DirADIFArchiveEdit"}) {
    AddFolderButton(Page, name, QStringLiteral("Select folder"));
  }
  auto* archive = new QPushButton(QStringLiteral("Make archive now"));
  archive->setObjectName(QStringLiteral("MakeArchiveNowButton"));
  // Both archive buttons are usable only if the caller supplied `MakeArchive`, because
  // `ArchiveNow` calls it without checking.
  archive->setEnabled(bool(FContext.MakeArchive));
  connect(archive, &QPushButton::clicked, this, [this] { ArchiveNow(false); });
  form->addRow(archive);
  auto* send = new QPushButton(QStringLiteral("Make archive and send it to author Zelqo"));
  send->setObjectName(QStringLiteral("MakeArchiveAndSendButton"));
  send->setEnabled(bool(FContext.MakeArchive));
  connect(send, &QPushButton::clicked, this, [this] { ArchiveNow(true); });
  form->addRow(send);
}

// Reads the address afresh at each use, so an address just edited counts for the next check
// without reopening the dialog.
QString TSetupForm::LocatorCheckTemplate() const
{
  return FContext.MainIni->ReadString(QStringLiteral("MainSetup"), QStringLiteral("LocatorCheck"),
                                      DefaultLocatorCheckTemplate());
}

// Opens the grid-square map page for the locator typed.
void TSetupForm::CheckLocator()
{
  const QString address = LocatorCheckAddress(LocatorCheckTemplate(), FLocatorEdit->text());
  // An empty address means the template could not be used; the message shows the template so that
  // the operator can see what to correct.
  if (address.isEmpty()) {
    MSG(QStringLiteral("Wrong URL to check locator: ") + LocatorCheckTemplate(), QStringLiteral("Error!"),
        mbOK | mbIconError);
    return;
  }
  OpenWebPageOrTell(address);
}

// A right click edits the page's address; OK stores it at once.
void TSetupForm::EditLocatorCheckTemplate()
{
  QString address;
  if (InputString(QStringLiteral("URL to check locator"), QStringLiteral("Enter URL"), LocatorCheckTemplate(), nullptr,
                  address) == idOK) {
    // Written straight to the settings, so Cancel of the whole dialog does not take it back.
    FContext.MainIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("LocatorCheck"), address.trimmed());
  }
}

void TSetupForm::AddCallbookExtras(QWidget* Page)
{
  QFormLayout* form = FormLayoutOf(Page);
  for (const char* name : {"QRZPathEdit", "RACPathEdit"}) {
    AddFolderButton(Page, name, QStringLiteral("Select callbook folder"));
  }
  auto* testRAC = new QPushButton(QStringLiteral("Test RAC callbook"));
  testRAC->setObjectName(QStringLiteral("TestRACCallbookButton"));
  // Tests the folder as it stands in the edit, which may not be saved yet.
  connect(testRAC, &QPushButton::clicked, this,
          [this] { CheckRACCallbookDatabase(qobject_cast<QLineEdit*>(Control("RACPathEdit"))->text().toUtf8()); });
  form->addRow(testRAC);

  FInetQueue = new QListWidget;
  FInetQueue->setObjectName(QStringLiteral("InetQueueListBox"));
  FInetQueue->setMaximumHeight(FInetQueue->fontMetrics().height() * 6);
  auto* host = new QWidget;
  auto* line = new QHBoxLayout(host);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(FInetQueue);
  auto* buttons = new QVBoxLayout;
  // The two buttons differ only in name, caption and step: -1 moves the selected entry towards the
  // top, 1 towards the bottom.
  for (auto [name, caption, step] :
       {std::tuple{"InetQueueUpButton", "Up", -1}, std::tuple{"InetQueueDownButton", "Down", 1}}) {
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, [this, step = step] { MoveInetQueueEntry(step); });
    buttons->addWidget(button);
  }
  buttons->addStretch();
  line->addLayout(buttons);
  form->addRow(QStringLiteral("Queue"), host);
}

// Takes the queue out of the list box, lets the free function of the same name move the entry, and
// shows the result. Nothing is stored here; the new order reaches the settings with OK.
void TSetupForm::MoveInetQueueEntry(int Step)
{
  QStringList queue = InetQueue();
  // A list box can have a current row that is not selected, so both are checked; -1 stands for no
  // entry to move.
  const int row =
      FInetQueue->currentItem() != nullptr && FInetQueue->currentItem()->isSelected() ? FInetQueue->currentRow() : -1;
  const int to = ::MoveInetQueueEntry(queue, row, Step);
  ShowInetQueue(queue);
  // Refilling the list drops the selection. Selecting the entry at its new place lets the operator
  // press the same button again to move it further.
  if (to >= 0) {
    FInetQueue->setCurrentRow(to);
  }
}

void TSetupForm::ShowInetQueue(const QStringList& Queue)
{
  FInetQueue->clear();
  FInetQueue->addItems(Queue);
}

// The list box is the only place that holds the queue while the dialog is open; its rows, from top
// to bottom, are what OK writes.
QStringList TSetupForm::InetQueue() const
{
  QStringList queue;
  for (int row = 0; row < FInetQueue->count(); ++row) {
    queue << FInetQueue->item(row)->text();
  }
  return queue;
}

// Adds the data folder and this dialog as the parent to the free function of the same name.
QString TSetupForm::SelectFolder(const QString& Caption, const QString& StartFolder, const QString& Default)
{
  return ::SelectFolder(Caption, StartFolder, FContext.DataFolder, Default, this);
}

// Shows the page with this object name, a `Name` from `Pages`; an unknown name changes nothing. If
// `RestoreSaveActivePage` is set, the first show switches to the remembered page, so a choice made
// before that is lost.
void TSetupForm::SelectPage(const QString& PageName)
{
  if (auto* page = FPages->findChild<QWidget*>(PageName)) {
    FPages->setCurrentWidget(page);
  }
}

// ---------------------------------------------------------------- loading

void TSetupForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // Loading must happen once: a second run would overwrite what the operator has typed, add the
  // skin files to their box again and connect the handlers twice.
  if (!FLoadedOnce) {
    FLoadedOnce = true;
    FormShow();
  }
}

// Fills the dialog from the settings. The change flags are reset first and the handlers connected
// last; otherwise merely showing the stored style would already mark a change that needs a
// restart.
void TSetupForm::FormShow()
{
  SetupChanges() = 0;
  if (RestoreSaveActivePage) {
    FPages->setCurrentIndex(FContext.MainIni->ReadInteger(SetupSection, ActivePageKey, 0));
  }
  LoadKeys();
  LoadSkinsAndStyles();
  FADIFPage->LoadFromFile(ADIFMappingFileName(FContext.DataFolder));
  FServicesPage->Load();
  FEMailPage->Load();
  FLinksPage->Load();
  FTablePages->FillPickLists();
  FDigitalPage->Load();
  FMapsPage->Load();
  FRotorsPage->Load();
  ShowInetQueue(ReadInetQueue(*FContext.MainIni));
  ConnectImmediateHandlers();
}

// Reads the key table into the controls and keeps the values in `FLoaded`, which `SaveKeys`
// compares with to find out what changed.
void TSetupForm::LoadKeys()
{
  for (const TSetupKey& key : SetupKeys()) {
    const QVariant value = ReadSetupKey(*FContext.MainIni, key, FContext.DataFolder);
    FLoaded[KeyId(key)] = value;
    SetControlValue(key, value);
  }
  // Prereleases are checked only while releases are.
  if (!FLoaded[QStringLiteral("MainSetup/CheckNewVersion")].toBool()) {
    qobject_cast<QCheckBox*>(Control("CheckNewPrereleaseCheckBox"))->setChecked(false);
  }
  // Replaces the value loaded from the table with the one `CurrentPriorityClass()` reports.
  qobject_cast<QComboBox*>(Control("PriorityClassComboBox"))->setCurrentIndex(CurrentPriorityClass());
  auto* country = qobject_cast<QComboBox*>(Control("CountryComboBox"));
  const QString call = FLoaded[QStringLiteral("MainSetup/Call")].toString();
  // The country is worked out from the call only if none is stored, so a country the operator
  // chose is kept. Typing in the call edit later does replace it, see `CallChanged`.
  if (country->currentText().isEmpty() && !call.isEmpty()) {
    TCountryData data;
    GetCountryDataForCall(call.toUpper(), TodayDayNumber(), data);
    country->setCurrentText(data.MainPref);
  }
  // The length must be set before the locator is computed: a line edit cuts longer text, so a
  // 10-character locator would otherwise be shortened to 6.
  FLocatorEdit->setMaxLength(LocatorLength());
  // The handlers are not connected yet, so the locator has to be derived from the loaded
  // coordinates by a direct call.
  CoordinatesChanged();
}

// The counterpart of `ControlValue`: shows a value in whatever control the key has. A spin box
// forces a number into its range, so an out-of-range setting is shown, and later read back, as the
// nearest limit.
void TSetupForm::SetControlValue(const TSetupKey& Key, const QVariant& Value)
{
  QWidget* control = Control(Key.Control);
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    check->setChecked(Value.toBool());
  } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    spin->setValue(Value.toInt());
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (Key.Type == sktIndex) {
      combo->setCurrentIndex(Value.toInt());
    } else if (combo->isEditable()) {
      combo->setCurrentText(Value.toString());
    } else {
      // A text that is not in a fixed list gives -1 from `findText`, which is raised to 0: the
      // first entry is shown instead of a blank box.
      combo->setCurrentIndex(std::max(0, combo->findText(Value.toString())));
    }
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Going through a number tidies the text: "3.50" is shown as 3.5, and a text that is no number
    // as 0.
    edit->setText(Key.Type == sktFloat ? QString::number(Value.toString().toDouble()) : Value.toString());
  }
}

// Reads the control back as a truth value, a number, an index or a text, depending on its kind.
// What is none of the boxes is taken to be a line edit, so a new kind of control needs its own
// branch before the last line.
QVariant TSetupForm::ControlValue(const TSetupKey& Key) const
{
  QWidget* control = Control(Key.Control);
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    return check->isChecked();
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    return spin->value();
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    return Key.Type == sktIndex ? QVariant(combo->currentIndex()) : QVariant(combo->currentText());
  }
  return qobject_cast<QLineEdit*>(control)->text();
}

void TSetupForm::LoadSkinsAndStyles()
{
  // If both switches are stored as on, skins win over styles; with neither, the "not use" button
  // is set.
  const bool skins = FContext.MainIni->ReadBool(QStringLiteral("Skin"), QStringLiteral("UseSkins"), false);
  const bool styles = FContext.MainIni->ReadBool(QStringLiteral("Style"), QStringLiteral("UseStyles"), false);
  (skins ? FUseSkins : styles ? FUseStyles : FNoSkins)->setChecked(true);
  QStringList files;
  FileNames(FContext.ProgramFolder + SkinFolder, SkinFilter, files);
  FSkinBox->addItems(files);
  const QString skin = FContext.MainIni->ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QString());
  // A stored skin whose file is gone falls back to the first one found.
  FSkinBox->setCurrentIndex(std::max(0, FSkinBox->findText(skin)));
  // Called directly because the radio buttons are not connected yet.
  UpdateSkinBoxes();
}

// Connects what reacts while the dialog is open. It must run once and after loading, since several
// of these handlers write settings or set change flags.
void TSetupForm::ConnectImmediateHandlers()
{
  FColorPage->ConnectImmediateHandlers();
  for (QRadioButton* radio : {FUseSkins, FUseStyles, FNoSkins}) {
    connect(radio, &QRadioButton::toggled, this, &TSetupForm::UpdateSkinBoxes);
  }
  connect(FSkinBox, &QComboBox::currentTextChanged, this, &TSetupForm::SkinPicked);
  connect(qobject_cast<QComboBox*>(Control("StyleComboBox")), &QComboBox::currentTextChanged, this,
          &TSetupForm::StylePicked);
  connect(qobject_cast<QLineEdit*>(Control("CallEdit")), &QLineEdit::textChanged, this, &TSetupForm::CallChanged);
  for (const char* name : {"LatitudeGrEdit", "LatitudeMinEdit", "LatitudeSecEdit", "LongitudeGrEdit",
                           "LongitudeMinEdit", "LongitudeSecEdit"}) {
    // The coordinates use `textChanged`, which also fires when the program sets the text, while
    // the locator uses `textEdited`, which fires just for typing. Filling in the locator therefore
    // does not start `LocatorChanged`; the other direction is stopped by `FLocatorIdle`.
    connect(qobject_cast<QLineEdit*>(Control(name)), &QLineEdit::textChanged, this, &TSetupForm::CoordinatesChanged);
  }
  connect(FLocatorEdit, &QLineEdit::textEdited, this, &TSetupForm::LocatorChanged);
  connect(qobject_cast<QComboBox*>(Control("LocatorLenComboBox")), &QComboBox::currentIndexChanged, this, [this] {
    // The coordinates stay as they are and the locator is computed again from them in the new
    // length. The limit has to change first, or a longer locator would be cut to the old one.
    FLocatorEdit->setMaxLength(LocatorLength());
    CoordinatesChanged();
  });
}

// ---------------------------------------------------------------- General page

int TSetupForm::LocatorLength() const
{
  // The entries 0, 1 and 2 give 6, 8 and 10 characters. The clamp makes an empty selection, index
  // -1, count as 6 as well.
  return 6 + 2 * std::clamp(qobject_cast<QComboBox*>(Control("LocatorLenComboBox"))->currentIndex(), 0, 2);
}

void TSetupForm::CoordinatesChanged()
{
  // While `LocatorChanged` fills the six edits, each `setText` lands here. Without this guard the
  // locator would be recomputed from half-updated coordinates and overwrite what the operator is
  // typing.
  if (!FLocatorIdle) {
    return;
  }
  FLocatorIdle = false;
  auto text = [this](const char* Name) { return qobject_cast<QLineEdit*>(Control(Name))->text(); };
  double lat = 0;
  double lon = 0;
  // Latitude is tested first, and the longitude is not looked at if it fails. With a wrong
  // position the locator keeps its last text and just the warning appears.
  const bool ok =
      DegMinSecTextToDegrees(text("LatitudeGrEdit"), text("LatitudeMinEdit"), text("LatitudeSecEdit"), lat, false) &&
      DegMinSecTextToDegrees(text("LongitudeGrEdit"), text("LongitudeMinEdit"), text("LongitudeSecEdit"), lon, true);
  FWrongLabel->setVisible(!ok);
  if (ok) {
    // The locator is about to be replaced by one computed from a good position, so an earlier
    // complaint about it no longer applies.
    FWrongLocatorLabel->hide();
    QString locator;
    LatLonToLocator(LocatorLength(), locator, lat, lon);
    FLocatorEdit->setText(locator);
  }
  FLocatorIdle = true;
}

// The opposite direction of `CoordinatesChanged`: turns the typed locator into the six coordinate
// edits. A locator that cannot be read, as a half-typed one may be, shows the warning and leaves
// the coordinates alone.
void TSetupForm::LocatorChanged()
{
  if (!FLocatorIdle) {
    return;
  }
  FLocatorIdle = false;
  double lat = 0;
  double lon = 0;
  // Upper case is used for the conversion only; the edit keeps the text as typed.
  const bool ok = LocatorToLatLon(FLocatorEdit->text().toUpper(), lat, lon, true);
  FWrongLocatorLabel->setVisible(!ok);
  if (ok) {
    FWrongLabel->hide();
    const std::pair<double, std::array<const char*, 3>> parts[] = {
        {lat, {"LatitudeGrEdit", "LatitudeMinEdit", "LatitudeSecEdit"}},
        {lon, {"LongitudeGrEdit", "LongitudeMinEdit", "LongitudeSecEdit"}}};
    for (const auto& [degrees, names] : parts) {
      TDegMinSec value;
      DegreesToDegMinSec(degrees, value);
      QString deg, min, sec;
      // The second letter of the control name tells the axes apart: "LongitudeGrEdit" has an "o"
      // there, "LatitudeGrEdit" an "a". Renaming these controls would break the choice.
      if (DegMinSecToText(value, names[0][1] == 'o', deg, min, sec)) {
        qobject_cast<QLineEdit*>(Control(names[0]))->setText(deg);
        qobject_cast<QLineEdit*>(Control(names[1]))->setText(min);
        qobject_cast<QLineEdit*>(Control(names[2]))->setText(sec);
      }
    }
  }
  FLocatorIdle = true;
}

// Looks the country up again at each change of the call and replaces the country box, including a
// country picked by hand.
void TSetupForm::CallChanged()
{
  TCountryData data;
  GetCountryDataForCall(qobject_cast<QLineEdit*>(Control("CallEdit"))->text().toUpper(), TodayDayNumber(), data);
  qobject_cast<QComboBox*>(Control("CountryComboBox"))->setCurrentText(data.MainPref);
}

// ---------------------------------------------------------------- skins and styles

int TSetupForm::ChosenSkinMode() const
{
  return FUseSkins->isChecked() ? 1 : FUseStyles->isChecked() ? 2 : 0;
}

// Makes just the box of the chosen mode usable. A change of mode calls this twice, for the button
// going off and the one going on, which does no harm.
void TSetupForm::UpdateSkinBoxes()
{
  FSkinBox->setEnabled(FUseSkins->isChecked());
  Control("StyleComboBox")->setEnabled(FUseStyles->isChecked());
}

// With skins running, a picked skin (a style sheet) is stored and shown at once.
void TSetupForm::SkinPicked()
{
  // In the other modes the picked name waits for OK, where `SaveSkinsAndStyles` writes it.
  if (FContext.StartedSkinMode != 1) {
    return;
  }
  const QString name = FSkinBox->currentText();
  if (name == FContext.MainIni->ReadString(QStringLiteral("Skin"), QStringLiteral("SkinName"), QString())) {
    return;
  }
  FContext.MainIni->WriteString(QStringLiteral("Skin"), QStringLiteral("SkinName"), name);
  QFile sheet(FContext.ProgramFolder + SkinFolder + u'/' + name);
  // If the file cannot be opened, the name is stored but the look of the program stays as it was.
  if (!name.isEmpty() && sheet.open(QIODevice::ReadOnly)) {
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  }
}

void TSetupForm::StylePicked()
{
  // Just marks what is needed: reloading the view if the program is already running with styles,
  // otherwise a restart. The flags add up, so marks set earlier remain.
  SetupChanges() |= FContext.StartedSkinMode == 2 ? scReloadView : scRestart;
}

// Writes the mode as two switches of which at most one is on. Started with skins (1) and now set
// to styles (2), it stores skins off and styles on, and asks for a restart. The style's name is a
// key of the table and is saved by `SaveKeys`.
void TSetupForm::SaveSkinsAndStyles()
{
  const int mode = ChosenSkinMode();
  FContext.MainIni->WriteBool(QStringLiteral("Skin"), QStringLiteral("UseSkins"), mode == 1);
  FContext.MainIni->WriteBool(QStringLiteral("Style"), QStringLiteral("UseStyles"), mode == 2);
  FContext.MainIni->WriteString(QStringLiteral("Skin"), QStringLiteral("SkinName"), FSkinBox->currentText());
  if (mode != FContext.StartedSkinMode) {
    SetupChanges() |= scRestart;
  }
}

// ---------------------------------------------------------------- saving

void TSetupForm::OKButtonClick()
{
  // A wrong locator or position would be saved as a place the operator
  // never typed: the dialog stays open and nothing is saved.
  if (!FWrongLocatorLabel->isHidden() || !FWrongLabel->isHidden()) {
    MSG(QStringLiteral("Wrong locator!\r\nThe station position \"") + FLocatorEdit->text() +
            QStringLiteral("\" is not valid. Correct the locator or the coordinates; nothing was saved."),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // Must come before `SaveKeys`, because it may clear the two backup check boxes and the cleared
  // state is what has to be stored.
  CheckBackupFolder();
  if (!SaveKeys()) {
    return;
  }
  SaveSkinsAndStyles();
  FServicesPage->Save();
  FEMailPage->Save();
  FLinksPage->Save();
  FDigitalPage->Save();
  FMapsPage->Save();
  WriteInetQueue(*FContext.MainIni, InetQueue());
  // Has to follow `SaveKeys`, which reads the UTC difference with the decimal separator in force;
  // changing the separator earlier would change how that text is understood.
  ApplySeparators();
  // The priority class and the sleep mode are read back from the settings, so they too depend on
  // `SaveKeys` having written them.
  ApplyPriorityClass(FContext.MainIni->ReadInteger(QStringLiteral("MainSetup"), QStringLiteral("SetPriorityClass"), 3));
  SetSleepModePrevented(
      FContext.MainIni->ReadBool(QStringLiteral("MainSetup"), QStringLiteral("TurnOffSleepMode"), false));
  const QString mapping = ADIFMappingFileName(FContext.DataFolder);
  // The field names in memory are read again only after the mapping file was written, so a failed
  // write leaves the old mapping in use.
  if (FADIFPage->SaveToFile(mapping)) {
    LoadFieldTagADIFNames(FContext.DataFolder);
  }
  FTablePages->PostPendingEdits();
  accept();
}

// A copy into the log's own folder would overwrite the log with itself.
void TSetupForm::CheckBackupFolder()
{
  auto* onExit = qobject_cast<QCheckBox*>(Control("ExitBackupCheckBox"));
  auto* every = qobject_cast<QCheckBox*>(Control("UseBackupIntervalCheckBox"));
  const QString folder = qobject_cast<QLineEdit*>(Control("DirDatabaseBackupEdit"))->text();
  if ((onExit->isChecked() || every->isChecked()) && IsBackupFolderOfLog(folder, FContext.LogFileName)) {
    onExit->setChecked(false);
    every->setChecked(false);
    MSG(QStringLiteral("I can't copy the database to itself"), QStringLiteral("Error Backup!"), mbOK | mbIconError);
  }
}

// False only when the decimal separator is refused: nothing is written then.
bool TSetupForm::SaveKeys()
{
  for (const char* name : {"LatitudeGrEdit", "LatitudeMinEdit", "LatitudeSecEdit", "LongitudeGrEdit",
                           "LongitudeMinEdit", "LongitudeSecEdit"}) {
    auto* edit = qobject_cast<QLineEdit*>(Control(name));
    // An empty part of the position counts as 0, and the edit is filled before the table loop
    // reads it.
    if (edit->text().trimmed().isEmpty()) {
      edit->setText(QStringLiteral("0"));
    }
  }
  for (const TSetupKey& key : SetupKeys()) {
    QVariant value = ControlValue(key);
    const QString id = KeyId(key);
    // Keys with a flag are written only if they differ from the loaded value, and then their flag
    // is raised. Keys without a flag are written each time.
    if (key.FlagWhenChanged != 0) {
      if (value == FLoaded[id]) {
        continue;
      }
      SetupChanges() |= key.FlagWhenChanged;
    }
    if (key.Type == sktFloat) {
      double hours = 0;
      if (!ParseUTCDifference(value.toString(), DisplayFormats().DecimalSeparator, hours)) {
        MSG(QStringLiteral("Wrong different from UTC value!"), QStringLiteral("Error!"), mbOK | mbIconError);
      }
      value = hours;
    }
    if (id == QLatin1String("MainSetup/DecimalSeparator") && value.toString().size() != 1) {
      MSG(QStringLiteral("Wrong decimal separator!"), QStringLiteral("Error!"), mbOK | mbIconError);
      continue;
    }
    WriteSetupKey(*FContext.MainIni, key, value);
  }
  return true;
}

// Puts the separators from the edits into the display formats at once. A decimal separator that is
// not exactly one character is ignored, as there must be one; for thousands, anything but one
// character means no separator, held as a null `QChar`.
void TSetupForm::ApplySeparators()
{
  TDisplayFormats& formats = DisplayFormats();
  const QString decimal = qobject_cast<QLineEdit*>(Control("DecimalSeparatorEdit"))->text();
  if (decimal.size() == 1) {
    formats.DecimalSeparator = decimal.at(0);
  }
  const QString thousand = qobject_cast<QLineEdit*>(Control("ThousandSeparatorEdit"))->text();
  formats.ThousandSeparator = thousand.size() == 1 ? thousand.at(0) : QChar();
}

// Makes the backup archive now and, when asked, mails it to the maker's
// support address; the dialog then ends as Cancel.
void TSetupForm::ArchiveNow(bool SendToAuthor)
{
  // `MakeArchive` is given no folder, so the one in the edit is stored beforehand. It stays stored
  // although the dialog ends as Cancel and drops the other unsaved entries.
  FContext.MainIni->WriteString(QStringLiteral("BackupSetup"), QStringLiteral("DirDatabaseArchive"),
                                qobject_cast<QLineEdit*>(Control("DirDatabaseArchiveEdit"))->text());
  hide();
  const QString archive = FContext.MakeArchive();
  // An empty name means there is no archive to send, so the mail form is not opened.
  if (SendToAuthor && !archive.isEmpty()) {
    // The mail form belongs to this dialog's parent, because the dialog itself is already hidden.
    TSMTPForm mail(*FContext.MainIni, parentWidget());
    mail.ToEdit->setText(FContext.MainIni->ReadString(QStringLiteral("MainSetup"), QStringLiteral("SupportEMail"),
                                                      QStringLiteral("support@zelqo.org")));
    mail.SubjectEdit->setText(QStringLiteral("INI-files from ") +
                              qobject_cast<QLineEdit*>(Control("CallEdit"))->text());
    mail.AddFile(archive);
    mail.exec();
  }
  reject();
}

// Both `accept` and `reject` end here, so the current page is remembered after Cancel as well as
// after OK.
void TSetupForm::done(int Result)
{
  if (RestoreSaveActivePage) {
    FContext.MainIni->WriteInteger(SetupSection, ActivePageKey, FPages->currentIndex());
  }
  QDialog::done(Result);
}
