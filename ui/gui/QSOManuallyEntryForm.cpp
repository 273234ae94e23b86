/*
 * Builds and runs the window in which a QSO is entered or edited by hand. Tables of panel lines
 * become editors, FMapper ties them to the columns of Model, and Editor holds the record; its
 * changes come back through RecordChanged, which refreshes the widgets while FRefreshing blocks
 * writing back. A typed call starts a delayed look-up in a worker thread, and the "?" button asks
 * online callbooks. The panels must exist before the menu, and the menu before the stored state is
 * read. The functions near the end register the window and open it on a new or the current QSO.
 */
#include "ui/gui/QSOManuallyEntryForm.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "contest/ContestIDs.h"
#include "contest/gui/ContestIDForm.h"
#include "controls/gui/OptionalDateEdit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "online/OnlineCallbooks.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/DisplayFormats.h"
#include "ui/EntryRadio.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryDialogs.h"
#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/StateCountyListForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// Set by the constructor. The QPointer turns null by itself when the window is deleted after
// closing, so no code has to reset it.
QPointer<TQSOManuallyEntryForm> OpenEditor;

// The name under which the photo window is looked up in the form registry; the Photo button is
// enabled only when a class of that name is registered.
const QString PhotoFormClass = QStringLiteral("TPhotoForm");

// The description of a valid IOTA reference, shown as the field's hint;
// empty (no hint) otherwise.
QString IOTAHint(const QString& Reference)
{
  if (Reference.isEmpty() || !IsValidIOTAReference(Reference)) {
    return QString();
  }
  // Without the reference databases even a valid reference shows no hint.
  TDataBaseModule* databases = DataBaseModule();
  return databases ? databases->GetIOTADescription(Reference) : QString();
}

const QString EditorSection = QStringLiteral("QSOManuallyEntryForm");

// An editor of a panel line: its log field, kind, whether its text is upper
// case, its key filter mode (-1: none) and, for a check box or a heading, its
// caption (a heading's Field is the name of its label).
enum TEditorKind { ekLine, ekCombo, ekDate, ekTime, ekCheck, ekMemo, ekHeading };
struct TFieldEdit {
  // Not explicit, so that a brace list in the tables builds an entry: {"Freq"} alone is a plain
  // line edit with no case change and no key filter.
  TFieldEdit(const char* FieldName, TEditorKind EditorKind = ekLine, bool UpperCase = false, int FilterMode = -1,
             const char* CaptionText = "")
      : Field(QLatin1String(FieldName)),
        Kind(EditorKind),
        Upper(UpperCase),
        KeyFilterMode(FilterMode),
        Caption(QString::fromUtf8(CaptionText))
  {
  }
  QString Field;
  TEditorKind Kind;
  bool Upper;
  int KeyFilterMode;
  QString Caption;
};
// A line of a panel: its label (none when LabelName is empty) and its
// editors. A line of one editor takes half a row; others take a whole row.
struct TPanelLine {
  QString LabelName;
  QString Caption;
  // The number of entries decides the layout: exactly one makes a half-row line, none or several
  // make a whole-row line.
  std::vector<TFieldEdit> Edits;
};

// The order here is the order on the screen. A field name that is not a column of Model still gets
// an editor, but MapField disables it. "Call" is followed by the four-editor date line, so the
// right half of its row stays empty.
const std::vector<TPanelLine> GeneralLines = {
    {"CallLabel", "Call", {{"Call", ekLine, true, 0}}},
    {"DateQSOLabel",
     "Date and Time (On/Off)",
     {{"DateQSO", ekDate}, {"TimeQSO", ekTime}, {"DateQSO_Off", ekDate}, {"TimeQSO_Off", ekTime}}},
    {"FreqLabel", "Freq TX", {{"Freq"}}},
    {"BandADIFLabel", "Band TX", {{"BandADIF", ekCombo, true}}},
    {"ModeLabel", "Mode", {{"Mode", ekCombo, true}}},
    {"SubModeLabel", "SubMode", {{"SubMode", ekCombo, true}}},
    {"Freq_RxLabel", "Freq RX", {{"Freq_Rx"}}},
    {"BandADIF_RxLabel", "Band RX", {{"BandADIF_Rx", ekCombo, true}}},
    {"RSTSLabel", "RST Sent", {{"RSTS"}}},
    {"RSTRLabel", "RST Rcv", {{"RSTR"}}},
    {"NameLabel", "Name", {{"Name"}}},
    {"QTHLabel", "QTH", {{"QTH"}}},
    {"ViaLabel", "Via", {{"Via", ekLine, true, 0}}},
    {"StateLabel", "State", {{"State", ekLine, true, 2}}},
    {"CountyLabel", "County", {{"County"}}},
    {"IOTALabel", "IOTA", {{"IOTA", ekCombo, true, 1}}},
    {"WWLocLabel", "Locator", {{"WWLoc", ekLine, true, 3}}},
    {"WFFLabel", "WFF", {{"WFF", ekLine, true}}},
};

// A null label name becomes an empty QString, and BuildPanel then adds no label. The line of three
// headings stands over the three editors of the "Sent:" and "Received:" lines, so these must keep
// the same number of editors.
const std::vector<TPanelLine> QSLLines = {
    {"QSLInfoLabel", "QSL information", {}},
    {nullptr,
     nullptr,
     {{"", ekHeading},
      {"LegendLabel", ekHeading, false, -1, "Legend:"},
      {"LegendDateLabel", ekHeading, false, -1, "Date:"}}},
    {"SentQSLLabel", "Sent:", {{"QSLS", ekCheck, false, -1, "Paper"}, {"QSLS_Legend", ekCombo}, {"QSLS_Date", ekDate}}},
    {"ReceivedQSLLabel",
     "Received:",
     {{"QSLR", ekCheck, false, -1, "Paper"}, {"QSLR_Legend", ekCombo}, {"QSLR_Date", ekDate}}},
    {nullptr, nullptr, {{"LoTWS", ekCheck}, {"LoTWR", ekCheck}, {"eQSLS", ekCheck}, {"eQSLR", ekCheck}}},
    {nullptr, nullptr, {{"ClublogS", ekCheck}, {"ClublogR", ekCheck}, {"HamlogS", ekCheck}, {"HamlogR", ekCheck}}},
    {nullptr,
     nullptr,
     {{"QSLRequest", ekCheck, false, -1, "QSL requested"}, {"QSOVerified", ekCheck, false, -1, "QSO verified"}}},
    {"QSOVerifiedByLabel", "Verified by:", {{"QSOVerifiedBy"}}},
    {"InfoLabel", "Info:", {{"Info", ekMemo}}},
    {"AddressLabel", "Adress:", {{"Address", ekMemo}}},
};

