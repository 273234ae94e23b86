#include "ui/gui/QSOEntryForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/gui/EditQZ.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/TranslateKeyToLatin.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<TQSOEntryForm> GQSOEntryForm;

// clMoneyGreen, the default background of a line field.
const QColor MoneyGreen(0xC0, 0xDC, 0xC0);

TEditQZ* NewLineField(const QString& Name, QWidget* Parent)
{
  auto* edit = new TEditQZ(Parent);
  edit->setObjectName(Name);
  edit->SetBorderStyle(bsNone);
  edit->SetWantReturns(false);
  edit->SetWantTabs(true);  // Tab reaches the window's key handling
  edit->SetColor(MoneyGreen);
  edit->setFocusPolicy(Qt::StrongFocus);
  return edit;
}

QLabel* NewLineLabel(const QString& Name, QWidget* Parent)
{
  auto* label = new QLabel(Parent);
  label->setObjectName(Name);
  label->setProperty("Tag", 555);  // the language loader leaves it alone
  return label;
}

}  // namespace

// The log field a line field is bound to (its Tag).
static int EditTag(const TEditQZ* Edit)
{
  return Edit->property("Tag").toInt();
}

// ------------------------------------------------------------------ one line

TLineEditFrame::TLineEditFrame(TQSOEditFrameType Type, int Number, QWidget* Parent)
    : QWidget(Parent), FQSOEditFrameType(Type), FrameNumber(Number)
{
  setObjectName(EntryLineName(Number));
  Dop1Edit = NewLineField(EntryFieldName(Number, 0), this);
  Dop2Edit = NewLineField(EntryFieldName(Number, 1), this);
  if (Type == qefCallFrame) {
    Dop1Edit->SetCharCase(ecUpperCase);
    Dop2Edit->SetCharCase(ecUpperCase);
    SaveButton = new QToolButton(this);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setAutoRaise(true);
    SaveButton->setText(QStringLiteral("✓"));
    SaveButton->setFocusPolicy(Qt::NoFocus);
  } else {
    Dop1Label = NewLineLabel(EntryLabelName(Number, 0), this);
    Dop2Label = NewLineLabel(EntryLabelName(Number, 1), this);
  }
}

void TLineEditFrame::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  LayoutControls();
}

void TLineEditFrame::LayoutControls()
{
  const int w = width();
  const int h = height();
  const bool second = Binding2.Visible;
  Dop2Edit->setVisible(second);
  if (FQSOEditFrameType == qefCallFrame) {
    Dop1Edit->setGeometry(1, 0, second ? w / 2 - 1 - 20 - 1 : w - 20 - 2, h - 1);
    SaveButton->setGeometry(Dop1Edit->geometry().right() + 1, 0, 20, h - 1);
    if (second) {
      const int left = SaveButton->geometry().right() + 2;
      Dop2Edit->setGeometry(left, 0, w - 1 - left, h - 1);
    }
    return;
  }
  Dop2Label->setVisible(second);
  Dop1Label->adjustSize();
  Dop2Label->adjustSize();
  Dop1Label->move(1, (h - Dop1Label->height()) / 2);
  const int left1 = 1 + Label1Width;
  Dop1Edit->setGeometry(left1, 0, second ? w / 2 - left1 - 1 : w - 1 - left1, h - 1);
  if (second) {
    Dop2Label->move(w / 2 + 1, (h - Dop2Label->height()) / 2);
    const int left2 = w / 2 + 1 + Label2Width;
    Dop2Edit->setGeometry(left2, 0, w - 1 - left2, h - 1);
  }
}

// ------------------------------------------------------------------ the window

