/*
 * Lets the user correct the times, frequency, band, mode and sub-mode of a QSO and returns them as
 * one value struct. The constructor builds the controls and restores the remembered state; showing
 * the window then fills the lists and sets the start values, in that order. A change of the
 * frequency text also rewrites the band. One event filter gives Enter and Esc to the frequency
 * list while it is open and to the dialog otherwise. accept() ends the dialog only when the four
 * date and time editors hold real values, and Values() is meant to be read after that.
 */
#include "ui/gui/SetQSOEntryDateTimeForm.h"

#include "Utils/MessageBox.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills the sub-mode list each time it drops down.
class TSubModeComboBox : public QComboBox {
public:
  using QComboBox::QComboBox;
  // Called just before the list opens; while it is empty the box acts as a plain combo box.
  std::function<void()> OnDropDown;

  void showPopup() override
  {
    if (OnDropDown) {
      OnDropDown();
    }
    // The base call comes last, so the popup opens with the items the callback has just put in.
    QComboBox::showPopup();
  }
};

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both have
// to be tested.
bool IsEnterKey(const QKeyEvent* Event)
{
  return Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
}

// Minutes are the finest step: 14:07:35 is shown as 14:07 and read back without its seconds.
const QString TimeEditFormat = QStringLiteral("HH:mm");

template <typename TEdit>
TEdit* NewDateTimeEdit(QWidget* Parent, const QString& Name, const QString& Hint, const QString& Format)
{
  auto* edit = new TEdit(Format, Parent);
  edit->setObjectName(Name);
  // The hint is also the field name in the refusal message of accept(), so it must stay readable
  // as a name.
  edit->setToolTip(Hint);
  return edit;
}

QComboBox* NewComboBox(QComboBox* Box, const QString& Name, const QString& Hint)
{
  Box->setObjectName(Name);
  Box->setToolTip(Hint);
  Box->setEditable(true);
  // Typed text is not added to the list, but currentText() still returns it, so a value outside
  // the list gets through to Values().
  Box->setInsertPolicy(QComboBox::NoInsert);
  return Box;
}

}  // namespace

TMaskedDateTimeEdit::TMaskedDateTimeEdit(const QString& Format, QWidget* Parent) : QLineEdit(Parent), FFormat(Format)
{
  setInputMask(EditMaskOf(Format));
}

void TMaskedDateEdit::setDate(const QDate& Date)
{
  // An invalid date turns into an empty string, which leaves the mask blank.
  setText(Date.toString(FFormat));
}

QDate TMaskedDateEdit::date() const
{
  // displayText() keeps the blanks of the mask, which text() strips, so the digits of a
  // half-filled date stay in their places.
  return ReadEditDate(displayText(), FFormat, NowUTC().date());
}

void TMaskedTimeEdit::setTime(const QTime& Time)
{
  setText(Time.toString(FFormat));
}

QTime TMaskedTimeEdit::time() const
{
  return ReadEditTime(displayText(), FFormat);
}

TSetQSOEntryDateTimeForm::TSetQSOEntryDateTimeForm(const TQSOEntryDateTimeSource& Source, TQZIniFile* ViewSettings,
                                                   QWidget* Parent)
    : QDialog(Parent, Qt::Tool), FSource(Source), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("SetQSOEntryDateTimeForm"));
  setWindowTitle(QStringLiteral("Set Date/Time/Band/Mode"));
  BuildControls();
  // BuildControls() has to run first, because the restored check state needs its box. showEvent()
  // later reads that box to choose the start values.
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {QStringLiteral("LastQSOCheckBox.Checked")});
}

TSetQSOEntryDateTimeForm::~TSetQSOEntryDateTimeForm()
{
  // This body runs before Qt deletes the child widgets, so the check box can still be read. The
  // settings object must therefore outlive the window.
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {QStringLiteral("LastQSOCheckBox.Checked")});
}