// BuildOtherPanel puts these lines first and the lines of UserLines after them in the same panel.
const std::vector<TPanelLine> OtherLines = {
    {"RIGLabel", "Trcvr:", {{"RIG"}}},
    {"PowerLabel", "Power:", {{"PWR"}}},
    {"AntLabel", "Ant:", {{"Ant"}}},
    {"PropagationModeLabel", "Prop. mod.:", {{"PropagationMode", ekCombo, true}}},
    {"SATNameLabel", "SAT Nm.:", {{"SATName"}}},
    {"SATModeLabel", "SAT Mod.:", {{"SATMode"}}},
    {"ContestNameLabel", "Contest name:", {{"ContestName", ekCombo}}},
    {"ContestNrSendLabel", "Sent №:", {{"ContestNrSend", ekLine, true}}},
    {"ContestNrReceiveLabel", "Rcvd №:", {{"ContestNrReceive", ekLine, true}}},
    {"OperatorLabel", "Operator:", {{"Operator", ekLine, true, 0}}},
    {"StationCallsignLabel", "Station:", {{"StationCallsign", ekLine, true, 0}}},
    {"EMailLabel", "E-mail:", {{"EMail"}}},
};

// The text fields User1 to User10 with their labels, then the check boxes
// User11 to User20, five a line.
std::vector<TPanelLine> UserLines()
{
  std::vector<TPanelLine> lines;
  for (int i = 1; i <= 10; ++i) {
    const QString field = QStringLiteral("User%1").arg(i);
    // The byte array lives until the end of this statement, long enough for TFieldEdit to copy the
    // name into its own string.
    lines.push_back({field + QStringLiteral("Label"), field + QLatin1Char(':'), {{field.toLatin1().constData()}}});
  }
  // Two passes: first 11 gives User11 to User15, first 16 gives User16 to User20.
  for (int first = 11; first <= 20; first += 5) {
    TPanelLine line;
    for (int i = first; i < first + 5; ++i) {
      line.Edits.emplace_back(QByteArray("User" + QByteArray::number(i)).constData(), ekCheck);
    }
    lines.push_back(line);
  }
  return lines;
}

// The labels whose captions are stored, in their stored order.
const char* const CaptionLabels[] = {"CallLabel",
                                     "DateQSOLabel",
                                     "FreqLabel",
                                     "BandADIFLabel",
                                     "ModeLabel",
                                     "SubModeLabel",
                                     "Freq_RxLabel",
                                     "BandADIF_RxLabel",
                                     "RSTSLabel",
                                     "RSTRLabel",
                                     "NameLabel",
                                     "QTHLabel",
                                     "ViaLabel",
                                     "StateLabel",
                                     "CountyLabel",
                                     "IOTALabel",
                                     "WWLocLabel",
                                     "WFFLabel",
                                     "QSLInfoLabel",
                                     "SentQSLLabel",
                                     "ReceivedQSLLabel",
                                     "LegendLabel",
                                     "LegendDateLabel",
                                     "QSOVerifiedByLabel",
                                     "PrintQueueLabel",
                                     "InfoLabel",
                                     "AddressLabel",
                                     "RIGLabel",
                                     "PowerLabel",
                                     "AntLabel",
                                     "PropagationModeLabel",
                                     "SATNameLabel",
                                     "SATModeLabel",
                                     "ContestNameLabel",
                                     "ContestNrSendLabel",
                                     "ContestNrReceiveLabel",
                                     "OperatorLabel",
                                     "StationCallsignLabel",
                                     "EMailLabel"};

// The stored component properties, in their stored order: the menu states,
// the captions the operator may set, and last the portable item.
QStringList EditorProperties()
{
  // The constructor and the destructor pass this same list, so what is stored is what is read
  // back. Entries join an object name and a property, such as "User3Label.Caption"; a renamed
  // widget or menu item needs its entry changed too.
  QStringList properties;
  for (const char* item :
       {"QSLPanelVisibleMenu", "OtherPanelVisibleMenu", "RealTimeInsertQSOMenu", "AutoSetTimeEndMenu",
        "AutoSetFreqBandRXMenu", "QRZRUMenu", "QRZCOMMenu", "HamQTHMenu", "eQSLMenu"}) {
    properties << QLatin1String(item) + QStringLiteral(".Checked");
  }
  for (int i = 1; i <= 10; ++i) {
    properties << QStringLiteral("User%1Label.Caption").arg(i);
  }
  for (int i = 11; i <= 20; ++i) {
    properties << QStringLiteral("User%1DBCheckBox.Caption").arg(i);
  }
  for (const char* label : CaptionLabels) {
    properties << QLatin1String(label) + QStringLiteral(".Caption");
  }
  properties << QStringLiteral("CheckPortableMenu.Checked");
  return properties;
}

// A data list: its items may be made when it drops down, and with
// automatic drop-down the items that match the typed text drop down under it
// while the operator types.
class TDropDownComboBox : public QComboBox {
public:
  explicit TDropDownComboBox(QWidget* Parent) : QComboBox(Parent)
  {
    // The order matters: a combo box has a completer only once it is editable, and SetAutoDropDown
    // uses it without a null test.
    setEditable(true);
    SetAutoDropDown(true);
  }
  std::function<void()> OnDropDown;

  void SetAutoDropDown(bool On)
  {
    // PopupCompletion opens the matches in a list under the text; InlineCompletion only completes
    // the text in place.
    completer()->setCompletionMode(On ? QCompleter::PopupCompletion : QCompleter::InlineCompletion);
  }

  // The items of Items, the edit text kept.
  void SetItems(const QStringList& Items)
  {
    // Clearing and refilling a combo box changes its edit text, so the text is read first and put
    // back last.
    const QString text = currentText();
    clear();
    addItems(Items);
    setEditText(text);
  }

  void showPopup() override
  {
    // The items are made before the base class opens the list, so it shows the fresh ones.
    if (OnDropDown) {
      OnDropDown();
    }
    QComboBox::showPopup();
  }
};

// Makes the bare widget for a table entry. Names, filters and the link to the record come later
// from MapField; only headings and user boxes are named here.
QWidget* MakeEditor(const TFieldEdit& Edit, QWidget* Parent)
{
  switch (Edit.Kind) {
    case ekCombo:
      return new TDropDownComboBox(Parent);
    case ekDate: {
      auto* edit = new TOptionalDateEdit(Parent);
      edit->setCalendarPopup(true);
      return edit;
    }
    case ekTime: {
      auto* edit = new QTimeEdit(Parent);
      edit->setDisplayFormat(QStringLiteral("HH:mm"));
      return edit;
    }
    case ekCheck: {
      // A box without a caption shows its field name, such as "LoTWS".
      auto* box = new QCheckBox(Edit.Caption.isEmpty() ? Edit.Field : Edit.Caption, Parent);
      // The user boxes are named as their stored captions are.
      if (Edit.Field.startsWith(QLatin1String("User"))) {
        // MapField names only editors that have no name yet, so this name stays, and it matches
        // "User11DBCheckBox.Caption" in EditorProperties.
        box->setObjectName(Edit.Field + QStringLiteral("DBCheckBox"));
      }
      return box;
    }
    case ekMemo: {
      auto* memo = new QPlainTextEdit(Parent);
      // Limits a memo to about three lines of text, so that the panel does not grow with it.
      memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 3);
      return memo;
    }
    case ekHeading: {
      auto* label = new QLabel(Edit.Caption, Parent);
      label->setObjectName(Edit.Field);
      return label;
    }
    default:
      return new QLineEdit(Parent);
  }
}

