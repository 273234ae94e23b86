/*
 * Asks the operator for one number, text or file name in a modal dialog and hands the answer back
 * through a reference. Each Input function first stores the cancel answer in Result, then calls
 * RunValueInput with two callbacks: one picks and fills the editor before the dialog runs, the
 * other reads it after OK. A single form class holds the three editors and shows one of them at a
 * time. OK and Enter both go through the form's own accept, which can refuse a number, so idOK for
 * a number means that its text could be read.
 */
#include "ui/gui/ValueInputForm.h"

#include "controls/FloatSpinEditLogic.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "platform/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Set by the constructor and cleared by Qt itself when the dialog is destroyed, so no code here
// has to reset it.
QPointer<TValueInputForm> GValueInputForm;

const int MinimumWidth = 291;

int ScrollBarWidth()
{
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Runs a fresh dialog with the caption and info set, after Prepare has
// chosen and filled its editor; Read takes the value on OK.
int RunValueInput(const QString& Caption, const QString& Info, const std::function<void(TValueInputForm&)>& Prepare,
                  const std::function<void(TValueInputForm&)>& Read)
{
  // The unique_ptr frees the form on return, after Read has taken its value, so each call starts
  // with fresh editors and an empty pick list.
  auto form = std::make_unique<TValueInputForm>(QApplication::activeWindow());
  form->setWindowTitle(Caption);
  form->InfoLabel->setText(Info);
  Prepare(*form);
  // Cancel, Esc and the title bar's close button all end the dialog as not accepted, so they all
  // give idCancel and leave the caller's Result untouched.
  const int result = form->exec() == QDialog::Accepted ? idOK : idCancel;
  if (result == idOK) {
    Read(*form);
  }
  return result;
}

}  // namespace

TValueInputForm* ValueInputForm()
{
  return GValueInputForm.data();
}

TValueInputForm::TValueInputForm(QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("ValueInputForm"));
  GValueInputForm = this;
  setMinimumWidth(MinimumWidth);
  auto* layout = new QVBoxLayout(this);
  // The editors reach to 2 pixels from the right edge at any width.
  layout->setContentsMargins(8, 8, 2, 8);
  InfoLabel = new QLabel(this);
  InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
  InfoLabel->setWordWrap(true);
  layout->addWidget(InfoLabel);
  ValueEdit = new TFloatSpinEditQZ(this);
  ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
  layout->addWidget(ValueEdit);
  StringEdit = new QComboBox(this);
  StringEdit->setObjectName(QStringLiteral("StringEdit"));
  StringEdit->setEditable(true);
  // Without NoInsert, Enter in the field could add the typed text to the pick list.
  StringEdit->setInsertPolicy(QComboBox::NoInsert);
  layout->addWidget(StringEdit);
  FFilenamePanel = new QWidget(this);
  auto* fileLayout = new QHBoxLayout(FFilenamePanel);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  FilenameEdit = new QLineEdit(FFilenamePanel);
  FilenameEdit->setObjectName(QStringLiteral("FilenameEdit"));
  FilenameBrowseButton = new QToolButton(FFilenamePanel);
  FilenameBrowseButton->setText(QStringLiteral("..."));
  connect(FilenameBrowseButton, &QToolButton::clicked, this, &TValueInputForm::BrowseFileName);
  fileLayout->addWidget(FilenameEdit, 1);
  fileLayout->addWidget(FilenameBrowseButton);
  layout->addWidget(FFilenamePanel);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  // accept is virtual, so the click reaches the override below with its number check, although
  // QDialog::accept is named here.
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  // Key preview: Enter and Esc act wherever the focus is.
  for (QWidget* child : findChildren<QWidget*>()) {
    // The loop has to follow the creation of the children, since a widget added later would get no
    // filter. The search is recursive and so also reaches the line edit inside the combo box and
    // the contents of the file panel.
    child->installEventFilter(this);
  }
  // Gives FVisibleEditor a value even when no caller chooses an editor.
  ShowEditor(ValueEdit);
}

TValueInputForm::~TValueInputForm() = default;

void TValueInputForm::ShowEditor(QWidget* Editor)
{
  FVisibleEditor = Editor;
  ValueEdit->setVisible(Editor == ValueEdit);
  StringEdit->setVisible(Editor == StringEdit);
  // The whole panel is switched, so the browse button comes and goes with the file name field.
  // FVisibleEditor stays the line edit itself, which is what showEvent focuses.
  FFilenamePanel->setVisible(Editor == FilenameEdit);
}

