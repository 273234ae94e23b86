#include "ui/gui/QSOManuallyEntryForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/GlobalVariable.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/QSOEntryLogic.h"
#include "ui/DisplayFormats.h"
#include "ui/QSOEntryHooks.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/StateCountyListForm.h"
#include "ui/gui/PrevQSOForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QPointer<TQSOManuallyEntryForm> OpenEditor;

const QString EditorSection = QStringLiteral("QSOManuallyEntryForm");

// A field of a panel: its label, log field, kind of editor and whether its
// text is upper case.
enum TEditorKind { ekLine, ekCombo, ekDate, ekTime, ekCheck, ekMemo };
struct TFieldRow {
  const char* Label;
  const char* Field;
  TEditorKind Kind;
  bool Upper;
  int KeyFilterMode;  // -1: none
};

const TFieldRow GeneralFields[] = {
    {"Call", "Call", ekLine, true, 0},
    {"Date", "DateQSO", ekDate, false, -1},
    {"Time", "TimeQSO", ekTime, false, -1},
    {"Date Off", "DateQSO_Off", ekDate, false, -1},
    {"Time Off", "TimeQSO_Off", ekTime, false, -1},
    {"Freq TX", "Freq", ekLine, false, -1},
    {"Band TX", "BandADIF", ekCombo, true, -1},
    {"Mode", "Mode", ekCombo, true, -1},
    {"SubMode", "SubMode", ekCombo, true, -1},
    {"Freq RX", "Freq_Rx", ekLine, false, -1},
    {"Band RX", "BandADIF_Rx", ekCombo, true, -1},
    {"RST Sent", "RSTS", ekLine, false, -1},
    {"RST Rcv", "RSTR", ekLine, false, -1},
    {"Name", "Name", ekLine, false, -1},
    {"QTH", "QTH", ekLine, false, -1},
    {"Via", "Via", ekLine, true, 0},
    {"State", "State", ekLine, true, 2},
    {"County", "County", ekLine, false, -1},
    {"IOTA", "IOTA", ekCombo, true, 1},
    {"Locator", "WWLoc", ekLine, true, 3},
    {"WFF", "WFF", ekLine, true, -1},
};

const TFieldRow QSLFields[] = {
    {"Sent: Paper", "QSLS", ekCheck, false, -1},
    {"Legend:", "QSLS_Legend", ekCombo, false, -1},
    {"Date:", "QSLS_Date", ekDate, false, -1},
    {"Received: Paper", "QSLR", ekCheck, false, -1},
    {"Legend:", "QSLR_Legend", ekCombo, false, -1},
    {"Date:", "QSLR_Date", ekDate, false, -1},
    {"LoTWS", "LoTWS", ekCheck, false, -1},
    {"LoTWR", "LoTWR", ekCheck, false, -1},
    {"eQSLS", "eQSLS", ekCheck, false, -1},
    {"eQSLR", "eQSLR", ekCheck, false, -1},
    {"ClublogS", "ClublogS", ekCheck, false, -1},
    {"ClublogR", "ClublogR", ekCheck, false, -1},
    {"HamlogS", "HamlogS", ekCheck, false, -1},
    {"HamlogR", "HamlogR", ekCheck, false, -1},
    {"QSL requested", "QSLRequest", ekCheck, false, -1},
    {"QSO verified", "QSOVerified", ekCheck, false, -1},
    {"Verified by:", "QSOVerifiedBy", ekLine, false, -1},
    {"Info:", "Info", ekMemo, false, -1},
    {"Adress:", "Address", ekMemo, false, -1},
};