// Tells QDataWidgetMapper which property carries the value of an editor. Dates go through
// "optionalDate" instead of the plain date property; widgets not tested for here, the line edits,
// use "text".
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
  if (qobject_cast<TOptionalDateEdit*>(Editor)) {
    return "optionalDate";
  }
  if (qobject_cast<QPlainTextEdit*>(Editor)) {
    return "plainText";
  }
  return "text";
}

using TFieldMapper = TQSOManuallyEntryForm::TFieldMapper;

// The panel's lines in a grid: a line of one editor takes half a row (label
// and editor), a line of several editors a whole row.
QWidget* BuildPanel(const std::vector<TPanelLine>& Lines, QWidget* Parent, const TFieldMapper& Add)
{
  // Places lines on a grid of four columns: two pairs of label and editor side by side, or one
  // label with editors across the other three.
  auto* panel = new QGroupBox(Parent);
  auto* layout = new QGridLayout(panel);
  int row = 0;
  int column = 0;
  for (const TPanelLine& line : Lines) {
    const bool wide = line.Edits.size() != 1;
    // A whole-row line cannot start in the right half, so a half-filled row is closed first.
    if (wide && column > 0) {
      ++row;
      column = 0;
    }
    if (!line.LabelName.isEmpty()) {
      auto* label = new QLabel(line.Caption, panel);
      label->setObjectName(line.LabelName);
      layout->addWidget(label, row, column);
    }
    auto* editors = new QWidget(panel);
    auto* box = new QHBoxLayout(editors);
    box->setContentsMargins(0, 0, 0, 0);
    for (const TFieldEdit& edit : line.Edits) {
      QWidget* editor = MakeEditor(edit, editors);
      // Equal shares keep the headings over the editors of the lines below.
      box->addWidget(editor, 1);
      // Headings belong to no log field and are not passed on for mapping.
      if (edit.Kind != ekHeading) {
        Add(editor, edit.Field, edit.Upper, edit.KeyFilterMode);
      }
    }
    // The label's column is left free even when a line has no label, so editors stay aligned from
    // line to line.
    layout->addWidget(editors, row, column + 1, 1, wide ? 3 : 1);
    // Two half lines take the column from 0 to 2 and then to 4, which starts a new row; a whole
    // line goes straight to 4.
    column = wide ? 4 : column + 2;
    if (column >= 4) {
      ++row;
      column = 0;
    }
  }
  return panel;
}

}  // namespace

namespace {

// Set while the editor is opened on the log's current QSO rather than on a
// new one.
bool OpeningOnCurrentQSO = false;
// Makes an editor without the main window (set at registration).
std::function<TQSOManuallyEntryForm*()> FallbackEditorFactory;

}  // namespace

// Returns null when no editor is open, so callers have to test the result.
TQSOManuallyEntryForm* QSOManuallyEntryForm()
{
  return OpenEditor.data();
}

// The steps depend on one another: the editors are made and mapped first, the menu needs the
// look-up button from the general panel, the stored state needs the menu items and labels, and
// ApplyOptions reads the states just restored. FCreated is set last, so that SetDateTimeFormat can
// tell construction from a later change.
TQSOManuallyEntryForm::TQSOManuallyEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings,
                                             QWidget* Parent)
    : TCaptionPanelForm(Parent),
      Editor(Module, Save),
      Model(Module, Editor),
      FModule(Module),
      FViewSettings(ViewSettings)
{
  setObjectName(EditorSection);
  // Closing the window deletes it, which in turn clears OpenEditor and runs the destructor that
  // stores the state.
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(QStringLiteral("QSO manually entry/edit"));
  OpenEditor = this;
  FMapper = new QDataWidgetMapper(this);
  // The model is set before the panels add their mappings, because setModel drops the mappings
  // made earlier.
  FMapper->setModel(&Model);
  FMapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
  // The panels scroll on a small screen; the buttons stay in sight below.
  auto* panels = new QWidget(this);
  auto* panelsLayout = new QVBoxLayout(panels);
  panelsLayout->addWidget(BuildGeneralPanel());
  QSLPanel = BuildQSLPanel();
  panelsLayout->addWidget(QSLPanel);
  OtherPanel = BuildOtherPanel();
  panelsLayout->addWidget(OtherPanel);
  panelsLayout->addStretch();
  FPanelsScroll = new QScrollArea(this);
  FPanelsScroll->setObjectName(QStringLiteral("PanelsScrollBox"));
  FPanelsScroll->setWidgetResizable(true);
  FPanelsScroll->setFrameShape(QFrame::NoFrame);
  FPanelsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Only the panels go into the scroll area; the row of buttons is added beside it below.
  FPanelsScroll->setWidget(panels);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPanelsScroll, 1);
  layout->addWidget(BuildButtons());
  setCentralWidget(central);
  // FCreated is still false here, so the formats are set without putting the record into edit.
  SetDateTimeFormat();
  PrepareDateEdits();
  BuildMenu();
  SearchInLocalBaseTimer.setInterval(100);
  connect(&SearchInLocalBaseTimer, &QTimer::timeout, this, [this] { SearchInLocalBaseTimerTimer(); });
  // The radio is read each time the function is called, not once at construction, so a new QSO
  // gets the frequencies and mode of that moment. The default report follows from the mode.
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
  // The mapper has no current row until it is moved to one; without this the editors would neither
  // show nor write the record.
  FMapper->toFirst();
  SaveRestoreFormState(this, FViewSettings, fsaCreate, EditorProperties());
  ApplyOptions();
  FitToScreen();
  RecordChanged();
  FCreated = true;
}

// The timer and the look-up thread go first, as both call back into this window. The state is
// stored last, while the child widgets it is read from still exist.
TQSOManuallyEntryForm::~TQSOManuallyEntryForm()
{
  SearchInLocalBaseTimer.stop();
  QSOManuallyEntryDataThread.reset();
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, EditorProperties());
}

// Gives null for a name that no panel line has; fields missing from Model are still found here,
// although disabled.
QWidget* TQSOManuallyEntryForm::FieldEditor(const QString& FieldName) const
{
  const auto found = FEditors.find(FieldName);
  return found == FEditors.end() ? nullptr : found->second;
}

// "Name" qualifies regardless of settings. "QTH" follows the QTHUpperLetter setting, which counts
// as on when it is not stored or there are no main settings.
bool TQSOManuallyEntryForm::BeginsWithCapital(const QString& FieldName) const
{
  const TQZIniFile* main = FModule.MainSettings();
  return FieldName == QLatin1String("Name") ||
         (FieldName == QLatin1String("QTH") &&
          (main == nullptr || main->ReadBool(QStringLiteral("Language"), QStringLiteral("QTHUpperLetter"), true)));
}

// Rewrites the text as it is typed. setText does not emit textEdited, so the handler does not call
// itself, and the caret is put back because setText moves it to the end. This relies on the
// reshaped text keeping its length.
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

