/*
 * Passes keystrokes down a chain: a box offers a key press to HandleKeyDown, then its character to
 * HandleChar, and QLineEdit gets what neither consumes. Focus moves by box index through the
 * owner's FocusBox, on a press or on the release of the digit that filled the box. Numbers that
 * are too large are corrected when a box loses the focus. The frame gathers the four texts for the
 * address functions of IPEditLogic and turns focus changes across the application into OnEnter and
 * OnExit for the control as a whole.
 */
#include "controls/gui/IPEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

// ---- TIPByteEdit

TIPByteEdit::TIPByteEdit(TIPEdit* Owner, int Index) : QLineEdit(Owner), FOwner(Owner), FIndex(Index)
{
  setFrame(false);
  setAlignment(Qt::AlignCenter);
  setMaxLength(3);
  setText(QStringLiteral("0"));
  setTextMargins(0, 0, 0, 0);
  setContentsMargins(0, 0, 0, 0);
}

bool TIPByteEdit::CaretAtEnd() const
{
  return cursorPosition() == text().size();
}

// A selection counts as room, since a typed digit replaces it.
bool TIPByteEdit::FullWithoutSelection() const
{
  return text().size() >= 3 && !hasSelectedText();
}

void TIPByteEdit::FocusNext()
{
  FOwner->FocusBox(FIndex + 1);
}

void TIPByteEdit::FocusPrevious()
{
  FOwner->FocusBox(FIndex - 1);
}

// Navigation keys; true when the key is consumed.
bool TIPByteEdit::HandleKeyDown(int Key)
{
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      setCursorPosition(text().size());
      return false;
    case Qt::Key_Up:
      setCursorPosition(text().size());
      return true;
    case Qt::Key_Down:
      setCursorPosition(0);
      return true;
    // PageUp counts down and PageDown counts up, stopping at 0 and 255; an empty box counts as 0.
    case Qt::Key_PageUp:
      if (text().toInt() > 0) {
        setText(QString::number(text().toInt() - 1));
      }
      return true;
    case Qt::Key_PageDown:
      if (text().toInt() < 255) {
        setText(QString::number(text().toInt() + 1));
      }
      return true;
    case Qt::Key_Left:
      if (FIndex > 0 && cursorPosition() == 0 && !hasSelectedText()) {
        FocusPrevious();
        return true;
      }
      return false;
    case Qt::Key_Right:
      // FocusBox selects the whole text, so pressing Right again moves straight on to the
      // following box.
      if (FIndex < 3 && (CaretAtEnd() || selectedText() == text())) {
        FocusNext();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Typed characters; true when the character is consumed.
bool TIPByteEdit::HandleChar(QChar Char)
{
  if (Char == QChar(0x08)) {
    return false;
  }
  if (Char == QLatin1Char('.')) {
    if (FIndex < 3) {
      FocusNext();
    }
    return true;
  }
  if (Char < QLatin1Char('0') || Char > QLatin1Char('9')) {
    return true;
  }
  if (!FullWithoutSelection()) {
    return false;
  }
  // Nothing fits at the end of a full box: the digit is not entered and the focus moves on.
  if (CaretAtEnd()) {
    if (FIndex < 3) {
      FocusNext();
    }
    return true;
  }
  // Overwrite the digit at the caret.
  const int position = cursorPosition();
  // With "192", the caret at 1 and a typed 5, the text becomes "152" and the caret 2. setText puts
  // the caret at the end, so it is set afterwards.
  QString digits = text();
  digits[position] = Char;
  setText(digits);
  setCursorPosition(position + 1);
  return true;
}

void TIPByteEdit::keyPressEvent(QKeyEvent* Event)
{
  if (HandleKeyDown(Event->key())) {
    return;
  }
  // Shortcuts and keys without text (Tab, Home, Delete) go their usual way.
  const QString typed = Event->text();
  const bool shortcut = Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!shortcut && typed.size() == 1 && HandleChar(typed[0])) {
    return;
  }
  QLineEdit::keyPressEvent(Event);
}

void TIPByteEdit::keyReleaseEvent(QKeyEvent* Event)
{
  const QString typed = Event->text();
  const bool digit = typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9');
  // The press has already inserted the digit, so typing 1, 9, 2 leaves the box as the 2 is
  // released. When the press itself moved the focus, the release arrives in the next box, whose
  // selected text makes FullWithoutSelection false and keeps the focus there.
  if (digit && FIndex < 3 && FullWithoutSelection() && CaretAtEnd() && hasFocus()) {
    FocusNext();
  }
  QLineEdit::keyReleaseEvent(Event);
}

void TIPByteEdit::focusOutEvent(QFocusEvent* Event)
{
  bool ok = false;
  // Empty text becomes 0 and 300 becomes 255. While the focus stays, the owner's Text and Value
  // read the box as typed.
  const int value = text().toInt(&ok);
  if (!ok) {
    setText(QStringLiteral("0"));
  } else if (value >= 256) {
    setText(QStringLiteral("255"));
  }
  QLineEdit::focusOutEvent(Event);
}

void TIPByteEdit::mouseDoubleClickEvent(QMouseEvent* Event)
{
  QLineEdit::mouseDoubleClickEvent(Event);
  if (FOwner->OnDblClick) {
    FOwner->OnDblClick(FOwner);
  }
}

// ---- TIPEdit

TIPEdit::TIPEdit(QWidget* Parent) : QFrame(Parent)
{
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setLineWidth(1);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  resize(width(), 21);
  for (int i = 0; i < 4; ++i) {
    FBoxes[i] = new TIPByteEdit(this, i);
    FDots[i] = new QLabel(i < 3 ? QStringLiteral(".") : QString(), this);
    FDots[i]->setAlignment(Qt::AlignCenter);
    FDots[i]->installEventFilter(this);
    // Connected after the box has set its first "0", so construction does not call OnChange.
    connect(FBoxes[i], &QLineEdit::textChanged, this, [this] {
      if (OnChange) {
        OnChange(this);
      }
    });
  }
  FDots[3]->hide();
  setFocusProxy(FBoxes[0]);
  setFocusPolicy(Qt::StrongFocus);
  connect(qApp, &QApplication::focusChanged, this, &TIPEdit::FocusChanged);
  LayoutBoxes();
}

QString TIPEdit::Text() const
{
  TIPBoxTexts boxes;
  for (int i = 0; i < 4; ++i) {
    boxes[i] = FBoxes[i]->text();
  }
  return IPBoxesText(boxes);
}

// The current texts go in first, so a box that SetIPBoxTexts leaves alone keeps its number. Each
// box whose text changes calls OnChange at once, up to four times in all, while later boxes still
// hold their old text.
void TIPEdit::SetText(const QString& Value)
{
  TIPBoxTexts boxes;
  for (int i = 0; i < 4; ++i) {
    boxes[i] = FBoxes[i]->text();
  }
  SetIPBoxTexts(Value, boxes);
  for (int i = 0; i < 4; ++i) {
    FBoxes[i]->setText(boxes[i]);
  }
}

quint32 TIPEdit::Value() const
{
  TIPBoxTexts boxes;
  for (int i = 0; i < 4; ++i) {
    boxes[i] = FBoxes[i]->text();
  }
  return IPBoxesValue(boxes);
}

void TIPEdit::SetValue(quint32 Value)
{
  const TIPBoxTexts boxes = IPBoxesFromValue(Value);
  for (int i = 0; i < 4; ++i) {
    FBoxes[i]->setText(boxes[i]);
  }
}

void TIPEdit::SetEnabled(bool Value)
{
  setEnabled(Value);
  for (int i = 0; i < 4; ++i) {
    // The children are switched themselves: a box disabled here stays disabled if only the frame's
    // own setEnabled(true) is called later.
    FBoxes[i]->setEnabled(Value);
    FDots[i]->setEnabled(Value);
  }
}

void TIPEdit::FocusBox(int Index)
{
  if (Index < 0 || Index > 3) {
    return;
  }
  FBoxes[Index]->setFocus(Qt::OtherFocusReason);
  FBoxes[Index]->selectAll();
}

bool TIPEdit::Contains(const QWidget* Widget) const
{
  return Widget != nullptr && (Widget == this || isAncestorOf(Widget));
}

void TIPEdit::FocusChanged(QWidget* Old, QWidget* Now)
{
  const bool wasInside = Contains(Old);
  const bool isInside = Contains(Now);
  // A move between boxes is inside on both sides and reports nothing. When the application loses
  // the focus, Now is null and OnExit is called.
  if (!wasInside && isInside && OnEnter) {
    OnEnter(this);
  } else if (wasInside && !isInside && OnExit) {
    OnExit(this);
  }
}

bool TIPEdit::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::MouseButtonDblClick && OnDblClick) {
    OnDblClick(this);
  }
  return QFrame::eventFilter(Watched, Event);
}

