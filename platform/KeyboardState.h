#pragma once
// The modifier keys and mouse buttons of the input the program is
// processing, left and right told apart. Qt reports only "a Ctrl key"; the
// side comes from the native scan codes X11 gives with each key event (the
// evdev key codes of the six modifier keys). Where no scan code is known
// (another window system, a key pressed before our window had the focus) a
// modifier counts as "either side": only its common bit is set. The input
// watch of the program feeds one TKeyboardState from its key and mouse
// events. Main thread.

#include <Qt>
#include <QtGlobal>

// The bits of a modifier state.
inline constexpr quint32 mkCtrl = 0x1;
inline constexpr quint32 mkLeftCtrl = 0x2;
inline constexpr quint32 mkRightCtrl = 0x4;
inline constexpr quint32 mkAlt = 0x8;
inline constexpr quint32 mkLeftAlt = 0x10;
inline constexpr quint32 mkRightAlt = 0x20;
inline constexpr quint32 mkShift = 0x40;
inline constexpr quint32 mkLeftShift = 0x80;
inline constexpr quint32 mkRightShift = 0x100;
inline constexpr quint32 mkMouse = 0x200;
inline constexpr quint32 mkLeftMouse = 0x400;
inline constexpr quint32 mkRightMouse = 0x800;
inline constexpr quint32 mkMiddleMouse = 0x1000;

// The side bit (mkLeftCtrl ... mkRightShift) of an X11 key code; 0 for any
// other key.
quint32 SideBitOfScanCode(quint32 NativeScanCode);

class TKeyboardState {
public:
  // A key went down or up; Held are the modifiers the event reports.
  void NoteKey(quint32 NativeScanCode, bool Pressed, Qt::KeyboardModifiers Held);
  // Any other input event: its modifiers and mouse buttons.
  void NoteInput(Qt::KeyboardModifiers Held, Qt::MouseButtons Buttons);
  // The program lost the keyboard: nothing is held any more.
  void Reset();
  quint32 State(bool WithMouse) const;

private:
  void DropReleasedSides();

  Qt::KeyboardModifiers FHeld;
  Qt::MouseButtons FButtons;
  quint32 FSides = 0;
};

// The state of the input the program is processing, fed by its input watch.
TKeyboardState& ProgramKeyboardState();