const TFieldRow OtherFields[] = {
    {"Trcvr:", "RIG", ekLine, false, -1},
    {"Power:", "PWR", ekLine, false, -1},
    {"Ant:", "Ant", ekLine, false, -1},
    {"Prop. mod.:", "PropagationMode", ekLine, true, -1},
    {"SAT Nm.:", "SATName", ekLine, false, -1},
    {"SAT Mod.:", "SATMode", ekLine, false, -1},
    {"Contest name:", "ContestName", ekLine, false, -1},
    {"Sent №:", "ContestNrSend", ekLine, true, -1},
    {"Rcvd №:", "ContestNrReceive", ekLine, true, -1},
    {"Operator:", "Operator", ekLine, true, 0},
    {"Station:", "StationCallsign", ekLine, true, 0},
    {"E-mail:", "EMail", ekLine, false, -1},
};

// A list whose items are made when it drops down.
class TDropDownComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;

  // The items of Items, the edit text kept.
  void SetItems(const QStringList& Items)
  {
    const QString text = currentText();
    clear();
    addItems(Items);
    setEditText(text);
  }

  void showPopup() override
  {
    if (OnDropDown) {
      OnDropDown();
    }
    QComboBox::showPopup();
  }
};

// The date edit format of the display formats ("DD-MM-YY") as the date
// edits take it ("dd-MM-yy").
QString DateEditDisplayFormat()
{
  return EditDateFormat(DisplayFormats()).replace(QLatin1String("DD"), QLatin1String("dd"))
      .replace(QLatin1String("YY"), QLatin1String("yy"));
}

QWidget* MakeEditor(const TFieldRow& Row, QWidget* Parent)
{
  switch (Row.Kind) {
    case ekCombo: {
      auto* box = new TDropDownComboBox(Parent);
      box->setEditable(true);
      return box;
    }
    case ekDate:
      return new QDateEdit(Parent);
    case ekTime: {
      auto* edit = new QTimeEdit(Parent);
      edit->setDisplayFormat(QStringLiteral("HH:mm"));
      return edit;
    }
    case ekCheck:
      return new QCheckBox(QString::fromUtf8(Row.Label), Parent);
    case ekMemo:
      return new QPlainTextEdit(Parent);
    default:
      return new QLineEdit(Parent);
  }
}

QByteArray MappedProperty(QWidget* Editor)
{
  if (qobject_cast<QComboBox*>(Editor)) {
    return "currentText";
  }
  if (qobject_cast<QCheckBox*>(Editor)) {
    return "checked";
  }
  if (qobject_cast<QTimeEdit*>(Editor)) {
    return "time";
  }
  if (qobject_cast<QDateEdit*>(Editor)) {
    return "date";
  }
  if (qobject_cast<QPlainTextEdit*>(Editor)) {
    return "plainText";
  }
  return "text";
}

// The panel's rows in a grid of two label/editor pairs a line.
QWidget* BuildPanel(const QString& Title, const TFieldRow* Rows, size_t Count, QWidget* Parent,
                    const std::function<void(QWidget*, const TFieldRow&)>& Add)
{
  auto* panel = new QGroupBox(Title, Parent);
  auto* layout = new QGridLayout(panel);
  for (size_t i = 0; i < Count; ++i) {
    QWidget* editor = MakeEditor(Rows[i], panel);
    const int line = int(i / 2);
    const int column = int(i % 2) * 2;
    if (Rows[i].Kind != ekCheck) {
      layout->addWidget(new QLabel(QString::fromUtf8(Rows[i].Label), panel), line, column);
    }
    layout->addWidget(editor, line, column + 1);
    Add(editor, Rows[i]);
  }
  return panel;
}

}  // namespace

TQSOManuallyEntryForm* QSOManuallyEntryForm()
{
  return OpenEditor.data();
}

std::function<void(TQSOManuallyEntryForm& Form)>& ManualEditorInternetLookUp()
{
  static std::function<void(TQSOManuallyEntryForm& Form)> lookUp;
  return lookUp;
}