void TIPEdit::resizeEvent(QResizeEvent* Event)
{
  QFrame::resizeEvent(Event);
  LayoutBoxes();
}

void TIPEdit::showEvent(QShowEvent* Event)
{
  QFrame::showEvent(Event);
  LayoutBoxes();
}

void TIPEdit::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::FontChange) {
    for (int i = 0; i < 4; ++i) {
      FBoxes[i]->setFont(font());
      FDots[i]->setFont(font());
    }
    LayoutBoxes();
  }
  QFrame::changeEvent(Event);
}

void TIPEdit::LayoutBoxes()
{
  const QFontMetrics metrics(font());
  TIPEditMetrics m;
  m.Width = width();
  m.Height = height();
  m.ClientWidth = contentsRect().width();
  m.ClientHeight = contentsRect().height();
  m.DotWidth = metrics.horizontalAdvance(QLatin1Char('.'));
  m.ThreeDigits = metrics.horizontalAdvance(QStringLiteral("000"));
  m.DigitHeight = metrics.height();
  const TIPEditLayout layout = LayoutIPEdit(m);
  // Zero keeps the current size. A size that LayoutIPEdit asks for must satisfy it on the next
  // pass, or the resizing would not end.
  if (layout.NewWidth != 0 || layout.NewHeight != 0) {
    // The resize lays the boxes out again.
    resize(layout.NewWidth != 0 ? layout.NewWidth : width(), layout.NewHeight != 0 ? layout.NewHeight : height());
    return;
  }
  // The rectangles count from the client area, which the 1-pixel frame puts at (1, 1), so a box at
  // (0, 0) lands there.
  const QPoint origin = contentsRect().topLeft();
  for (int i = 0; i < 4; ++i) {
    FBoxes[i]->setGeometry(layout.Boxes[i].translated(origin));
    FDots[i]->setGeometry(layout.Dots[i].translated(origin));
  }
}