// Ties one editor to its log field: key filter, object name, entry in FEditors, event filter,
// mapping, and the signals that write it to the record.
void TQSOManuallyEntryForm::MapField(QWidget* FieldEdit, const QString& FieldName, bool Upper, int KeyFilterMode)
{
  if (KeyFilterMode >= 0) {
    TLatinKeyFilter::Install(FieldEdit, KeyFilterMode);
  }
  if (FieldEdit->objectName().isEmpty()) {
    // The eventFilter takes the field name back from this name by cutting off the "DBEdit" ending,
    // so the ending must not change on one side only.
    FieldEdit->setObjectName(FieldName + QStringLiteral("DBEdit"));
  }
  // Entered before the column test, so code that looks up an editor by name, such as ApplyOptions,
  // gets a widget even for a field that is not mapped.
  FEditors[FieldName] = FieldEdit;
  FieldEdit->installEventFilter(this);
  const int column = Model.ColumnOf(FieldName);
  // A field that is not in Model stays visible but disabled, and none of the connections below are
  // made for it.
  if (column < 0) {
    FieldEdit->setEnabled(false);
    return;
  }
  FMapper->addMapping(FieldEdit, column, MappedProperty(FieldEdit));
  if (auto* line = qobject_cast<QLineEdit*>(FieldEdit)) {
    if (Upper) {
      // Reshaping is connected before the submit below, and Qt calls slots in the order of
      // connection, so the record gets the upper-case text.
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
    // Unlike textEdited, toggled also fires when the mapper itself sets the box. FRefreshing then
    // cuts the expression short, and the displayed record is not written back as if the operator
    // had changed it.
    connect(box, &QCheckBox::toggled, this, [this] { FRefreshing || FMapper->submit(); });
  } else if (auto* combo = qobject_cast<QComboBox*>(FieldEdit)) {
    // activated comes only from a choice by the operator, not from filling the list or setting its
    // index in code.
    connect(combo, &QComboBox::activated, this, [this] { FRefreshing || FMapper->submit(); });
  } else if (auto* date = qobject_cast<QDateTimeEdit*>(FieldEdit)) {
    connect(date, &QDateTimeEdit::editingFinished, this, [this] { FRefreshing || FMapper->submit(); });
  }
}

// Has the list made anew each time it drops down, for lists that depend on other fields of the
// record. A field without a TDropDownComboBox is passed over.
void TQSOManuallyEntryForm::DropDownOf(const char* FieldName, std::function<QStringList()> Items)
{
  if (auto* box = dynamic_cast<TDropDownComboBox*>(FieldEditor(QLatin1String(FieldName)))) {
    box->OnDropDown = [box, Items = std::move(Items)] { box->SetItems(Items()); };
  }
}

void TQSOManuallyEntryForm::SetDateTimeFormat()
{
  const QString format = EditDateFormat(DisplayFormats());
  // The settings dialog re-reads the formats on every OK: an unchanged
  // format must not leave the record in edit, where a move of the log
  // cursor would save it again.
  if (FCreated && format == FDateEditFormat) {
    return;
  }
  FDateEditFormat = format;
  // A format change while the window is open puts the record into edit, so
  // the dates are shown again in the new format.
  if (FCreated) {
    Editor.Edit();
  }
  for (const char* field : {"DateQSO", "DateQSO_Off", "QSLR_Date", "QSLS_Date"}) {
    if (auto* edit = qobject_cast<TOptionalDateEdit*>(FieldEditor(QLatin1String(field)))) {
      edit->SetLogDateFormat(format);
    }
  }
}

void TQSOManuallyEntryForm::PrepareDateEdits()
{
  // The calendars drop down above the window also when it stays on top.
  for (const char* field : {"DateQSO", "QSLR_Date", "QSLS_Date"}) {
    // calendarWidget returns null unless the calendar popup is switched on, which MakeEditor does
    // for date editors.
    if (auto* edit = qobject_cast<QDateEdit*>(FieldEditor(QLatin1String(field)))) {
      edit->calendarWidget()->window()->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
  }
  // A click into these edits selects their first character, so typing
  // overwrites the date or time from its start.
  for (const char* field : {"DateQSO", "TimeQSO", "QSLR_Date", "QSLS_Date"}) {
    if (QWidget* edit = FieldEditor(QLatin1String(field))) {
      // Mouse clicks arrive at the line edit inside the date or time editor, not at the editor
      // itself, so the filter and the entry in the list go to that inner widget.
      auto* line = edit->findChild<QLineEdit*>();
      line->installEventFilter(this);
      FFirstCharOnClick.push_back(line);
    }
  }
}

// Reaches only the lists among the mapped editors; the print queue box is not one of them.
void TQSOManuallyEntryForm::SetAutoDropDown(bool On)
{
  for (const auto& [field, editor] : FEditors) {
    if (auto* combo = dynamic_cast<TDropDownComboBox*>(editor)) {
      combo->SetAutoDropDown(On);
    }
  }
}

// Wraps MapField so that BuildPanel, a free function, can hand over the editors it makes.
TQSOManuallyEntryForm::TFieldMapper TQSOManuallyEntryForm::FieldMapper()
{
  return [this](QWidget* FieldEdit, const QString& FieldName, bool Upper, int KeyFilterMode) {
    MapField(FieldEdit, FieldName, Upper, KeyFilterMode);
  };
}

QWidget* TQSOManuallyEntryForm::BuildGeneralPanel()
{
  QWidget* panel = BuildPanel(GeneralLines, this, FieldMapper());
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  FillModeList(modes, true);
  // Bands and modes are fixed lists filled once. Submodes and IOTA references depend on the mode
  // and the call, so they are made on drop-down below.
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
    // The record goes into edit as the list opens, before a reference is chosen.
    Editor.Edit();
    QStringList references;
    GetIOTAListForCall(Editor.FieldText(QStringLiteral("Call")), references);
    return references;
  });
  auto* iota = qobject_cast<QComboBox*>(FieldEditor(QStringLiteral("IOTA")));
  // editTextChanged fires for typing, for a choice and for a refreshed record alike, so the hint
  // follows the shown reference in each case.
  connect(iota, &QComboBox::editTextChanged, this, [iota] { iota->setToolTip(IOTAHint(iota->currentText())); });
  QWidget* callEdit = FieldEditor(QStringLiteral("Call"));
  connect(qobject_cast<QLineEdit*>(callEdit), &QLineEdit::textEdited, this, [this] { CallChanged(); });
  FindInInternetButton = new QPushButton(QStringLiteral("?"), panel);
  FindInInternetButton->setObjectName(QStringLiteral("FindInInternetButton"));
  connect(FindInInternetButton, &QPushButton::clicked, this, [this] { FindInInternet(); });
  // BuildPanel gave the line its own small box layout around the Call editor; adding the button
  // there puts it right beside that editor.
  callEdit->parentWidget()->layout()->addWidget(FindInInternetButton);
  BuildFreqList();
  return panel;
}