TQSOManuallyEntryForm::TQSOManuallyEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings,
                                             QWidget* Parent)
    : TCaptionPanelForm(Parent),
      Editor(Module, Save),
      Model(Module, Editor),
      FModule(Module),
      FViewSettings(ViewSettings)
{
  setObjectName(EditorSection);
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("QSO manually entry/edit"));
  OpenEditor = this;
  FMapper = new QDataWidgetMapper(this);
  FMapper->setModel(&Model);
  FMapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(BuildGeneralPanel());
  QSLPanel = BuildQSLPanel();
  layout->addWidget(QSLPanel);
  OtherPanel = BuildOtherPanel();
  layout->addWidget(OtherPanel);
  layout->addWidget(BuildButtons());
  setCentralWidget(central);
  SetDateTimeFormat();
  BuildMenu();
  SearchInLocalBaseTimer.setInterval(100);
  connect(&SearchInLocalBaseTimer, &QTimer::timeout, this, [this] { SearchInLocalBaseTimerTimer(); });
  Editor.NewQSOSource = [] {
    const TEntryRadioState radio = ActiveEntryRadio();
    TNewQSOSource source;
    source.TxFreqHz = double(radio.TxFreqHz);
    source.RxFreqHz = double(radio.RxFreqHz);
    source.Mode = radio.Mode;
    source.SubMode = radio.SubMode;
    source.DefaultReport = GetDefaultReport(radio.Mode);
    return source;
  };
  Editor.OnRecordChanged = [this] { RecordChanged(); };
  FMapper->toFirst();
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
  ApplyOptions();
  RecordChanged();
}