TQSOEntryForm::TQSOEntryForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FModule(Module), FSave(Save), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("QSOEntryForm"));
  SetCaption(QStringLiteral("QSO Entry"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  InfoPanel = new QWidget(body);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  auto* infoLayout = new QVBoxLayout(InfoPanel);
  infoLayout->setContentsMargins(2, 1, 2, 1);
  infoLayout->setSpacing(0);
  CountryLabel = new QLabel(InfoPanel);
  AzDistLatLonLabel = new QLabel(InfoPanel);
  WAZITUSunSetLabel = new QLabel(InfoPanel);
  CountryLabel->setObjectName(QStringLiteral("CountryLabel"));
  AzDistLatLonLabel->setObjectName(QStringLiteral("AzDistLatLonLabel"));
  WAZITUSunSetLabel->setObjectName(QStringLiteral("WAZITUSunSetLabel"));
  for (QLabel* label : {CountryLabel, AzDistLatLonLabel, WAZITUSunSetLabel}) {
    infoLayout->addWidget(label);
  }
  InfoPanel->setAutoFillBackground(true);
  layout->addWidget(InfoPanel);

  auto* callLabels = new QWidget(body);
  callLabels->setObjectName(QStringLiteral("CallLabelsPanel"));
  auto* callLabelsLayout = new QHBoxLayout(callLabels);
  callLabelsLayout->setContentsMargins(2, 0, 2, 0);
  CallLabel = new QLabel(QStringLiteral("Call"), callLabels);
  CallLabel->setObjectName(QStringLiteral("CallLabel"));
  CallCaptionLabel = new QLabel(callLabels);
  CallCaptionLabel->setObjectName(QStringLiteral("CallCaptionLabel"));
  CallCaptionLabel->hide();
  NextCallLabel = new QLabel(QStringLiteral("Next Call"), callLabels);
  NextCallLabel->setObjectName(QStringLiteral("NextCallLabel"));
  callLabelsLayout->addWidget(CallLabel);
  callLabelsLayout->addWidget(CallCaptionLabel);
  callLabelsLayout->addStretch();
  callLabelsLayout->addWidget(NextCallLabel);
  callLabelsLayout->addStretch();
  layout->addWidget(callLabels);

  FramesPanel = new QWidget(body);
  FramesPanel->setObjectName(QStringLiteral("FramesPanel"));
  FFramesLayout = new QVBoxLayout(FramesPanel);
  FFramesLayout->setContentsMargins(0, 0, 0, 0);
  FFramesLayout->setSpacing(1);
  layout->addWidget(FramesPanel, 1);

  CallsListBox = new QListWidget(body);
  CallsListBox->setObjectName(QStringLiteral("CallsListBox"));
  CallsListBox->hide();

  BottomPanel = new QStatusBar(body);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setSizeGripEnabled(false);
  for (QLabel*& panel : BottomPanels) {
    panel = new QLabel(BottomPanel);
    BottomPanel->addWidget(panel);
  }
  layout->addWidget(BottomPanel);
  setCentralWidget(body);

  ReadCheckItems();
  SearchInLocalBaseTimer.setSingleShot(false);
  SearchInLocalBaseTimer.setInterval(
      FViewSettings ? FViewSettings->ReadInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"), 100)
                    : 100);
  connect(&SearchInLocalBaseTimer, &QTimer::timeout, this, [this] { SearchInLocalBaseTimerTimer(); });
  BuildLines(ReadLineEditCount(FViewSettings));
  resize(420, 360);
  GQSOEntryForm = this;
}

TQSOEntryForm::~TQSOEntryForm()
{
  SearchInLocalBaseTimer.stop();
  WriteCheckItems();
  if (FViewSettings) {
    FViewSettings->WriteInteger(QSOEntrySection, QStringLiteral("SearchInLocalBaseTimeout"),
                                SearchInLocalBaseTimer.interval());
  }
}

void TQSOEntryForm::ReadCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  const QString section = QSOEntrySection;
  CheckStateCountyMenu = FViewSettings->ReadBool(section, QStringLiteral("CheckStateCountyMenu_Checked"), true);
  SetDateTimeQSOMenu = FViewSettings->ReadBool(section, QStringLiteral("SetDateTimeQSOMenu_Checked"), false);
  EnterSaveQSOMenu = FViewSettings->ReadBool(section, QStringLiteral("EnterSaveQSOMenu_Checked"), false);
}

void TQSOEntryForm::WriteCheckItems()
{
  if (!FViewSettings) {
    return;
  }
  const QString section = QSOEntrySection;
  FViewSettings->WriteBool(section, QStringLiteral("CheckStateCountyMenu_Checked"), CheckStateCountyMenu);
  FViewSettings->WriteBool(section, QStringLiteral("SetDateTimeQSOMenu_Checked"), SetDateTimeQSOMenu);
  FViewSettings->WriteBool(section, QStringLiteral("EnterSaveQSOMenu_Checked"), EnterSaveQSOMenu);
}