QWidget* TQSOManuallyEntryForm::BuildQSLPanel()
{
  QWidget* panel = BuildPanel(QSLLines, this, FieldMapper());
  for (const auto& [legend, hint] :
       {std::pair{"QSLS_Legend", "QSL Sent legend"}, {"QSLR_Legend", "QSL Received legend"}}) {
    if (auto* combo = qobject_cast<QComboBox*>(FieldEditor(QLatin1String(legend)))) {
      combo->addItems({QStringLiteral("Buro"), QStringLiteral("Direct"), QStringLiteral("Global")});
      combo->setToolTip(QLatin1String(hint));
    }
  }
  auto* layout = static_cast<QGridLayout*>(panel->layout());
  // rowCount gives the first row after those that BuildPanel filled, so the print queue line goes
  // below them.
  const int line = layout->rowCount();
  auto* label = new QLabel(QStringLiteral("Print Queue:"), panel);
  label->setObjectName(QStringLiteral("PrintQueueLabel"));
  layout->addWidget(label, line, 0);
  PrintQueueDBText = new QLabel(panel);
  PrintQueueDBText->setObjectName(QStringLiteral("PrintQueueDBText"));
  layout->addWidget(PrintQueueDBText, line, 1);
  SetPrintQueueComboBox = new QComboBox(panel);
  SetPrintQueueComboBox->setObjectName(QStringLiteral("SetPrintQueueComboBox"));
  // The position of an entry is cast to TPrintQueueChoice further down, so the entries must stay
  // in the order of that enumeration.
  SetPrintQueueComboBox->addItems({QStringLiteral("QSL to Print Queue"), QStringLiteral("QSL printed"),
                                   QStringLiteral("QSL not Need"), QStringLiteral("Clear Print status")});
  layout->addWidget(SetPrintQueueComboBox, line, 2, 1, 2);
  // activated reports only the operator's choice; SetPrintQueueChoice can show another entry
  // without queueing anything.
  connect(SetPrintQueueComboBox, &QComboBox::activated, this,
          [this](int Index) { Editor.ChoosePrintQueue(TPrintQueueChoice(Index)); });
  return panel;
}

QWidget* TQSOManuallyEntryForm::BuildOtherPanel()
{
  // Works on a copy, as the table itself is shared and constant.
  std::vector<TPanelLine> lines = OtherLines;
  for (TPanelLine& line : UserLines()) {
    lines.push_back(std::move(line));
  }
  QWidget* panel = BuildPanel(lines, this, FieldMapper());
  if (auto* combo = qobject_cast<QComboBox*>(FieldEditor(QStringLiteral("PropagationMode")))) {
    combo->addItems(PropagationModes());
  }
  return panel;
}

void TQSOManuallyEntryForm::FillContestNameList(const QString& ProgramFolder)
{
  QStringList ids;
  ReadContestIDs(ContestIDsFileName(ProgramFolder), ids);
  if (auto* combo = dynamic_cast<TDropDownComboBox*>(FieldEditor(QStringLiteral("ContestName")))) {
    // SetItems keeps the edit text, so reading the names again on a later show does not overwrite
    // the contest of the record.
    combo->SetItems(ids);
  }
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
      {"Photo", &TQSOManuallyEntryForm::PhotoClick},
  };
  for (const auto& [caption, action] : buttons) {
    auto* button = new QPushButton(QLatin1String(caption), panel);
    // The buttons take no focus, so the caret stays in its field. It also means that a click does
    // not make the mapper write that field, which is why the save and insert handlers submit
    // first.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, action);
    layout->addWidget(button);
  }
  // Reaches the Photo button as the last widget of the row, so Photo has to stay the last entry of
  // the table.
  layout->itemAt(layout->count() - 1)->widget()->setEnabled(IsFormClassRegistered(PhotoFormClass));
  return panel;
}

void TQSOManuallyEntryForm::PhotoClick()
{
  if (FPhotoForm == nullptr) {
    // A class that cannot be created leaves FPhotoForm null, and a later click tries again.
    FPhotoForm = CreateFormByClassName(PhotoFormClass, this);
    if (FPhotoForm == nullptr) {
      return;
    }
    FPhotoForm->setAttribute(Qt::WA_DeleteOnClose);
  }
  FPhotoForm->show();
  FPhotoForm->raise();
}

// Makes a check item whose object name is also its key in EditorProperties. A change of any of
// them calls ApplyOptions, which reads the options afresh.
QAction* TQSOManuallyEntryForm::AddCheckItem(QWidget* Owner, const char* Name, const char* Caption, bool Default)
{
  auto* action = new QAction(QLatin1String(Caption), Owner);
  action->setObjectName(QLatin1String(Name));
  action->setCheckable(true);
  // The default is set before the connection. Otherwise the first checked item would call
  // ApplyOptions while the other item pointers are not yet set.
  action->setChecked(Default);
  connect(action, &QAction::toggled, this, [this] { ApplyOptions(); });
  Owner->addAction(action);
  return action;
}

void TQSOManuallyEntryForm::BuildMenu()
{
  // The look-up button's menu: the callbooks its look-up asks.
  FindInInternetButton->setContextMenuPolicy(Qt::ActionsContextMenu);
  QRZRUMenu = AddCheckItem(FindInInternetButton, "QRZRUMenu", "QRZ.ru", true);
  QRZCOMMenu = AddCheckItem(FindInInternetButton, "QRZCOMMenu", "QRZ.com", true);
  HamQTHMenu = AddCheckItem(FindInInternetButton, "HamQTHMenu", "HamQTH", true);
  eQSLMenu = AddCheckItem(FindInInternetButton, "eQSLMenu", "eQSL", false);
  PopupMenu = new QMenu(this);
  // FCaptionTarget is read when the item is clicked, so it must be set by the same right click
  // that opened the menu.
  SetCaptionMenu = PopupMenu->addAction(QStringLiteral("Set Caption"), this, [this] { SetCaptionOf(FCaptionTarget); });
  SetCaptionSeparator = PopupMenu->addSeparator();
  const auto item = [this](const char* Name, const char* Caption, bool Default) {
    return AddCheckItem(PopupMenu, Name, Caption, Default);
  };
  QSLPanelVisibleMenu = item("QSLPanelVisibleMenu", "QSL info panel visible", true);
  OtherPanelVisibleMenu = item("OtherPanelVisibleMenu", "Other fields panel visible", true);
  RealTimeInsertQSOMenu = item("RealTimeInsertQSOMenu", "Real time insert QSO", false);
  AutoSetTimeEndMenu = item("AutoSetTimeEndMenu", "Auto set TimeEnd", true);
  AutoSetFreqBandRXMenu = item("AutoSetFreqBandRXMenu", "Auto set Freq/Band RX", true);
  CheckPortableMenu = item("CheckPortableMenu", "Not insert QTH, State etc. for /P, /M, /MM stations", false);
}