TQSOManuallyEntryForm::~TQSOManuallyEntryForm()
{
  SearchInLocalBaseTimer.stop();
  QSOManuallyEntryDataThread.reset();
  StoreMenuStates();
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

QWidget* TQSOManuallyEntryForm::FieldEditor(const QString& FieldName) const
{
  const auto found = FEditors.find(FieldName);
  return found == FEditors.end() ? nullptr : found->second;
}

bool TQSOManuallyEntryForm::BeginsWithCapital(const QString& FieldName) const
{
  const TQZIniFile* main = FModule.MainSettings();
  return FieldName == QLatin1String("Name") ||
         (FieldName == QLatin1String("QTH") &&
          (main == nullptr || main->ReadBool(QStringLiteral("Language"), QStringLiteral("QTHUpperLetter"), true)));
}

void TQSOManuallyEntryForm::ReshapeTyping(QLineEdit* Line, const std::function<QString(const QString&)>& Reshape)
{
  connect(Line, &QLineEdit::textEdited, Line, [Line, Reshape](const QString& Text) {
    const QString reshaped = Reshape(Text);
    if (reshaped != Text) {
      const int cursor = Line->cursorPosition();
      Line->setText(reshaped);
      Line->setCursorPosition(cursor);
    }
  });
}

void TQSOManuallyEntryForm::MapField(QWidget* FieldEdit, const QString& FieldName, bool Upper)
{
  FieldEdit->setObjectName(FieldName + QStringLiteral("DBEdit"));
  FEditors[FieldName] = FieldEdit;
  FieldEdit->installEventFilter(this);
  const int column = Model.ColumnOf(FieldName);
  if (column < 0) {
    FieldEdit->setEnabled(false);
    return;
  }
  FMapper->addMapping(FieldEdit, column, MappedProperty(FieldEdit));
  if (auto* line = qobject_cast<QLineEdit*>(FieldEdit)) {
    if (Upper) {
      ReshapeTyping(line, [](const QString& Text) { return Text.toUpper(); });
    } else if (BeginsWithCapital(FieldName)) {
      ReshapeTyping(line, CapitalizeNameText);
    }
  }
  // Texts, boxes, lists and dates are written at once, not only when they
  // lose the focus; numbers only then, so a half-typed one is never read.
  if (auto* text = qobject_cast<QLineEdit*>(FieldEdit); text && GetFieldTagDataType(FieldName) == ftString) {
    connect(text, &QLineEdit::textEdited, this, [this] { FRefreshing || FMapper->submit(); });
  } else if (auto* box = qobject_cast<QCheckBox*>(FieldEdit)) {
    connect(box, &QCheckBox::toggled, this, [this] { FRefreshing || FMapper->submit(); });
  } else if (auto* combo = qobject_cast<QComboBox*>(FieldEdit)) {
    connect(combo, &QComboBox::activated, this, [this] { FRefreshing || FMapper->submit(); });
  } else if (auto* date = qobject_cast<QDateTimeEdit*>(FieldEdit)) {
    connect(date, &QDateTimeEdit::editingFinished, this, [this] { FRefreshing || FMapper->submit(); });
  }
}

void TQSOManuallyEntryForm::DropDownOf(const char* FieldName, std::function<QStringList()> Items)
{
  if (auto* box = dynamic_cast<TDropDownComboBox*>(FieldEditor(QLatin1String(FieldName)))) {
    box->OnDropDown = [box, Items = std::move(Items)] { box->SetItems(Items()); };
  }
}

void TQSOManuallyEntryForm::SetDateTimeFormat()
{
  const QString format = DateEditDisplayFormat();
  for (const char* field : {"DateQSO", "DateQSO_Off", "QSLR_Date", "QSLS_Date"}) {
    if (auto* edit = qobject_cast<QDateEdit*>(FieldEditor(QLatin1String(field)))) {
      edit->setDisplayFormat(format);
    }
  }
}

QWidget* TQSOManuallyEntryForm::BuildGeneralPanel()
{
  QWidget* panel = BuildPanel(QString(), GeneralFields, std::size(GeneralFields), this,
                              [this](QWidget* FieldEdit, const TFieldRow& Row) {
                                MapField(FieldEdit, QLatin1String(Row.Field), Row.Upper);
                                if (Row.KeyFilterMode >= 0) {
                                  TLatinKeyFilter::Install(FieldEdit, Row.KeyFilterMode);
                                }
                              });
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  FillModeList(modes, true);
  for (const auto& [field, items] : {std::pair{"BandADIF", bands}, {"BandADIF_Rx", bands}, {"Mode", modes}}) {
    if (auto* combo = qobject_cast<QComboBox*>(FieldEditor(QLatin1String(field)))) {
      combo->addItems(items);
    }
  }
  DropDownOf("SubMode", [this] {
    QStringList subModes;
    if (TDataBaseModule* databases = DataBaseModule()) {
      databases->GetSubModesFromMode(Editor.FieldText(QStringLiteral("Mode")), subModes, true);
    }
    return subModes;
  });
  DropDownOf("IOTA", [this] {
    Editor.Edit();
    QStringList references;
    GetIOTAListForCall(Editor.FieldText(QStringLiteral("Call")), references);
    return references;
  });
  auto* call = qobject_cast<QLineEdit*>(FieldEditor(QStringLiteral("Call")));
  connect(call, &QLineEdit::textEdited, this, [this] { CallChanged(); });
  FindInInternetButton = new QPushButton(QStringLiteral("?"), panel);
  FindInInternetButton->setObjectName(QStringLiteral("FindInInternetButton"));
  FindInInternetButton->setEnabled(bool(ManualEditorInternetLookUp()));
  connect(FindInInternetButton, &QPushButton::clicked, this, [this] {
    if (ManualEditorInternetLookUp()) {
      ManualEditorInternetLookUp()(*this);
    }
  });
  static_cast<QGridLayout*>(panel->layout())->addWidget(FindInInternetButton, 0, 4);
  return panel;
}

QWidget* TQSOManuallyEntryForm::BuildQSLPanel()
{
  QWidget* panel =
      BuildPanel(QStringLiteral("QSL information"), QSLFields, std::size(QSLFields), this,
                 [this](QWidget* FieldEdit, const TFieldRow& Row) { MapField(FieldEdit, QLatin1String(Row.Field)); });
  for (const char* legend : {"QSLS_Legend", "QSLR_Legend"}) {
    if (auto* combo = qobject_cast<QComboBox*>(FieldEditor(QLatin1String(legend)))) {
      combo->addItems({QStringLiteral("Buro"), QStringLiteral("Direct"), QStringLiteral("Global")});
    }
  }
  auto* layout = static_cast<QGridLayout*>(panel->layout());
  const int line = layout->rowCount();
  layout->addWidget(new QLabel(QStringLiteral("Print Queue:"), panel), line, 0);
  PrintQueueDBText = new QLabel(panel);
  PrintQueueDBText->setObjectName(QStringLiteral("PrintQueueDBText"));
  layout->addWidget(PrintQueueDBText, line, 1);
  SetPrintQueueComboBox = new QComboBox(panel);
  SetPrintQueueComboBox->setObjectName(QStringLiteral("SetPrintQueueComboBox"));
  SetPrintQueueComboBox->addItems({QStringLiteral("QSL to Print Queue"), QStringLiteral("QSL printed"),
                                   QStringLiteral("QSL not Need"), QStringLiteral("Clear Print status")});
  layout->addWidget(SetPrintQueueComboBox, line, 2, 1, 2);
  connect(SetPrintQueueComboBox, &QComboBox::activated, this,
          [this](int Index) { Editor.ChoosePrintQueue(TPrintQueueChoice(Index)); });
  return panel;
}

QWidget* TQSOManuallyEntryForm::BuildOtherPanel()
{
  QWidget* panel = BuildPanel(QString(), OtherFields, std::size(OtherFields), this,
                              [this](QWidget* FieldEdit, const TFieldRow& Row) {
                                MapField(FieldEdit, QLatin1String(Row.Field), Row.Upper);
                                if (Row.KeyFilterMode >= 0) {
                                  TLatinKeyFilter::Install(FieldEdit, Row.KeyFilterMode);
                                }
                              });
  auto* layout = static_cast<QGridLayout*>(panel->layout());
  int line = layout->rowCount();
  for (int i = 1; i <= 10; ++i) {
    const QString field = QStringLiteral("User%1").arg(i);
    auto* edit = new QLineEdit(panel);
    layout->addWidget(new QLabel(field + QLatin1Char(':'), panel), line + (i - 1) / 2, ((i - 1) % 2) * 2);
    layout->addWidget(edit, line + (i - 1) / 2, ((i - 1) % 2) * 2 + 1);
    MapField(edit, field);
  }
  line = layout->rowCount();
  for (int i = 11; i <= 20; ++i) {
    const QString field = QStringLiteral("User%1").arg(i);
    auto* box = new QCheckBox(field, panel);
    layout->addWidget(box, line + (i - 11) / 4, (i - 11) % 4);
    MapField(box, field);
  }
  return panel;
}

QWidget* TQSOManuallyEntryForm::BuildButtons()
{
  auto* panel = new QWidget(this);
  auto* layout = new QHBoxLayout(panel);
  const std::pair<const char*, void (TQSOManuallyEntryForm::*)()> buttons[] = {
      {"Insert (Alt+A)", &TQSOManuallyEntryForm::InsertClick},
      {"Save (Alt+Enter)", &TQSOManuallyEntryForm::SaveClick},
      {"Save/Close (Alt+E)", &TQSOManuallyEntryForm::SaveCloseClick},
      {"Cancel/Close (Atl+C)", &TQSOManuallyEntryForm::CancelCloseClick},
  };
  for (const auto& [caption, action] : buttons) {
    auto* button = new QPushButton(QLatin1String(caption), panel);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, action);
    layout->addWidget(button);
  }
  // The picture window comes with the QSO pictures of the log grid.
  auto* photo = new QPushButton(QStringLiteral("Photo"), panel);
  photo->setEnabled(false);
  layout->addWidget(photo);
  return panel;
}