void TQSOEntryForm::BuildLines(int Count)
{
  for (TLineEditFrame* frame : FLineEditFrames) {
    delete frame;
  }
  FLineEditFrames.clear();
  int maxLabel1 = 0;
  int maxLabel2 = 0;
  for (int n = 0; n < Count; ++n) {
    auto* frame = new TLineEditFrame(n == 0 ? qefCallFrame : qefEditFrame, n, FramesPanel);
    frame->Binding1 = ReadEntryFieldBinding(FViewSettings, n, 0);
    frame->Binding2 = ReadEntryFieldBinding(FViewSettings, n, 1);
    frame->Dop1Edit->setProperty("Tag", frame->Binding1.Tag);
    frame->Dop2Edit->setProperty("Tag", frame->Binding2.Tag);
    frame->Dop1Edit->Tags = frame->Binding1.TabOrder;
    frame->Dop2Edit->Tags = frame->Binding2.TabOrder;
    for (TEditQZ* edit : {frame->Dop1Edit, frame->Dop2Edit}) {
      edit->OnKeyDown = [this](TEditQZ* Sender, int& Key, Qt::KeyboardModifiers Shift) {
        FormKeyDown(Sender, Key, Shift);
      };
    }
    if (n > 0) {
      const QString section = QSOEntrySection;
      const auto caption = [&](int Side, int Tag) {
        const QString fallback = Tag > 0 ? GetFieldTagName(Tag) : QString();
        return FViewSettings ? FViewSettings->ReadString(section, EntryLabelName(n, Side) + "_Caption", fallback)
                             : fallback;
      };
      frame->Dop1Label->setText(caption(0, frame->Binding1.Tag));
      frame->Dop2Label->setText(caption(1, frame->Binding2.Tag));
      ApplyFieldHandlers(frame->Dop1Edit);
      ApplyFieldHandlers(frame->Dop2Edit);
      maxLabel1 = std::max(maxLabel1, frame->Dop1Label->sizeHint().width() + 3);
      maxLabel2 = std::max(maxLabel2, frame->Dop2Label->sizeHint().width() + 3);
    }
    FFramesLayout->addWidget(frame);
    FLineEditFrames.push_back(frame);
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    frame->Label1Width = maxLabel1;
    frame->Label2Width = maxLabel2;
  }
  TLineEditFrame* callLine = FLineEditFrames.front();
  CallEdit = callLine->Dop1Edit;
  NextCallEdit = callLine->Dop2Edit;
  SaveButton = callLine->SaveButton;
  NextCallLabel->setVisible(callLine->Binding2.Visible);
  TLatinKeyFilter::Install(CallEdit, lkmCall);
  connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(SaveButton); });
  CallEdit->OnChange = [this](TEditQZ* Sender) {
    if (FCallChangeAttached && !FUpdating) {
      CallEditChange(Sender);
    }
  };
  for (TEditQZ* edit : TabOrderList()) {
    RestoreValueForEdit(edit);
  }
}

void TQSOEntryForm::ApplyFieldHandlers(TEditQZ* Edit)
{
  const int field = EditTag(Edit);
  Edit->SetMaxLength(field > 0 && field < FieldTagCount ? FieldTags[size_t(field)].Size : 0);
  const bool upper = field == efVia || field == efOperator || field == efIOTA || field == efMyIOTA ||
                     field == efWWLoc || field == efMyLocator || field == efState || field == efMyState || field == 47;
  Edit->SetCharCase(upper ? ecUpperCase : ecNormal);
  Edit->OnChange = nullptr;
  if (field == efName || (field == efQTH)) {
    Edit->OnChange = [this](TEditQZ* Sender) {
      const QString text = Sender->Text();
      const QString capitalised = CapitalizeNameText(text);
      if (!FUpdating && capitalised != text) {
        const int caret = Sender->SelStart();
        SetFieldText(Sender, capitalised);
        Sender->SetSelStart(caret);
      }
    };
  }
  if (field == efWWLoc) {
    Edit->OnChange = [this](TEditQZ*) { InfoLabelsCaption(); };
  }
  if (field == efWWLoc || field == efMyLocator) {
    TLatinKeyFilter::Install(Edit, lkmLocator);
  }
}

std::vector<TEditQZ*> TQSOEntryForm::TabOrderList() const
{
  std::vector<TEditQZ*> list;
  for (TLineEditFrame* frame : FLineEditFrames) {
    list.push_back(frame->Dop1Edit);
    list.push_back(frame->Dop2Edit);
  }
  std::stable_sort(list.begin(), list.end(), [](TEditQZ* A, TEditQZ* B) { return A->Tags < B->Tags; });
  return list;
}

