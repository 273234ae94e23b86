#include "platform/KeyboardState.h"

namespace {

struct TSideKey {
  quint32 ScanCode;
  quint32 Bit;
};

// X11 key codes of the evdev keymap: Control_L, Control_R, Alt_L, Alt_R
// (ISO_Level3_Shift on many layouts), Shift_L, Shift_R.
constexpr TSideKey SideKeys[] = {{37, mkLeftCtrl},  {105, mkRightCtrl}, {64, mkLeftAlt},
                                 {108, mkRightAlt}, {50, mkLeftShift},  {62, mkRightShift}};

// The side bits of one modifier and its common bit.
struct TModifierBits {
  Qt::KeyboardModifier Modifier;
  quint32 Common;
  quint32 Sides;
};
constexpr TModifierBits ModifierBits[] = {{Qt::ControlModifier, mkCtrl, mkLeftCtrl | mkRightCtrl},
                                          {Qt::AltModifier, mkAlt, mkLeftAlt | mkRightAlt},
                                          {Qt::ShiftModifier, mkShift, mkLeftShift | mkRightShift}};

}  // namespace

quint32 SideBitOfScanCode(quint32 NativeScanCode)
{
  for (const TSideKey& key : SideKeys) {
    if (key.ScanCode == NativeScanCode) {
      return key.Bit;
    }
  }
  return 0;
}

void TKeyboardState::NoteKey(quint32 NativeScanCode, bool Pressed, Qt::KeyboardModifiers Held)
{
  const quint32 side = SideBitOfScanCode(NativeScanCode);
  FSides = Pressed ? FSides | side : FSides & ~side;
  FHeld = Held;
  // The event of a modifier key itself may report the state before it; a
  // right Alt that the layout calls AltGr reports no Alt at all. The key
  // codes say which modifiers are down.
  for (const TModifierBits& bits : ModifierBits) {
    if ((FSides & bits.Sides) != 0) {
      FHeld |= bits.Modifier;
    } else if ((side & bits.Sides) != 0) {
      FHeld &= ~Qt::KeyboardModifiers(bits.Modifier);
    }
  }
}

void TKeyboardState::NoteInput(Qt::KeyboardModifiers Held, Qt::MouseButtons Buttons)
{
  FHeld = Held;
  FButtons = Buttons;
  if ((FSides & mkRightAlt) != 0) {
    FHeld |= Qt::AltModifier;
  }
  DropReleasedSides();
}

void TKeyboardState::DropReleasedSides()
{
  // A side whose release we missed (the key went up in another window)
  // is forgotten once its modifier is reported up.
  for (const TModifierBits& bits : ModifierBits) {
    if (!FHeld.testFlag(bits.Modifier)) {
      FSides &= ~bits.Sides;
    }
  }
}

void TKeyboardState::Reset()
{
  FHeld = {};
  FButtons = {};
  FSides = 0;
}

quint32 TKeyboardState::State(bool WithMouse) const
{
  quint32 state = 0;
  for (const TModifierBits& bits : ModifierBits) {
    if (FHeld.testFlag(bits.Modifier)) {
      state |= bits.Common | (FSides & bits.Sides);
    }
  }
  if (WithMouse && FButtons != Qt::NoButton) {
    state |= mkMouse;
    state |= FButtons.testFlag(Qt::LeftButton) ? mkLeftMouse : 0;
    state |= FButtons.testFlag(Qt::RightButton) ? mkRightMouse : 0;
    state |= FButtons.testFlag(Qt::MiddleButton) ? mkMiddleMouse : 0;
  }
  return state;
}

TKeyboardState& ProgramKeyboardState()
{
  static TKeyboardState state;
  return state;
}
