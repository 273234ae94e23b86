#include "ui/gui/LatinKeyFilter.h"

#include "Utils/TranslateKeyToLatin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

const char* const FilterProperty = "LatinKeyFilter";

// What the key-down handler records: the physical key and the modifiers.
TLatinKeyState KeyStateOf(const QKeyEvent* Event)
{
  TLatinKeyState state;
  const Qt::KeyboardModifiers modifiers = Event->modifiers();
  // The X11 key code names the key's position whatever the layout; events
  // that carry none (other platforms, synthetic events) fall back to Qt's key.
  if (Event->nativeScanCode() != 0) {
    state.VirtualKey = VirtualKeyFromX11KeyCode(Event->nativeScanCode());
  } else {
    state.VirtualKey = VirtualKeyFromQtKey(Event->key(), modifiers.testFlag(Qt::KeypadModifier));
  }
  state.Shift = modifiers.testFlag(Qt::ShiftModifier);
  state.Ctrl = modifiers.testFlag(Qt::ControlModifier);
  state.Alt = modifiers.testFlag(Qt::AltModifier);
  return state;
}

}  // namespace

TLatinKeyFilter::TLatinKeyFilter(QWidget* Editor, int Mode) : QObject(Editor), FMode(Mode) {}

TLatinKeyFilter* TLatinKeyFilter::Install(QWidget* Editor, int Mode)
{
  if (auto* combo = qobject_cast<QComboBox*>(Editor); combo != nullptr && combo->lineEdit() != nullptr) {
    Editor = combo->lineEdit();
  }
  auto* filter = static_cast<TLatinKeyFilter*>(Editor->property(FilterProperty).value<QObject*>());
  if (filter == nullptr) {
    filter = new TLatinKeyFilter(Editor, Mode);
    Editor->installEventFilter(filter);
    Editor->setProperty(FilterProperty, QVariant::fromValue<QObject*>(filter));
  }
  filter->SetMode(Mode);
  return filter;
}

bool TLatinKeyFilter::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() != QEvent::KeyPress || FResending) {
    return false;
  }
  return FilterKeyPress(Watched, static_cast<QKeyEvent*>(Event));
}

bool TLatinKeyFilter::FilterKeyPress(QObject* Watched, QKeyEvent* Event)
{
  const QString text = Event->text();
  // Keys without a printable character (moves, Tab, Delete, Ctrl shortcuts)
  // are the editor's own business: they type nothing.
  if (text.isEmpty() || !text.at(0).isPrint()) {
    return false;
  }
  TLatinKeyState state = KeyStateOf(Event);
  // Composed text of several characters has no single key behind it.
  QChar key = text.size() == 1 ? text.at(0) : QChar(0);
  if (key.isNull()) {
    return true;
  }
  const bool chord = state.Ctrl || state.Alt;
  TranslateKeyToLatin(key, FMode, state);
  if (key.isNull()) {
    // A Ctrl or Alt chord types nothing but stays a shortcut for the editor
    // (Ctrl+A, Ctrl+V), which matches on the key, not the text.
    if (chord) {
      Resend(Watched, Event, Event->key(), QString());
    }
    return true;
  }
  if (key == text.at(0)) {
    return false;
  }
  // The editor gets the same key press with the Latin character in it.
  Resend(Watched, Event, key.toUpper().unicode(), QString(key));
  return true;
}

void TLatinKeyFilter::Resend(QObject* Watched, const QKeyEvent* Event, int Key, const QString& Text)
{
  QKeyEvent replaced(QEvent::KeyPress, Key, Event->modifiers(), Event->nativeScanCode(), Event->nativeVirtualKey(),
                     Event->nativeModifiers(), Text, Event->isAutoRepeat(), 1);
  FResending = true;
  QCoreApplication::sendEvent(Watched, &replaced);
  FResending = false;
}