// ---------------------------------------------------------------- by log field

TEditQZ* TQSOEntryForm::FindEditForLogField(int FieldIdent) const
{
  for (TLineEditFrame* frame : FLineEditFrames) {
    if (EditTag(frame->Dop1Edit) == FieldIdent) {
      return frame->Dop1Edit;
    }
    if (frame->Binding2.Visible && EditTag(frame->Dop2Edit) == FieldIdent) {
      return frame->Dop2Edit;
    }
  }
  return nullptr;
}

QString TQSOEntryForm::GetTextFromEditForLogField(int FieldIdent) const
{
  const TEditQZ* edit = FindEditForLogField(FieldIdent);
  return edit ? edit->Text() : QString();
}

void TQSOEntryForm::SetTextForEditForLogField(int FieldIdent, const QString& Text, bool OnlyIfEmpty,
                                              bool NotUseOnChangeEvent)
{
  TEditQZ* edit = FindEditForLogField(FieldIdent);
  if (!edit || (OnlyIfEmpty && !edit->Text().isEmpty())) {
    return;
  }
  const qint32 size = FieldIdent > 0 && FieldIdent < FieldTagCount ? FieldTags[size_t(FieldIdent)].Size : 0;
  const QString text = size > 0 ? Text.left(size) : Text;
  if (NotUseOnChangeEvent) {
    SetFieldText(edit, text);
  } else {
    edit->SetText(text);
  }
  edit->SetSelStart(int(text.size()));
}

void TQSOEntryForm::GetVisibleLogFields(QStringList& Fields) const
{
  Fields.clear();
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop1Edit), 0));
    if (FLineEditFrames[n]->Binding2.Visible) {
      Fields << GetFieldTagName(std::max(EditTag(FLineEditFrames[n]->Dop2Edit), 0));
    }
  }
}

QString TQSOEntryForm::FindFieldNameForEdit(TEditQZ* Edit) const
{
  return Edit && EditTag(Edit) >= 0 && EditTag(Edit) < FieldTagCount ? GetFieldTagName(EditTag(Edit)) : QString();
}

void TQSOEntryForm::RestoreValueForEdit(TEditQZ* Edit)
{
  if (Edit != CallEdit && Edit != NextCallEdit) {
    SetFieldText(Edit, ResetValueForField(EditTag(Edit)));
  }
}

void TQSOEntryForm::SetFieldText(TEditQZ* Edit, const QString& Text)
{
  const bool updating = FUpdating;
  FUpdating = true;
  Edit->SetText(Text);
  FUpdating = updating;
}

// ------------------------------------------------------------------ call input

void TQSOEntryForm::SetAutoInsertData(bool Value)
{
  FAutoInsertData = Value;
  QFont font = CallLabel->font();
  font.setUnderline(!Value);
  CallLabel->setFont(font);
}

void TQSOEntryForm::ResetEntry()
{
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    TLineEditFrame* frame = FLineEditFrames[n];
    if (frame->Binding1.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop1Edit);
    }
    if (frame->Binding2.Visible && frame->Binding2.ClearFlag == 0) {
      RestoreValueForEdit(frame->Dop2Edit);
    }
  }
  const QString report = GetDefaultReport(ActiveEntryRadio().Mode);
  for (int field : {int(efRSTS), int(efRSTR)}) {
    if (TEditQZ* edit = FindEditForLogField(field)) {
      SetFieldText(edit, report);
    }
  }
}

void TQSOEntryForm::CallEditChange(QObject* Sender)
{
  Q_UNUSED(Sender);
  SearchInLocalBaseTimer.stop();
  CallCaptionLabel->hide();
  CallCaptionLabel->clear();
  if (FAutoInsertData) {
    if (CallEdit->Text().isEmpty() && NextCallEdit->isVisible() && !NextCallEdit->Text().isEmpty()) {
      SetFieldText(CallEdit, NextCallEdit->Text());
      SetFieldText(NextCallEdit, QString());
    }
    if (CallEdit->Text().isEmpty() && TakeQueuedCall) {
      SetFieldText(CallEdit, TakeQueuedCall(FPreviousCall));
    }
    CallsListBox->hide();
    ResetEntry();
    if (isActiveWindow()) {
      CallEdit->setFocus();
    }
    CallEdit->SetColor(MoneyGreen);
    if (!CallEdit->Text().isEmpty()) {
      SearchInLocalBaseTimer.start();
    }
  }
  FPreviousCall = CallEdit->Text();
  InfoLabelsCaption();
  CallEdit->update();
}