// Returns the label or check box under the pointer whose caption may be set. Labels qualify by a
// name ending in "Label", which leaves out PrintQueueDBText; check boxes must be mapped editors.
// Anything else gives null.
QWidget* TQSOManuallyEntryForm::CaptionTargetAt(const QPoint& Pos) const
{
  QWidget* widget = childAt(Pos);
  if (qobject_cast<QLabel*>(widget) && widget->objectName().endsWith(QLatin1String("Label"))) {
    return widget;
  }
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    for (const auto& [field, editor] : FEditors) {
      if (editor == box) {
        return box;
      }
    }
  }
  return nullptr;
}

void TQSOManuallyEntryForm::contextMenuEvent(QContextMenuEvent* Event)
{
  // popup returns at once, before a choice is made, so the target is kept in a field for the menu
  // item.
  FCaptionTarget = CaptionTargetAt(Event->pos());
  SetCaptionMenu->setVisible(FCaptionTarget != nullptr);
  SetCaptionSeparator->setVisible(FCaptionTarget != nullptr);
  PopupMenu->popup(Event->globalPos());
}

QString TQSOManuallyEntryForm::CaptionName(const QWidget* Target) const
{
  if (qobject_cast<const QLabel*>(Target)) {
    // Cuts off the five letters of "Label": "CallLabel" becomes "Call". For a check box the field
    // name is taken from FEditors instead.
    return Target->objectName().chopped(5);
  }
  for (const auto& [field, editor] : FEditors) {
    if (editor == Target) {
      return field;
    }
  }
  return Target->objectName();
}

void TQSOManuallyEntryForm::SetCaptionOf(QWidget* Target)
{
  if (Target == nullptr) {
    return;
  }
  auto* label = qobject_cast<QLabel*>(Target);
  auto* box = qobject_cast<QCheckBox*>(Target);
  // CaptionTargetAt hands out only labels and check boxes, so when label is null, box is not.
  QString caption = label ? label->text() : box->text();
  // After a cancel the caption stays as it was. A new one is stored when the window is destroyed,
  // if EditorProperties lists the widget.
  if (InputString(QStringLiteral("Set caption for ") + CaptionName(Target), QString(), caption, nullptr, caption) !=
      idOK) {
    return;
  }
  if (label) {
    label->setText(caption);
  } else {
    box->setText(caption);
  }
}

void TQSOManuallyEntryForm::BuildFreqList()
{
  // The list is a child of the window, not of a panel, so it can lie over the panels at any place
  // and is not cut off by the scroll area.
  FreqListBox = new QListWidget(this);
  FreqListBox->setObjectName(QStringLiteral("FreqListBox"));
  FreqListBox->hide();
  FreqListBox->installEventFilter(this);
  connect(FreqListBox, &QListWidget::itemClicked, this, [this] { FreqListChoose(); });
}

// Opens the band frequencies over the given editor. The editor is remembered as the owner, so
// FreqListChoose knows which of the two fields to fill.
void TQSOManuallyEntryForm::ShowFreqList(QWidget* FreqEdit)
{
  QStringList freqs;
  FillBandList(freqs, true);
  FreqListBox->clear();
  FreqListBox->addItems(freqs);
  FFreqListOwner = FreqEdit;
  // The list's parent is the window, so the editor's corner is converted to window coordinates
  // first.
  const QPoint at = FreqEdit->mapTo(this, QPoint(0, 0));
  // Room for eight rows and 4 pixels more: rows of 20 pixels give a height of 164.
  FreqListBox->setGeometry(at.x(), at.y(), FreqEdit->width(), FreqListBox->sizeHintForRow(0) * 8 + 4);
  FreqListBox->raise();
  FreqListBox->show();
  const QString field =
      FreqEdit == FieldEditor(QStringLiteral("Freq_Rx")) ? QStringLiteral("Freq_Rx") : QStringLiteral("Freq");
  FreqListBox->setCurrentRow(BandFreqListIndex(freqs, Editor.FieldText(field).toDouble()));
  // The list needs the focus for its keys, and eventFilter hides it again once it loses the focus.
  FreqListBox->setFocus();
}

void TQSOManuallyEntryForm::FreqListChoose()
{
  const QListWidgetItem* item = FreqListBox->currentItem();
  // Falls back to the Freq editor when no owner is known.
  QWidget* owner = FFreqListOwner ? FFreqListOwner.data() : FieldEditor(QStringLiteral("Freq"));
  FreqListBox->hide();
  bool number = false;
  // number becomes true only if the selected row's text is a whole valid number; with no selection
  // or other text the record stays untouched.
  const double freq = item != nullptr && item->isSelected() ? item->text().toDouble(&number) : 0;
  if (number) {
    const QString field =
        owner == FieldEditor(QStringLiteral("Freq_Rx")) ? QStringLiteral("Freq_Rx") : QStringLiteral("Freq");
    Editor.SetFieldValue(field, freq);
  }
  // The focus goes back whether or not a frequency was taken.
  FocusAndSelect(owner);
}

void TQSOManuallyEntryForm::FocusAndSelect(QWidget* FieldEdit)
{
  FieldEdit->setFocus();
  if (auto* line = qobject_cast<QLineEdit*>(FieldEdit)) {
    line->selectAll();
  }
}

// Returns true for the keys it has dealt with, which makes eventFilter swallow them; others go on
// to the list for moving in it.
bool TQSOManuallyEntryForm::FreqListKey(QKeyEvent* Key)
{
  if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
    FreqListChoose();
    return true;
  }
  if (Key->key() == Qt::Key_Escape) {
    FreqListBox->hide();
    FocusAndSelect(FieldEditor(QStringLiteral("Freq")));
    return true;
  }
  return false;
}

// Sizes the window to show the panels in full where the screen allows it, then moves it into
// sight. It runs after the stored size and place are restored, and starts from them.
void TQSOManuallyEntryForm::FitToScreen()
{
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shown == nullptr) {
    return;
  }
  QWidget* panels = FPanelsScroll->widget();
  // The panels are brought to their natural size first, so that the hints read below are up to
  // date.
  panels->adjustSize();
  const int scrollBar = FPanelsScroll->verticalScrollBar()->sizeHint().width();
  // The horizontal scroll bar is switched off, so the scroll area must be wide enough for the
  // panels and the vertical bar, or the right edge could not be reached.
  FPanelsScroll->setMinimumWidth(panels->minimumSizeHint().width() + scrollBar);
  // Room for the window's frame and title, which a window manager adds.
  const QSize room = shown->availableGeometry().size() - QSize(16, 40);
  // What the window needs around the scroll area, such as the row of buttons.
  const QSize chrome = sizeHint() - FPanelsScroll->sizeHint();
  const QSize wanted = QSize(panels->sizeHint().width() + scrollBar, panels->sizeHint().height()) + chrome;
  const QSize kept = size();
  // Grows a kept size to the wanted one but not past the screen. On a 1280 by 720 area the room is
  // 1264 by 680; a kept 800 by 600 with 900 by 1000 wanted becomes 900 by 680.
  resize(QSize(std::max(kept.width(), wanted.width()), std::max(kept.height(), wanted.height())).boundedTo(room));
  // A place kept from a larger screen may leave the buttons below this one:
  // the window moves up and left until all of it is in sight.
  const QRect area = shown->availableGeometry();
  // With that 900 by 680 window at an area starting at 0, x may run from 0 to 364 and y is 0, so a
  // kept x of 500 becomes 364.
  const QPoint inside(std::clamp(x(), area.left(), area.left() + room.width() - width()),
                      std::clamp(y(), area.top(), area.top() + room.height() - height()));
  if (inside != pos()) {
    move(inside);
  }
}

