#include "Utils/TranslateKeyToLatin.h"

#include <QString>

#include <Qt>

namespace {

QString ModeChars(int Mode)
{
  // Backspace, line feed, return and escape pass in every mode.
  const QString controls = QStringLiteral("\x08\x0A\x0D\x1B");
  switch (Mode) {
    case lkmCall:
      return controls + QStringLiteral("%*-/?");
    case lkmIOTA:
      return controls + QStringLiteral("-");
    case lkmState:
      return controls + QStringLiteral("-/?");
    case lkmLocator:
      return controls;
    default:
      return QString();
  }
}

QChar CharOfVirtualKey(int VirtualKey, bool Shift)
{
  if (VirtualKey == '7' && Shift) {
    return QLatin1Char('/');
  }
  if ((VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z')) {
    return QChar(VirtualKey);
  }
  if (VirtualKey >= lvkNumpad0 && VirtualKey <= lvkNumpad9) {
    return QChar('0' + VirtualKey - lvkNumpad0);
  }
  switch (VirtualKey) {
    case lvkComma:
      return QLatin1Char(',');
    case lvkMinus:
      return QLatin1Char('-');
    case lvkPeriod:
      return QLatin1Char('.');
    case lvkSlash:
      return Shift ? QLatin1Char('?') : QLatin1Char('/');
    default:
      return QChar(0);
  }
}

}  // namespace

bool IsLatinKeyModeChar(QChar Key, int Mode)
{
  return Key.unicode() != 0 && Key.unicode() <= 255 && ModeChars(Mode).contains(Key);
}

void TranslateKeyToLatin(QChar& Key, int Mode, TLatinKeyState& State)
{
  if (State.VirtualKey == 0 || State.Ctrl || State.Alt) {
    Key = QChar(0);
  } else if (!IsLatinKeyModeChar(Key, Mode)) {
    Key = CharOfVirtualKey(State.VirtualKey, State.Shift);
  }
  State = TLatinKeyState();
}

int VirtualKeyFromX11KeyCode(quint32 KeyCode)
{
  // Rows of the main block in US positions, by X11 key code.
  static const char* const Digits = "1234567890";  // 10..19
  static const char* const Row1 = "QWERTYUIOP";    // 24..33
  static const char* const Row2 = "ASDFGHJKL";     // 38..46
  static const char* const Row3 = "ZXCVBNM";       // 52..58
  if (KeyCode >= 10 && KeyCode <= 19) {
    return Digits[KeyCode - 10];
  }
  if (KeyCode >= 24 && KeyCode <= 33) {
    return Row1[KeyCode - 24];
  }
  if (KeyCode >= 38 && KeyCode <= 46) {
    return Row2[KeyCode - 38];
  }
  if (KeyCode >= 52 && KeyCode <= 58) {
    return Row3[KeyCode - 52];
  }
  switch (KeyCode) {
    case 20:
      return lvkMinus;
    case 21:
      return lvkEquals;
    case 34:
      return lvkBracketLeft;
    case 35:
      return lvkBracketRight;
    case 47:
      return lvkSemicolon;
    case 48:
      return lvkQuote;
    case 49:
      return lvkGrave;
    case 51:
      return lvkBackslash;
    case 59:
      return lvkComma;
    case 60:
      return lvkPeriod;
    case 61:
      return lvkSlash;
    // The numeric keypad (with Num Lock; without it the keys type nothing).
    case 63:
      return lvkMultiply;
    case 79:
      return lvkNumpad0 + 7;
    case 80:
      return lvkNumpad0 + 8;
    case 81:
      return lvkNumpad0 + 9;
    case 82:
      return lvkSubtract;
    case 83:
      return lvkNumpad0 + 4;
    case 84:
      return lvkNumpad0 + 5;
    case 85:
      return lvkNumpad0 + 6;
    case 86:
      return lvkAdd;
    case 87:
      return lvkNumpad0 + 1;
    case 88:
      return lvkNumpad0 + 2;
    case 89:
      return lvkNumpad0 + 3;
    case 90:
      return lvkNumpad0;
    case 91:
      return lvkDecimal;
    case 106:
      return lvkDivide;
    default:
      return 0;
  }
}

namespace {

int KeypadVirtualKey(int QtKey)
{
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
    return lvkNumpad0 + QtKey - Qt::Key_0;
  }
  switch (QtKey) {
    case Qt::Key_Asterisk:
      return lvkMultiply;
    case Qt::Key_Plus:
      return lvkAdd;
    case Qt::Key_Minus:
      return lvkSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return lvkDecimal;
    case Qt::Key_Slash:
      return lvkDivide;
    default:
      return 0;
  }
}

}  // namespace

int VirtualKeyFromQtKey(int QtKey, bool Keypad)
{
  if (Keypad) {
    return KeypadVirtualKey(QtKey);
  }
  if ((QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) || (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z)) {
    return QtKey;
  }
  // Shifted digits and punctuation of the US layout, by the key they lie on.
  static const QString ShiftedDigits = QStringLiteral(")!@#$%^&*(");
  const int shifted = ShiftedDigits.indexOf(QChar(QtKey));
  if (QtKey < 0x80 && shifted >= 0) {
    return '0' + shifted;
  }
  switch (QtKey) {
    case Qt::Key_Comma:
    case Qt::Key_Less:
      return lvkComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      return lvkMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater:
      return lvkPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return lvkSlash;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
      return lvkBracketLeft;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
      return lvkBracketRight;
    default:
      return 0;
  }
}