void TQSOEntryForm::ClearInfoLabes()
{
  for (QLabel* label : {CountryLabel, AzDistLatLonLabel, WAZITUSunSetLabel}) {
    label->clear();
  }
  for (QLabel* panel : BottomPanels) {
    panel->clear();
  }
}

void TQSOEntryForm::InfoLabelsCaption()
{
  ClearInfoLabes();
  const TCallInfoTexts texts =
      MakeCallInfoTexts(CallEdit->Text(), GetTextFromEditForLogField(efWWLoc), P150C, false, NowUTC());
  CountryLabel->setText(texts.CountryLabel);
  AzDistLatLonLabel->setText(texts.AzDistLatLon);
  WAZITUSunSetLabel->setText(texts.WAZITUSunSet);
  BottomPanels[0]->setText(texts.Panel0);
  BottomPanels[1]->setText(texts.Panel1);
  BottomPanels[2]->setText(texts.Panel2);
}

void TQSOEntryForm::SearchInLocalBaseTimerTimer()
{
  SearchInLocalBaseTimer.stop();
  const QString call = CallEdit->Text();
  if (call.size() < 3) {
    CallsListBox->hide();
    return;
  }
  // The worked-before mark: a QSO with this call on the same band and mode
  // colours the call light red.
  const TEntryRadioState radio = ActiveEntryRadio();
  if (FModule.LogName().isEmpty()) {
    return;
  }
  try {
    TSqlStatement query =
        FModule.LogConnection.Prepare("SELECT 1 FROM " + QuoteSqlName(FModule.LogName()) +
                                      " WHERE Call = :Call AND BandADIF = :Band AND Mode = :Mode LIMIT 1");
    query.Bind(QStringLiteral(":Call"), call);
    query.Bind(QStringLiteral(":Band"), GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0));
    query.Bind(QStringLiteral(":Mode"), radio.Mode);
    if (query.Step()) {
      CallEdit->SetColor(QColor(255, 134, 126));
    }
  } catch (const TSqlError& E) {
    ShowExceptionInfo(this, E);
  }
}

// ---------------------------------------------------------------------- saving

TEntryFieldTexts TQSOEntryForm::EntryFieldTexts() const
{
  TEntryFieldTexts texts;
  texts << qMakePair(int(efCall), CallEdit->Text());
  for (size_t n = 1; n < FLineEditFrames.size(); ++n) {
    texts << qMakePair(EditTag(FLineEditFrames[n]->Dop1Edit), FLineEditFrames[n]->Dop1Edit->Text());
    if (FLineEditFrames[n]->Binding2.Visible) {
      texts << qMakePair(EditTag(FLineEditFrames[n]->Dop2Edit), FLineEditFrames[n]->Dop2Edit->Text());
    }
  }
  return texts;
}

bool TQSOEntryForm::RunChecks() const
{
  return CheckEntryFields(CallEdit->Text(), GetTextFromEditForLogField(efState), GetTextFromEditForLogField(efCounty),
                          GetTextFromEditForLogField(efIOTA), CheckStateCountyMenu);
}

qint64 TQSOEntryForm::InsertSave()
{
  if (!RunChecks()) {
    return -1;
  }
  TQSOEntrySaver saver(FModule, FSave);
  if (SetDateTimeQSOMenu && ShowSetDateTimeDialog) {
    TEntryDateTimeBandMode values;
    if (!ShowSetDateTimeDialog(values)) {
      return -1;
    }
    return saver.InsertQSO(EntryFieldTexts(), ActiveEntryRadio(), &values);
  }
  return saver.InsertQSO(EntryFieldTexts(), ActiveEntryRadio(), nullptr);
}

qint64 TQSOEntryForm::EditSave()
{
  if (!RunChecks()) {
    return -1;
  }
  TQSOEntrySaver saver(FModule, FSave);
  TEntryDateTimeBandMode values;
  const bool dialog = SetDateTimeQSOMenu && ShowSetDateTimeDialog && ShowSetDateTimeDialog(values);
  return saver.UpdateQSO(FEditKey, EntryFieldTexts(), ActiveEntryRadio(), dialog ? &values : nullptr);
}