// Carries the check items over to Editor and the panels. The constructor calls it once and each
// toggle calls it again, so it must stay harmless to repeat.
void TQSOManuallyEntryForm::ApplyOptions()
{
  Editor.Options.RealTimeInsertQSO = RealTimeInsertQSOMenu->isChecked();
  Editor.Options.AutoSetTimeEnd = AutoSetTimeEndMenu->isChecked();
  Editor.Options.AutoSetFreqBandRX = AutoSetFreqBandRXMenu->isChecked();
  QSLPanel->setVisible(QSLPanelVisibleMenu->isChecked());
  OtherPanel->setVisible(OtherPanelVisibleMenu->isChecked());
  for (const char* field : {"DateQSO_Off", "TimeQSO_Off"}) {
    // An end time that is set automatically cannot be typed into; the receive frequency and band
    // below follow the same rule with their own option.
    FieldEditor(QLatin1String(field))->setEnabled(!Editor.Options.AutoSetTimeEnd);
  }
  for (const char* field : {"Freq_Rx", "BandADIF_Rx"}) {
    FieldEditor(QLatin1String(field))->setEnabled(!Editor.Options.AutoSetFreqBandRX);
  }
}

// Shows the record as Editor now has it. FRefreshing is up for the whole refresh, because setting
// the widgets fires signals that would otherwise submit them.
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
  // Nothing may react to the index set here, as it only shows the state that the record already
  // has.
  const QSignalBlocker blocker(SetPrintQueueComboBox);
  // Index -1 leaves the box without a chosen entry when the record has no print queue state.
  SetPrintQueueComboBox->setCurrentIndex(choice == pqcNone ? -1 : int(choice));
  PrintQueueDBText->setText(Editor.FieldText(QStringLiteral("PrintQueue")));
  QPalette palette = PrintQueueDBText->palette();
  palette.setColor(QPalette::WindowText, choice < pqcClear ? colours[choice] : QColor(Qt::black));
  PrintQueueDBText->setPalette(palette);
}

// Lets Editor follow the log's cursor to its new row first, then shows that record.
void TQSOManuallyEntryForm::LogTableAfterScroll()
{
  Editor.AfterScroll();
  RecordChanged();
}

// True only while the menu option is on; with it off, a call with a portable suffix is treated as
// an ordinary one.
bool TQSOManuallyEntryForm::IsPortableCall() const
{
  return CheckPortableMenu->isChecked() && IsPortableSuffixCall(Editor.FieldText(QStringLiteral("Call")));
}

void TQSOManuallyEntryForm::SaveClick()
{
  // Writes out what is still only in an editor, such as a number whose field has kept the focus.
  // InsertClick does the same for the same reason.
  FMapper->submit();
  try {
    if (!Editor.Save()) {
      // A false result puts the caret back into the call; an SQL error is reported in a message
      // box and goes no further.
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
  // Lists that drop down while typed into would get in the way of a fast
  // run of QSOs.
  SetAutoDropDown(false);
  FieldEditor(QStringLiteral("Call"))->setFocus();
}

void TQSOManuallyEntryForm::SaveCloseClick()
{
  SaveClick();
  // SaveClick reports its failures itself and returns nothing, so the state of Editor decides: a
  // record still being edited keeps the window open.
  if (!Editor.Editing()) {
    close();
  }
}

void TQSOManuallyEntryForm::CancelCloseClick()
{
  // The unsaved changes are dropped in closeEvent, so closing by the title bar has the same
  // effect.
  close();
}

void TQSOManuallyEntryForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FViewSettings);
  FillContestNameList(ProgramFolderPath());
}