QAction* TQSOManuallyEntryForm::AddCheckItem(QWidget* Owner, const char* Name, const char* Caption, bool Default)
{
  auto* action = new QAction(QLatin1String(Caption), Owner);
  action->setObjectName(QLatin1String(Name));
  action->setCheckable(true);
  action->setChecked(FViewSettings ? FViewSettings->ReadBool(
                                         EditorSection, QLatin1String(Name) + QStringLiteral(".Checked"), Default)
                                   : Default);
  connect(action, &QAction::toggled, this, [this] { ApplyOptions(); });
  Owner->addAction(action);
  return action;
}

void TQSOManuallyEntryForm::BuildMenu()
{
  const auto item = [this](const char* Name, const char* Caption, bool Default) {
    return AddCheckItem(this, Name, Caption, Default);
  };
  // The look-up button's menu: the callbooks its look-up asks.
  FindInInternetButton->setContextMenuPolicy(Qt::ActionsContextMenu);
  QRZRUMenu = AddCheckItem(FindInInternetButton, "QRZRUMenu", "QRZ.ru", true);
  QRZCOMMenu = AddCheckItem(FindInInternetButton, "QRZCOMMenu", "QRZ.com", true);
  HamQTHMenu = AddCheckItem(FindInInternetButton, "HamQTHMenu", "HamQTH", true);
  eQSLMenu = AddCheckItem(FindInInternetButton, "eQSLMenu", "eQSL", false);
  QSLPanelVisibleMenu = item("QSLPanelVisibleMenu", "QSL info panel visible", true);
  OtherPanelVisibleMenu = item("OtherPanelVisibleMenu", "Other fields panel visible", true);
  RealTimeInsertQSOMenu = item("RealTimeInsertQSOMenu", "Real time insert QSO", false);
  AutoSetTimeEndMenu = item("AutoSetTimeEndMenu", "Auto set TimeEnd", true);
  AutoSetFreqBandRXMenu = item("AutoSetFreqBandRXMenu", "Auto set Freq/Band RX", true);
  CheckPortableMenu = item("CheckPortableMenu", "Not insert QTH, State etc. for /P, /M, /MM stations", false);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TQSOManuallyEntryForm::StoreMenuStates()
{
  if (FViewSettings == nullptr) {
    return;
  }
  for (const QAction* action : actions() + FindInInternetButton->actions()) {
    FViewSettings->WriteBool(EditorSection, action->objectName() + QStringLiteral(".Checked"), action->isChecked());
  }
}

void TQSOManuallyEntryForm::ApplyOptions()
{
  Editor.Options.RealTimeInsertQSO = RealTimeInsertQSOMenu->isChecked();
  Editor.Options.AutoSetTimeEnd = AutoSetTimeEndMenu->isChecked();
  Editor.Options.AutoSetFreqBandRX = AutoSetFreqBandRXMenu->isChecked();
  QSLPanel->setVisible(QSLPanelVisibleMenu->isChecked());
  OtherPanel->setVisible(OtherPanelVisibleMenu->isChecked());
  for (const char* field : {"DateQSO_Off", "TimeQSO_Off"}) {
    FieldEditor(QLatin1String(field))->setEnabled(!Editor.Options.AutoSetTimeEnd);
  }
  for (const char* field : {"Freq_Rx", "BandADIF_Rx"}) {
    FieldEditor(QLatin1String(field))->setEnabled(!Editor.Options.AutoSetFreqBandRX);
  }
}

void TQSOManuallyEntryForm::RecordChanged()
{
  FRefreshing = true;
  Model.Refresh();
  SetPrintQueueChoice();
  FRefreshing = false;
}

void TQSOManuallyEntryForm::SetPrintQueueChoice()
{
  static const QColor colours[] = {Qt::darkGreen, Qt::blue, Qt::black};
  const TPrintQueueChoice choice = Editor.PrintQueueChoice();
  const QSignalBlocker blocker(SetPrintQueueComboBox);
  SetPrintQueueComboBox->setCurrentIndex(choice == pqcNone ? -1 : int(choice));
  PrintQueueDBText->setText(Editor.FieldText(QStringLiteral("PrintQueue")));
  QPalette palette = PrintQueueDBText->palette();
  palette.setColor(QPalette::WindowText, choice < pqcClear ? colours[choice] : QColor(Qt::black));
  PrintQueueDBText->setPalette(palette);
}

void TQSOManuallyEntryForm::LogTableAfterScroll()
{
  Editor.AfterScroll();
  RecordChanged();
}

bool TQSOManuallyEntryForm::IsPortableCall() const
{
  return CheckPortableMenu->isChecked() && IsPortableSuffixCall(Editor.FieldText(QStringLiteral("Call")));
}

void TQSOManuallyEntryForm::SaveClick()
{
  FMapper->submit();
  try {
    if (!Editor.Save()) {
      FieldEditor(QStringLiteral("Call"))->setFocus();
    }
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("The QSO was not saved: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TQSOManuallyEntryForm::InsertClick()
{
  FMapper->submit();
  try {
    if (!Editor.Insert()) {
      FieldEditor(QStringLiteral("Call"))->setFocus();
      return;
    }
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("The QSO was not saved: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  FieldEditor(QStringLiteral("Call"))->setFocus();
}

void TQSOManuallyEntryForm::SaveCloseClick()
{
  SaveClick();
  if (!Editor.Editing()) {
    close();
  }
}

void TQSOManuallyEntryForm::CancelCloseClick()
{
  close();
}

void TQSOManuallyEntryForm::closeEvent(QCloseEvent* Event)
{
  SearchInLocalBaseTimer.stop();
  Editor.Cancel();
  TCaptionPanelForm::closeEvent(Event);
}

void TQSOManuallyEntryForm::changeEvent(QEvent* Event)
{
  TCaptionPanelForm::changeEvent(Event);
  // The active call follows the window the operator works in.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    ActiveCall().SetForm(this, acwManualEditor);
    ActiveCall().SetAction(atActivate);
  }
}

void TQSOManuallyEntryForm::CallChanged()
{
  SearchInLocalBaseTimer.stop();
  FMapper->submit();
  ActiveCall().SetForm(this, acwManualEditor);
  ActiveCall().SetAction(atCall);
  if (Editor.State() == dssInsert) {
    SearchInLocalBaseTimer.start();
  }
}

void TQSOManuallyEntryForm::SearchInLocalBaseTimerTimer()
{
  // One look-up at a time: a running one is told to end, and the timer
  // tries again at its next tick.
  if (QSOManuallyEntryDataThread && !QSOManuallyEntryDataThread->Finished()) {
    QSOManuallyEntryDataThread->Terminate();
    return;
  }
  SearchInLocalBaseTimer.stop();
  const QString call = Editor.FieldText(QStringLiteral("Call"));
  if (call.size() <= 2) {
    return;
  }
  TEntryLookupRequest request;
  request.Call = call;
  request.Band = Editor.FieldText(QStringLiteral("BandADIF"));
  request.Mode = Editor.FieldText(QStringLiteral("Mode"));
  request.LogFile = FModule.LogConnection.FileName();
  request.LogTable = FModule.LogName();
  request.CallBookFile = FModule.DataFolder() + QStringLiteral("/DATA/CallBook.mdb");
  AddLocalSearchSources(request);
  QSOManuallyEntryDataThread = std::make_unique<TFindDataForCallThread>(
      this, std::move(request),
      [this](const TEntryLookupResult& Result) { Editor.ApplyLookupResult(Result, IsPortableCall()); });
  QSOManuallyEntryDataThread->Start();
}

void TQSOManuallyEntryForm::CopyCurrentQSOClick()
{
  try {
    CopyCurrentQSO(FModule);
  } catch (const TSqlError& E) {
    MSG(QStringLiteral("The QSO was not copied: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TQSOManuallyEntryForm::FieldDblClick(const QString& FieldName)
{
  const TQSOEntryHooks& hooks = QSOEntryHooks();
  if (FieldName == QLatin1String("State") || FieldName == QLatin1String("County")) {
    const TLogField* country = FModule.LogDataSet.FindField(QStringLiteral("Country"));
    QString code = Editor.FieldText(FieldName);
    SelectStateCountyCode(country ? country->Value().toString() : QString(), Editor.FieldText(QStringLiteral("State")),
                          code, FieldName == QLatin1String("State") ? sckState : sckCounty);
    if (code != Editor.FieldText(FieldName)) {
      Editor.SetFieldText(FieldName, code);
    }
  } else if (FieldName == QLatin1String("ContestName")) {
    QString contest;
    if (hooks.SelectContestID && hooks.SelectContestID(contest)) {
      Editor.SetFieldText(FieldName, contest);
    }
  } else if (FieldName == QLatin1String("EMail") && hooks.SendEMail) {
    hooks.SendEMail(Editor.FieldText(FieldName));
  }
}

bool TQSOManuallyEntryForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::MouseButtonDblClick && Watched->objectName().endsWith(QLatin1String("DBEdit"))) {
    FieldDblClick(Watched->objectName().chopped(6));
  }
  if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool alt = key->modifiers() & Qt::AltModifier;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (enter && !alt && !ctrl && !qobject_cast<QComboBox*>(Watched)) {
      // Enter moves on, also out of the memos.
      FMapper->submit();
      focusNextChild();
      return true;
    }
    if ((enter && (alt || ctrl)) || (ctrl && !alt && key->key() == Qt::Key_Space) ||
        (alt && (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_E))) {
      keyPressEvent(key);
      return true;
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TQSOManuallyEntryForm::keyPressEvent(QKeyEvent* Event)
{
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers mods = Event->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
  if (enter && mods == Qt::ControlModifier) {
    InsertClick();
  } else if (enter && mods == Qt::AltModifier) {
    SaveClick();
  } else if (mods == Qt::AltModifier && Event->key() == Qt::Key_A) {
    InsertClick();
  } else if (mods == Qt::AltModifier && Event->key() == Qt::Key_C) {
    CancelCloseClick();
  } else if (mods == Qt::AltModifier && Event->key() == Qt::Key_E) {
    SaveCloseClick();
  } else if (mods == Qt::ControlModifier && Event->key() == Qt::Key_Space) {
    CopyCurrentQSOClick();
  } else {
    TCaptionPanelForm::keyPressEvent(Event);
  }
}

void RegisterQSOManuallyEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                                  std::function<TQZIniFile*()> ViewSettingsOf)
{
  const auto make = [=](QWidget* Owner) -> TQSOManuallyEntryForm* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    if (module == nullptr || save == nullptr) {
      return nullptr;
    }
    return new TQSOManuallyEntryForm(*module, *save, ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  };
  // From the menu the editor starts on a new QSO.
  RegisterFormClass(QStringLiteral("TQSOManuallyEntryForm"), [make](QWidget* Owner) -> QWidget* {
    TQSOManuallyEntryForm* form = make(Owner);
    if (form != nullptr) {
      form->Editor.Append();
    }
    return form;
  });
  // From a list of QSOs it opens on the log's current QSO.
  PrevQSOHooks().EditCurrentQSO = [make] {
    TQSOManuallyEntryForm* form = QSOManuallyEntryForm() ? QSOManuallyEntryForm() : make(nullptr);
    if (form != nullptr) {
      form->LogTableAfterScroll();
      form->show();
      form->raise();
    }
  };
  ActiveCallHooks().EditorRecord = [] {
    TActiveCallRecord record;
    if (TQSOManuallyEntryForm* form = QSOManuallyEntryForm()) {
      record.Call = form->Editor.FieldText(QStringLiteral("Call"));
      record.BandADIF = form->Editor.FieldText(QStringLiteral("BandADIF_Rx"));
      record.Mode = form->Editor.FieldText(QStringLiteral("Mode"));
    }
    return record;
  };
}