qint64 TQSOEntryForm::SaveQSO()
{
  qint64 result = -1;
  if (!CallEdit->Text().isEmpty()) {
    try {
      result = FEditMode ? EditSave() : InsertSave();
    } catch (const TSqlError& E) {
      ShowExceptionInfo(this, E);
      result = -1;
    }
  }
  SetAutoInsertData(true);
  if (result >= 0 && !FEditMode) {
    CallEdit->SetText(QString());
    if (!FCallChangeAttached) {
      CallEditChange(nullptr);
    }
  }
  return result;
}

void TQSOEntryForm::SaveButtonClick(QObject* Sender)
{
  const qint64 key = SaveQSO();
  if (key >= 0 && Sender && Sender->objectName() == QLatin1String("SaveAndToPrintButton")) {
    TQSOEntrySaver(FModule, FSave).MarkForPrint(key);
  }
}

void TQSOEntryForm::LoadRecord()
{
  TLogRecord values;
  if (FEditKey < 0 || !ReadLogRow(FModule, FEditKey, values)) {
    return;
  }
  for (TLineEditFrame* frame : FLineEditFrames) {
    for (TEditQZ* edit : {frame->Dop1Edit, frame->Dop2Edit}) {
      if (EditTag(edit) > 0 && EditTag(edit) < FieldTagCount && (edit == frame->Dop1Edit || frame->Binding2.Visible)) {
        SetFieldText(edit, values[size_t(EditTag(edit))].toString());
      }
    }
  }
  CallEdit->setFocus();
  CallEdit->SetSelStart(int(CallEdit->Text().size()));
  InfoLabelsCaption();
}

void TQSOEntryForm::MoveEditRecord(int Step)
{
  const int row = std::clamp(FModule.RecNo() + Step, 0, std::max(FModule.RecordCount() - 1, 0));
  if (!FModule.MoveTo(row)) {
    return;
  }
  TLogRecord values;
  FModule.LogDataSet.GetRecord(values);
  FEditKey = values[0].toLongLong();
  LoadRecord();
}

void TQSOEntryForm::SetEditMode(bool Value)
{
  FEditMode = Value;
  QPalette palette = InfoPanel->palette();
  if (Value) {
    palette.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // clSkyBlue
    InfoPanel->setPalette(palette);
    SetCaption(QStringLiteral("Edit mode!"));
    MoveEditRecord(FModule.RecordCount());  // the last record
    return;
  }
  InfoPanel->setPalette(QPalette());
  SetCaption(QStringLiteral("QSO Entry"));
  FEditKey = -1;
  CallEdit->SetText(QString());
}

// ------------------------------------------------------------------------ keys

bool TQSOEntryForm::CallFieldCommand()
{
  // Commands typed into the call field come with the radio and keyer
  // commands; no command applies yet.
  return false;
}

void TQSOEntryForm::MoveFocus(bool Forward)
{
  const std::vector<TEditQZ*> list = TabOrderList();
  const auto focused = std::find(list.begin(), list.end(), focusWidget());
  const int count = int(list.size());
  int start = focused == list.end() ? (Forward ? count - 1 : 0) : int(focused - list.begin());
  for (int step = 1; step <= count; ++step) {
    TEditQZ* edit = list[size_t(((start + (Forward ? step : -step)) % count + count) % count)];
    const bool tabStop = edit == CallEdit || edit->isVisible();
    if (tabStop && edit->isVisibleTo(this)) {
      edit->setFocus(Qt::TabFocusReason);
      edit->SelectAll();
      return;
    }
  }
}