void TSetQSOEntryDateTimeForm::BuildControls()
{
  auto* layout = new QFormLayout(this);
  layout->addRow(new QLabel(QStringLiteral("BeginQSO"), this));
  DateBeginEdit = NewDateTimeEdit<TMaskedDateEdit>(this, QStringLiteral("DateBeginEdit"),
                                                   QStringLiteral("Begin QSO date"), FSource.DateFormat);
  TimeBeginEdit = NewDateTimeEdit<TMaskedTimeEdit>(this, QStringLiteral("TimeBeginEdit"),
                                                   QStringLiteral("Begin QSO time"), TimeEditFormat);
  layout->addRow(DateBeginEdit, TimeBeginEdit);
  layout->addRow(new QLabel(QStringLiteral("EndQSO"), this));
  DateEndEdit = NewDateTimeEdit<TMaskedDateEdit>(this, QStringLiteral("DateEndEdit"), QStringLiteral("End QSO date"),
                                                 FSource.DateFormat);
  TimeEndEdit = NewDateTimeEdit<TMaskedTimeEdit>(this, QStringLiteral("TimeEndEdit"), QStringLiteral("End QSO time"),
                                                 TimeEditFormat);
  layout->addRow(DateEndEdit, TimeEndEdit);
  LastQSOCheckBox = new QCheckBox(QStringLiteral("Last QSO date/time"), this);
  LastQSOCheckBox->setObjectName(QStringLiteral("LastQSOCheckBox"));
  layout->addRow(LastQSOCheckBox);
  FreqEdit = new TFloatSpinEditQZ(this);
  FreqEdit->setObjectName(QStringLiteral("FreqEdit"));
  FreqEdit->SetDecimal(4);
  FreqEdit->SetIncrement(1);
  FreqEdit->installEventFilter(this);
  // FreqChanged() writes to BandEdit, which is created further down, so nothing may change the
  // frequency text between this line and that one.
  connect(FreqEdit, &QLineEdit::textChanged, this, [this]() { FreqChanged(); });
  layout->addRow(QStringLiteral("Freq"), FreqEdit);
  // The list lies over the frequency field while shown.
  FreqListBox = new QListWidget(this);
  FreqListBox->setObjectName(QStringLiteral("FreqListBox"));
  FreqListBox->setToolTip(QStringLiteral("Freq"));
  FreqListBox->hide();
  FreqListBox->installEventFilter(this);
  connect(FreqListBox, &QListWidget::itemClicked, this, [this]() { FreqListChoose(); });
  BandEdit = NewComboBox(new QComboBox(this), QStringLiteral("BandEdit"), QStringLiteral("Band"));
  layout->addRow(QStringLiteral("Band"), BandEdit);
  ModeEdit = NewComboBox(new QComboBox(this), QStringLiteral("ModeEdit"), QStringLiteral("Mode"));
  layout->addRow(QStringLiteral("Mode"), ModeEdit);
  auto* subMode = new TSubModeComboBox(this);
  subMode->OnDropDown = [this]() { FillSubModes(); };
  SubModeEdit = NewComboBox(subMode, QStringLiteral("SubModeEdit"), QStringLiteral("SubMode"));
  layout->addRow(QStringLiteral("SubMode"), SubModeEdit);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  layout->addRow(OKButton);
  // Key preview: Enter and Esc reach the window from every control.
  for (QWidget* child : findChildren<QWidget*>()) {
    // The search covers the whole widget tree, including the line edits inside the combo boxes.
    // The two left out have the filter already.
    if (child != FreqEdit && child != FreqListBox) {
      child->installEventFilter(this);
    }
  }
}

// Refilling an editable combo box changes its edit text, so ApplyValues() must run after this and
// not before.
void TSetQSOEntryDateTimeForm::FillLists()
{
  QStringList bands;
  FillBandADIFList(bands, true);
  BandEdit->clear();
  BandEdit->addItems(bands);
  QStringList freqs;
  FillBandList(freqs, true);
  FreqListBox->clear();
  FreqListBox->addItems(freqs);
  QStringList modes;
  FillModeList(modes, true);
  ModeEdit->clear();
  ModeEdit->addItems(modes);
}

void TSetQSOEntryDateTimeForm::ApplyValues(const TQSOEntryDateTimeValues& Values)
{
  DateBeginEdit->setDate(Values.BeginDate);
  TimeBeginEdit->setTime(Values.BeginTime);
  DateEndEdit->setDate(Values.EndDate);
  TimeEndEdit->setTime(Values.EndTime);
  // A changed text fires FreqChanged(), which writes BandEdit, so this line has to stay ahead of
  // the band.
  FreqEdit->SetValue(Values.Freq);
  // The band display of the entry wins over the band of the frequency.
  BandEdit->setEditText(Values.Band);
  ModeEdit->setEditText(Values.Mode);
  SubModeEdit->setEditText(Values.SubMode);
}

// An editor with an impossible date or time gives an invalid QDate or QTime here; after a
// successful accept() the four are known to be valid.
TQSOEntryDateTimeValues TSetQSOEntryDateTimeForm::Values() const
{
  TQSOEntryDateTimeValues values;
  values.BeginDate = DateBeginEdit->date();
  values.BeginTime = TimeBeginEdit->time();
  values.EndDate = DateEndEdit->date();
  values.EndTime = TimeEndEdit->time();
  values.Freq = FreqEdit->Value();
  values.Band = BandEdit->currentText();
  values.Mode = ModeEdit->currentText();
  values.SubMode = SubModeEdit->currentText();
  return values;
}

void TSetQSOEntryDateTimeForm::accept()
{
  const std::initializer_list<TMaskedDateTimeEdit*> edits = {DateBeginEdit, TimeBeginEdit, DateEndEdit, TimeEndEdit};
  for (TMaskedDateTimeEdit* edit : edits) {
    // The check stops at the first bad editor, with a text such as: End QSO date: "31.02.2026" is
    // not a valid date! Returning without the base call keeps the window open.
    if (!edit->HoldsValue()) {
      MSG(edit->toolTip() + ": \"" + edit->displayText() + "\" is not a valid " + edit->KindName() + "!",
          QStringLiteral("Error!"), mbOK | mbIconError);
      edit->setFocus();
      edit->selectAll();
      return;
    }
  }
  QDialog::accept();
}

void TSetQSOEntryDateTimeForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  FillLists();
  ApplyValues(InitialQSOEntryDateTime(FSource, LastQSOCheckBox->isChecked(), NowUTC(),
                                      GetFieldTagSize(QStringLiteral("BandADIF"))));
  adjustSize();
}

void TSetQSOEntryDateTimeForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  QDialog::closeEvent(Event);
}

void TSetQSOEntryDateTimeForm::FreqChanged()
{
  // Takes the raw text, not the number, together with the present band, and shows the result as
  // the new band. It runs for typing and for SetValue() alike, since textChanged reports both.
  BandEdit->setEditText(BandAfterFreqChange(FreqEdit->text(), BandEdit->currentText()));
}

void TSetQSOEntryDateTimeForm::FillSubModes()
{
  // clear() empties the edit text and the first added item would take its place, so the text is
  // saved here and put back at the end. Without a database module the list stays empty but the
  // text survives.
  const QString text = SubModeEdit->currentText();
  QStringList subModes;
  if (TDataBaseModule* module = DataBaseModule(); module != nullptr) {
    module->GetSubModesFromMode(ModeEdit->currentText(), subModes, true);
  }
  SubModeEdit->clear();
  SubModeEdit->addItems(subModes);
  SubModeEdit->setEditText(text);
}

void TSetQSOEntryDateTimeForm::ShowFreqList()
{
  // Both widgets are children of the dialog, so the position of the field holds for the list too.
  // The height is eight rows plus 4 pixels: rows of 17 give 17 * 8 + 4 = 140.
  FreqListBox->setGeometry(FreqEdit->x(), FreqEdit->y(), FreqEdit->width(), FreqListBox->sizeHintForRow(0) * 8 + 4);
  FreqListBox->raise();
  FreqListBox->show();
  // The list must be visible before it can take the focus, and losing that focus is what closes it
  // in eventFilter().
  FreqListBox->setFocus();
  QStringList entries;
  for (int i = 0; i < FreqListBox->count(); ++i) {
    entries.append(FreqListBox->item(i)->text());
  }
  FreqListBox->setCurrentRow(BandFreqListIndex(entries, FreqEdit->Value()));
}

void TSetQSOEntryDateTimeForm::FreqListChoose()
{
  const QListWidgetItem* item = FreqListBox->currentItem();
  HideFreqList();
  if (item != nullptr && item->isSelected()) {
    bool ok = false;
    const double freq = item->text().toDouble(&ok);
    if (ok) {
      FreqEdit->SetValue(freq);
    }
  }
  FreqEdit->selectAll();
}

void TSetQSOEntryDateTimeForm::HideFreqList()
{
  FreqListBox->hide();
  FreqEdit->setFocus();
}

// Returns true when the key was meant for the open list and must go no further.
bool TSetQSOEntryDateTimeForm::FilterFreqListKey(QKeyEvent* Event)
{
  if (IsEnterKey(Event)) {
    FreqListChoose();
    return true;
  }
  if (Event->key() == Qt::Key_Escape) {
    HideFreqList();
    FreqEdit->selectAll();
    return true;
  }
  return false;
}

bool TSetQSOEntryDateTimeForm::eventFilter(QObject* Watched, QEvent* Event)
{
  // Moving the focus elsewhere closes the list without a choice.
  if (Watched == FreqListBox && Event->type() == QEvent::FocusOut && FreqListBox->isVisible()) {
    FreqListBox->hide();
  }
  if (Watched == FreqEdit && Event->type() == QEvent::FocusIn) {
    FreqEdit->selectAll();
  }
  if (Event->type() != QEvent::KeyPress) {
    return QDialog::eventFilter(Watched, Event);
  }
  auto* key = static_cast<QKeyEvent*>(Event);
  // This has to come before the tests below: with the list open, Enter would otherwise accept the
  // whole dialog and Esc would reject it.
  if (FreqListBox->isVisible()) {
    return FilterFreqListKey(key) || QDialog::eventFilter(Watched, Event);
  }
  if (Watched == FreqEdit && key->key() == Qt::Key_Control) {
    ShowFreqList();
    return true;
  }
  // The key is used up here, so neither the focused control nor a default button acts on it a
  // second time.
  if (IsEnterKey(key)) {
    accept();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TSetQSOEntryDateTimeForm::keyPressEvent(QKeyEvent* Event)
{
  // Covers keys that arrive at the dialog itself; the base class would take Esc as a reject even
  // with the list open.
  if (FreqListBox->isVisible() && FilterFreqListKey(Event)) {
    return;
  }
  QDialog::keyPressEvent(Event);
}