void TQSOManuallyEntryForm::closeEvent(QCloseEvent* Event)
{
  SearchInLocalBaseTimer.stop();
  // Runs before the base class handles the event; the timer has been stopped by then, so no new
  // look-up starts for the cancelled record.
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
  // Stopping here and starting again below renews the 100 ms wait with each key, so the look-up
  // begins only after a pause in typing.
  SearchInLocalBaseTimer.stop();
  // The call must be in the record before the timer fires, because the look-up reads it from
  // there.
  FMapper->submit();
  ActiveCall().SetForm(this, acwManualEditor);
  ActiveCall().SetAction(atCall);
  // Only a new QSO is looked up; changing the call of a stored one leaves its other fields alone.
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
    // The timer is left running on this path, and so the next tick comes 100 ms later.
    return;
  }
  SearchInLocalBaseTimer.stop();
  const QString call = Editor.FieldText(QStringLiteral("Call"));
  // One or two characters are too few: "K1" is not looked up, "K1A" is.
  if (call.size() <= 2) {
    return;
  }
  // The request holds all that the thread needs as plain values, gathered here before it starts.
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
    // A failed copy is reported and leaves the window open as it was.
    MSG(QStringLiteral("The QSO was not copied: ") + E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TQSOManuallyEntryForm::FieldDblClick(const QString& FieldName)
{
  if (FieldName == QLatin1String("State") || FieldName == QLatin1String("County")) {
    // The country comes from the log's data set, not from Editor; without that field the list is
    // opened with an empty country.
    const TLogField* country = FModule.LogDataSet.FindField(QStringLiteral("Country"));
    QString code = Editor.FieldText(FieldName);
    SelectStateCountyCode(country ? country->Value().toString() : QString(), Editor.FieldText(QStringLiteral("State")),
                          code, FieldName == QLatin1String("State") ? sckState : sckCounty);
    // An unchanged code is not written, so giving up the choice does not alter the record.
    if (code != Editor.FieldText(FieldName)) {
      Editor.SetFieldText(FieldName, code);
    }
  } else if (FieldName == QLatin1String("ContestName")) {
    QString contest;
    if (SelectContestID(ProgramFolderPath(), this, contest)) {
      Editor.SetFieldText(FieldName, contest);
    }
  } else if (FieldName == QLatin1String("EMail")) {
    OpenSendEMailWindow(Editor.FieldText(FieldName));
  }
}

// Sees the events of the mapped editors, the inner date and time lines and the frequency list
// before they do. A true result swallows the event; the mouse handling below lets it go on.
bool TQSOManuallyEntryForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FreqListBox) {
    if (Event->type() == QEvent::FocusOut) {
      FreqListBox->hide();
    }
    return (Event->type() == QEvent::KeyPress && FreqListKey(static_cast<QKeyEvent*>(Event))) ||
           TCaptionPanelForm::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::MouseButtonRelease &&
      std::find(FFirstCharOnClick.begin(), FFirstCharOnClick.end(), Watched) != FFirstCharOnClick.end()) {
    // After the click has placed the caret.
    static_cast<QLineEdit*>(Watched)->setSelection(0, 1);
  }
  // Pressing Ctrl alone in either frequency editor opens the list; this test comes first, so the
  // shortcuts below do not see that key press.
  if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Control &&
      (Watched == FieldEditor(QStringLiteral("Freq")) || Watched == FieldEditor(QStringLiteral("Freq_Rx")))) {
    ShowFreqList(static_cast<QWidget*>(Watched));
    return true;
  }
  if (Event->type() == QEvent::MouseButtonDblClick && Watched->objectName().endsWith(QLatin1String("DBEdit"))) {
    // Cuts off the six letters of "DBEdit": "StateDBEdit" becomes "State". The user boxes end in
    // "DBCheckBox" and are not caught here.
    FieldDblClick(Watched->objectName().chopped(6));
  }
  if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool alt = key->modifiers() & Qt::AltModifier;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // Combo boxes are left out, so that Enter can still work in their lists and text.
    if (enter && !alt && !ctrl && !qobject_cast<QComboBox*>(Watched)) {
      // Enter moves on, also out of the memos.
      FMapper->submit();
      focusNextChild();
      return true;
    }
    if ((enter && (alt || ctrl)) || (ctrl && !alt && key->key() == Qt::Key_Space) ||
        (alt && (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_E))) {
      // Calls the handler directly, so a memo or line edit cannot use up the shortcut first.
      // Returning true keeps the key from reaching the window a second time and saving or
      // inserting twice.
      keyPressEvent(key);
      return true;
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TQSOManuallyEntryForm::keyPressEvent(QKeyEvent* Event)
{
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  // Only Alt and Ctrl are kept, so Shift or the keypad flag does not spoil a match. The
  // comparisons are exact: Ctrl+Alt+Enter fits none of them and goes to the base class.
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

// Brings the editor up on the log's current QSO, opening it first if need be. An editor that is
// already open is reused and moved to that record.
void EditCurrentQSOInManualEditor()
{
  TQSOManuallyEntryForm* form = QSOManuallyEntryForm();
  if (form == nullptr) {
    // Through the "Windows" menu item, so that its check and the window's
    // place follow the editor; without a main window it opens on its own.
    OpeningOnCurrentQSO = true;
    if (!OpenWindowMenu(QStringLiteral("QSOManuallyEntryMenu"))) {
      if (FallbackEditorFactory) {
        FallbackEditorFactory();
      }
    }
    // The flag is lowered at once, or the next opening from the menu would not begin a new QSO.
    OpeningOnCurrentQSO = false;
    // The opening calls return no window that is used here; the new one is found through
    // OpenEditor, which its constructor has set. It stays null when no editor could be made.
    form = QSOManuallyEntryForm();
  }
  if (form == nullptr) {
    return;
  }
  // Loads the current record before the window is shown, as the registered maker has skipped
  // Append.
  form->LogTableAfterScroll();
  form->show();
  form->raise();
  form->activateWindow();
  if (QWidget* call = form->FieldEditor(QStringLiteral("Call"))) {
    call->setFocus();
  }
}

void ShowDateEditFormatInEditor()
{
  if (TQSOManuallyEntryForm* form = QSOManuallyEntryForm()) {
    form->SetDateTimeFormat();
  }
}

void RegisterQSOManuallyEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                                  std::function<TQZIniFile*()> ViewSettingsOf)
{
  // The sources are asked each time an editor is made, not at registration, so they may be
  // registered before a log is open. Without a log module or a saver no editor is made; missing
  // view settings are accepted.
  const auto make = [=](QWidget* Owner) -> TQSOManuallyEntryForm* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    if (module == nullptr || save == nullptr) {
      return nullptr;
    }
    return new TQSOManuallyEntryForm(*module, *save, ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
  };
  // From the menu the editor starts on a new QSO, from a list of QSOs on
  // the log's current one.
  RegisterFormClass(QStringLiteral("TQSOManuallyEntryForm"), [make](QWidget* Owner) -> QWidget* {
    TQSOManuallyEntryForm* form = make(Owner);
    if (form != nullptr && !OpeningOnCurrentQSO) {
      form->Editor.Append();
    }
    return form;
  });
  // Makes an editor without an owner and without Append, as it serves only the opening on the
  // current QSO. WA_DeleteOnClose is what frees that window.
  FallbackEditorFactory = [make] { return make(nullptr); };
}

// A service other than the three tested for is governed by the eQSL item.
QAction* TQSOManuallyEntryForm::LookUpItem(const TOnlineCallbook& Service) const
{
  if (Service.Id == cInetServiceQRZCOM) {
    return QRZCOMMenu;
  }
  if (Service.Id == cInetServiceQRZRU) {
    return QRZRUMenu;
  }
  return Service.Id == cInetServiceHamQTH ? HamQTHMenu : eQSLMenu;
}

// Asks the queued callbooks one after another for the call in the record. With replacing off, the
// first service that knows a field fills it and later ones add what is still missing; with it on,
// a later service overwrites an earlier one.
void TQSOManuallyEntryForm::FindInInternet()
{
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  for (const TOnlineCallbook* service : QueuedOnlineCallbooks()) {
    QString login, password;
    TCallbookValues values;
    // The order of the tests matters: an unchecked service needs no login, and without a login no
    // request is sent.
    if (LookUpItem(*service)->isChecked() && OnlineCallbookLogin(*service, login, password) &&
        service->Find(login, password, Editor.FieldText(QStringLiteral("Call")), values)) {
      FillFromCallbook(values);
    }
  }
  HideWaitForm();
}

void TQSOManuallyEntryForm::FillFromCallbook(const TCallbookValues& Values)
{
  const TQZIniFile* ini = MainIniFile();
  const bool replace =
      ini != nullptr && ini->ReadBool(QStringLiteral("CallBook"), QStringLiteral("ReplaceInfo"), false);
  // For a portable station the home location does not hold, so the fields marked true below are
  // left out, while name, QSL route and e-mail address are still filled in.
  const bool location = !IsPortableCall();
  // The tuples refer to the strings in Values without copying them, so they must not be kept
  // beyond this call.
  const std::tuple<const char*, const QString&, bool> fields[] = {
      {"Name", Values.Name, false},  {"Via", Values.Via, false},    {"EMail", Values.EMail, false},
      {"QTH", Values.QTH, true},     {"State", Values.State, true}, {"County", Values.County, true},
      {"WWLoc", Values.WWLoc, true}, {"IOTA", Values.IOTA, true},
  };
  // The record is put into edit once before the loop, even if no field turns out to need a value.
  Editor.Edit();
  for (const auto& [name, value, isLocation] : fields) {
    const QString field = QLatin1String(name);
    // An empty value never erases a field. With "QTH" already filled and replacing off, the
    // callbook's value is dropped; with replacing on it is written, unless the station is
    // portable.
    if (!value.isEmpty() && (location || !isLocation) && (replace || Editor.FieldText(field).isEmpty())) {
      Editor.SetFieldText(field, value);
    }
  }
}
