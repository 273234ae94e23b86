#pragma once
// `TGlobalHotKeys`: keys that reach the program while another program has the
// keyboard focus. A key is named by its Windows virtual-key code (the codes
// the program's hot keys use) with Ctrl and Alt; it is registered under an id
// of the caller's choice, and each press of it calls `OnHotKey` with that id
// on the thread that created the object (the main thread).
//
// The X11 implementation grabs each key on the root window of the display
// (with and without Caps Lock and Num Lock, which must not matter). A key that
// another program has grabbed already cannot be had: Register says so and
// keeps nothing of it. Tests drive the same object on their own X server.

#include <QByteArray>

#include <functional>
#include <memory>

enum TGlobalHotKeyModifier { ghmNone = 0, ghmCtrl = 1, ghmAlt = 2 };

enum TGlobalHotKeyResult {
  ghrGrabbed,
  // Another program holds the key with these modifiers.
  ghrHeldByOtherProgram,
  // The key has no place on this keyboard, or the display is gone.
  ghrNotPossible,
};

class TGlobalHotKeys {
public:
  virtual ~TGlobalHotKeys() = default;
  // Grabs VirtualKey with Modifiers (`TGlobalHotKeyModifier` flags) under
  // Id; a key registered before under the same Id is released first.
  virtual TGlobalHotKeyResult Register(int Id, int VirtualKey, int Modifiers) = 0;
  // Releases the key of Id, free for other programs on return; nothing when
  // Id holds none.
  virtual void Unregister(int Id) = 0;

  std::function<void(int Id)> OnHotKey;
};

// Grabs on the X display Display ($DISPLAY when empty); null when the
// display cannot be reached.
std::unique_ptr<TGlobalHotKeys> CreateX11GlobalHotKeys(const QByteArray& Display = {});
