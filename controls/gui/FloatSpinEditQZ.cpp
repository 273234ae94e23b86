/*
 * Keeps one number, FValue, and the text that shows it in step. SetValue holds a number within the
 * limits and rewrites the text; the arrow buttons and the Up and Down keys reach it through Step.
 * Typed text does not touch FValue until CheckValue parses it, on leaving the control or on a
 * direct call. Formatting, parsing and the character filter are all given the same system
 * separator, so they agree on it.
 */
#include "controls/gui/FloatSpinEditQZ.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/SystemBeep.h"
#include "controls/FloatSpinEditLogic.h"
#include "platform/MessageBus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QChar SystemDecimalSeparator()
{
  const QString point = QLocale::system().decimalPoint();
  return point.isEmpty() ? QLatin1Char('.') : point[0];
}

QToolButton* NewArrowButton(QWidget* Parent, Qt::ArrowType Arrow)
{
  auto* button = new QToolButton(Parent);
  button->setArrowType(Arrow);
  button->setAutoRepeat(true);
  // Without focus for the arrows, a click on them leaves the cursor in the edit and does not run
  // CheckValue through focusOutEvent.
  button->setFocusPolicy(Qt::NoFocus);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return button;
}

}  // namespace

TFloatSpinEditQZ::TFloatSpinEditQZ(QWidget* Parent) : QLineEdit(Parent)
{
  FButton = new QWidget(this);
  FButton->setCursor(Qt::ArrowCursor);
  auto* layout = new QVBoxLayout(FButton);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FUpButton = NewArrowButton(FButton, Qt::UpArrow);
  FDownButton = NewArrowButton(FButton, Qt::DownArrow);
  layout->addWidget(FUpButton);
  layout->addWidget(FDownButton);
  connect(FUpButton, &QToolButton::clicked, this, &TFloatSpinEditQZ::UpClick);
  connect(FDownButton, &QToolButton::clicked, this, &TFloatSpinEditQZ::DownClick);
  FButton->resize(cButtonWidth, cButtonHeight);
  ShowValue();
  PlaceButton();
}

// SetMinValue and SetMaxValue only store their limit; a value now out of range is brought in at
// the next SetValue or CheckValue.
void TFloatSpinEditQZ::SetValue(double Value)
{
  FValue = HoldInLimits(Value, FMinValue, FMaxValue);
  ShowValue();
}

void TFloatSpinEditQZ::SetDecimal(int Value)
{
  FDecimal = std::clamp(Value, 0, 255);
  ShowValue();
}

void TFloatSpinEditQZ::ShowValue()
{
  setText(FloatSpinText(FValue, FDecimal, FMinValue, FMaxValue, SystemDecimalSeparator()));
}

void TFloatSpinEditQZ::Step(double Delta)
{
  if (isReadOnly()) {
    SystemBeep();
    return;
  }
  // The step starts from FValue, so text typed since the last CheckValue is replaced.
  SetValue(FValue + Delta);
}

void TFloatSpinEditQZ::UpClick()
{
  Step(FIncrement);
}

void TFloatSpinEditQZ::DownClick()
{
  Step(-FIncrement);
}

void TFloatSpinEditQZ::CheckValue()
{
  bool ok = true;
  double value = ReadFloatSpinText(text(), FDecimal, SystemDecimalSeparator(), ok);
  if (!ok) {
    MSG(QStringLiteral("Not valid value! Value: ") + text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  value = HoldInLimits(value, FMinValue, FMaxValue);
  if (value != FValue) {
    SetValue(value);
  }
}

void TFloatSpinEditQZ::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down) {
    Step(Event->key() == Qt::Key_Up ? FIncrement : -FIncrement);
    return;
  }
  const bool editing = FEditorEnabled && !isReadOnly();
  // Tested apart from the characters below, because that filter lets shortcuts through.
  if ((Event->matches(QKeySequence::Cut) || Event->matches(QKeySequence::Paste)) && !editing) {
    return;
  }
  const bool shortcut = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
  const QString typed = Event->text();
  // Enter ends here and does not reach a parent dialog's default button. Ctrl, Alt and Meta
  // combinations and keys without a single character pass on to QLineEdit.
  if (enter ||
      (!shortcut && typed.size() == 1 && !FloatSpinKeyAllowed(typed[0], FEditorEnabled, SystemDecimalSeparator()))) {
    SystemBeep();
    return;
  }
  QLineEdit::keyPressEvent(Event);
}

void TFloatSpinEditQZ::focusInEvent(QFocusEvent* Event)
{
  QLineEdit::focusInEvent(Event);
  // With a mouse button down the click itself places the cursor, and selecting everything would
  // get in its way.
  if (FAutoSelect && QApplication::mouseButtons() == Qt::NoButton) {
    selectAll();
  }
}

void TFloatSpinEditQZ::focusOutEvent(QFocusEvent* Event)
{
  // QLineEdit emits editingFinished from its own handler, so Value must be up to date before that.
  CheckValue();
  QLineEdit::focusOutEvent(Event);
}

int TFloatSpinEditQZ::MinHeight() const
{
  // Four border lines, the text, a quarter of the smaller font and 2 pixels.
  const int fontHeight = QFontMetrics(font()).height();
  const int systemHeight = QFontMetrics(QApplication::font()).height();
  // With font heights 16 and 12 this gives 4 + 16 + 3 + 2 = 25.
  return 4 * 1 + fontHeight + std::min(fontHeight, systemHeight) / 4 + 2;
}

void TFloatSpinEditQZ::PlaceButton()
{
  // At a width of 100 the button starts at 80, and the right text margin of 22 ends the text at
  // 78.
  FButton->setGeometry(width() - cButtonWidth - 5, 0, cButtonWidth, height() - 5);
  // The text ends 2 pixels before the spin button.
  setTextMargins(0, 0, cButtonWidth + 7, 0);
}

void TFloatSpinEditQZ::resizeEvent(QResizeEvent* Event)
{
  QLineEdit::resizeEvent(Event);
  if (height() < MinHeight()) {
    resize(width(), MinHeight());
    return;
  }
  PlaceButton();
}

void TFloatSpinEditQZ::changeEvent(QEvent* Event)
{
  // A new locale may bring another decimal separator: show the value again
  // once the change has been handled everywhere.
  if (Event->type() == QEvent::LocaleChange) {
    QCoreApplication::postEvent(this, new TBusMessageEvent(cShowValueMessage, 0, 0));
  }
  QLineEdit::changeEvent(Event);
}

void TFloatSpinEditQZ::customEvent(QEvent* Event)
{
  // The type is tested first because the cast is valid only for that event type.
  if (Event->type() == TBusMessageEvent::EventType() &&
      static_cast<TBusMessageEvent*>(Event)->Msg == cShowValueMessage) {
    ShowValue();
    return;
  }
  QLineEdit::customEvent(Event);
}