// Sees key presses before the focused child does. Returning true uses the key up, even when accept
// refuses the number, so the child does not act on it as well.
bool TValueInputForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TValueInputForm::accept()
{
  // A number that does not read is refused with the editor's own message
  // rather than returned as 0.
  if (FVisibleEditor == ValueEdit) {
    // The system's decimal sign is used, or a full stop when the locale names none; only its first
    // character counts.
    const QString point = QLocale::system().decimalPoint();
    bool ok = true;
    ReadFloatSpinText(ValueEdit->text(), ValueEdit->Decimal(), point.isEmpty() ? QLatin1Char('.') : point.at(0), ok);
    if (!ok) {
      // Returning without QDialog::accept keeps the dialog open, with the focus back in the field
      // to be corrected.
      ValueEdit->CheckValue();
      ValueEdit->setFocus();
      return;
    }
  }
  QDialog::accept();
}

void TValueInputForm::showEvent(QShowEvent* Event)
{
  QDialog::showEvent(Event);
  // Widening comes before centring, because the centre is worked out from the window's width at
  // that moment.
  WidenForStringText();
  // Centred on the screen.
  if (QScreen* screen = this->screen(); screen != nullptr) {
    move(screen->availableGeometry().center() - rect().center());
  }
  if (FVisibleEditor != nullptr) {
    FVisibleEditor->setFocus();
  }
}

// Makes the window wide enough for the combo box to show its current text in full, with room for a
// scroll bar's width and 8 pixels. It only ever widens. For example, a combo box 281 wide with a
// scroll bar of 17 has room for 256; a text of 300 needs 325, so the window grows by 44.
void TValueInputForm::WidenForStringText()
{
  const int scrollBar = ScrollBarWidth();
  const int textWidth = StringEdit->fontMetrics().horizontalAdvance(StringEdit->currentText());
  if (textWidth <= StringEdit->width() - scrollBar - 8) {
    return;
  }
  // The window grows by what the editor lacks; the layout passes it on.
  const int editorWidth = textWidth + scrollBar + 8;
  resize(width() + editorWidth - StringEdit->width(), height());
}

void TValueInputForm::BrowseFileName()
{
  const QString name = QFileDialog::getOpenFileName(this, windowTitle(), FilenameEdit->text());
  // The name is empty when the file dialog was cancelled, and the text already in the field is
  // then kept.
  if (!name.isEmpty()) {
    FilenameEdit->setText(name);
  }
}

int InputValue(const QString& Caption, const QString& Info, int Decimals, double Value, double CancelValue,
               double MinValue, double MaxValue, double Increment, double& Result)
{
  Result = CancelValue;
  return RunValueInput(
      Caption, Info,
      [&](TValueInputForm& Form) {
        Form.ShowEditor(Form.ValueEdit);
        Form.ValueEdit->SetDecimal(Decimals);
        Form.ValueEdit->SetMinValue(MinValue);
        Form.ValueEdit->SetMaxValue(MaxValue);
        Form.ValueEdit->SetIncrement(Increment);
        // The value is set last, when the decimals, bounds and step of this call are in place.
        Form.ValueEdit->SetValue(Value);
      },
      [&](TValueInputForm& Form) {
        Form.ValueEdit->CheckValue();
        Result = Form.ValueEdit->Value();
      });
}

int InputString(const QString& Caption, const QString& Info, const QString& Default, const QStringList* Items,
                QString& Result)
{
  Result = Default;
  return RunValueInput(
      Caption, Info,
      [&](TValueInputForm& Form) {
        Form.ShowEditor(Form.StringEdit);
        if (Items != nullptr) {
          Form.StringEdit->addItems(*Items);
        }
        // This has to follow addItems: filling an empty combo box selects its first item, which
        // would replace Default in the field.
        Form.StringEdit->setEditText(Default);
      },
      [&](TValueInputForm& Form) { Result = Form.StringEdit->currentText(); });
}

// The field's text is returned as it stands, so a name typed by hand may be empty or name a file
// that does not exist.
int InputFileName(const QString& Caption, const QString& Info, const QString& Default, QString& Result)
{
  Result = Default;
  return RunValueInput(
      Caption, Info,
      [&](TValueInputForm& Form) {
        Form.ShowEditor(Form.FilenameEdit);
        Form.FilenameEdit->setText(Default);
      },
      [&](TValueInputForm& Form) { Result = Form.FilenameEdit->text(); });
}