void TQSOEntryForm::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)
{
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  const bool shift = Shift.testFlag(Qt::ShiftModifier);
  switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      MoveFocus(!(shift || Key == Qt::Key_Backtab));
      Key = 0;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Key = 0;
      if (ctrl) {
        SaveQSO();
      } else if (shift) {
        if (SaveQSO() >= 0) {
          close();
        }
      } else if (Sender == CallEdit && CallFieldCommand()) {
        break;
      } else if (EnterSaveQSOMenu && !CallEdit->Text().isEmpty()) {
        SaveQSO();
      } else {
        MoveFocus(true);
      }
      break;
    case Qt::Key_Escape:
      if (FEditMode) {
        SetEditMode(false);
        Key = 0;
      } else if (CallsListBox->isVisible()) {
        CallsListBox->hide();
        Key = 0;
      }
      break;
    case Qt::Key_Q:
      if (ctrl) {
        FEditMode ? MoveEditRecord(-1) : SetEditMode(true);
        Key = 0;
      }
      break;
    case Qt::Key_A:
      if (ctrl && FEditMode) {
        MoveEditRecord(1);
        Key = 0;
      }
      break;
    case Qt::Key_Delete:
      if (ctrl) {
        CallEdit->SetText(QString());
        Key = 0;
      }
      break;
    case Qt::Key_Space:
      if (Sender == CallEdit && NextCallEdit->isVisible()) {
        NextCallEdit->setFocus();
        NextCallEdit->SetSelStart(int(NextCallEdit->Text().size()));
        Key = 0;
      } else if (Sender == NextCallEdit) {
        CallEdit->setFocus();
        CallEdit->SetSelStart(int(CallEdit->Text().size()));
        Key = 0;
      }
      break;
    case Qt::Key_PageDown:
      if (Sender == CallEdit) {
        SearchInLocalBaseTimerTimer();
        Key = 0;
      }
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------------- life cycle

void TQSOEntryForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  QList<QPair<int, TEntryFieldBinding>> fields;
  for (TLineEditFrame* frame : FLineEditFrames) {
    fields << qMakePair(frame->FrameNumber, frame->Binding1) << qMakePair(frame->FrameNumber, frame->Binding2);
  }
  for (const QString& warning : DoubledFieldWarnings(fields)) {
    MSG(warning, QStringLiteral("Warning!"), mbOK | mbIconError);
  }
  FCallChangeAttached = true;
  InfoLabelsCaption();
}

void TQSOEntryForm::closeEvent(QCloseEvent* Event)
{
  TCaptionPanelForm::closeEvent(Event);
  if (Event->isAccepted()) {
    deleteLater();
  }
}

TQSOEntryForm* QSOEntryForm()
{
  return GQSOEntryForm.data();
}

namespace {

// The dialog's starting state: the log's current QSO, the active radio.
TQSOEntryDateTimeSource EntryDateTimeSource(TLogDataModule& Module)
{
  TQSOEntryDateTimeSource source;
  if (const TLogField* date = Module.LogDataSet.FindField(QStringLiteral("DateQSO")); date && !date->Value().isNull()) {
    source.LastQSODate = SerialToDate(date->Value().toDouble());
  }
  if (const TLogField* time = Module.LogDataSet.FindField(QStringLiteral("TimeQSO")); time && !time->Value().isNull()) {
    source.LastQSOTime = SerialToDateTime(time->Value().toDouble()).time();
  }
  const TEntryRadioState radio = ActiveEntryRadio();
  source.FreqTxHz = radio.TxFreqHz;
  source.RadioMode = radio.Mode;
  source.BandDisplay = GetBandADIFFromFreq(double(radio.TxFreqHz) / 1000000.0);
  return source;
}

bool ShowEntryDateTimeDialog(QWidget* Entry, TLogDataModule& Module, TQZIniFile* ViewSettings,
                             TEntryDateTimeBandMode& Values)
{
  TSetQSOEntryDateTimeForm dialog(EntryDateTimeSource(Module), ViewSettings, Entry);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  const TQSOEntryDateTimeValues chosen = dialog.Values();
  Values.BeginDate = DateToSerial(chosen.BeginDate);
  Values.BeginTime = TimeToSerial(chosen.BeginTime);
  Values.EndDate = DateToSerial(chosen.EndDate);
  Values.EndTime = TimeToSerial(chosen.EndTime);
  Values.Band = chosen.Band;
  Values.FreqMHz = chosen.Freq;
  Values.Mode = chosen.Mode;
  Values.SubMode = chosen.SubMode;
  return true;
}

}  // namespace

void RegisterQSOEntryForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQSOSave*()> SaveOf,
                          std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("TQSOEntryForm"), [=](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    TQSOSave* save = SaveOf ? SaveOf() : nullptr;
    if (!module || !save || GQSOEntryForm) {
      return GQSOEntryForm.data();
    }
    TQZIniFile* viewSettings = ViewSettingsOf ? ViewSettingsOf() : nullptr;
    auto* entry = new TQSOEntryForm(*module, *save, viewSettings, Owner);
    entry->ShowSetDateTimeDialog = [entry, module, viewSettings](TEntryDateTimeBandMode& Values) {
      return ShowEntryDateTimeDialog(entry, *module, viewSettings, Values);
    };
    entry->TakeQueuedCall = TakeCallFromQueue;
    return entry;
  });
}
