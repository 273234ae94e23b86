#include "platform/GlobalHotKeys.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr xcb_keysym_t NumLockKeysym = 0xff7f;

// The X keysym of a virtual key the program grabs; 0 for any other key.
xcb_keysym_t KeysymOfVirtualKey(int VirtualKey)
{
  constexpr int F1 = 112;
  constexpr int F12 = 123;
  if (VirtualKey >= F1 && VirtualKey <= F12) {
    return 0xffbe + xcb_keysym_t(VirtualKey - F1);
  }
  static const std::map<int, xcb_keysym_t> keysyms = {
      {19, 0xff13},   // Pause
      {27, 0xff1b},   // Escape
      {44, 0xff61},   // Print
      {106, 0xffaa},  // KP_Multiply
      {107, 0xffab},  // KP_Add
      {109, 0xffad},  // KP_Subtract
      {145, 0xff14},  // Scroll_Lock
      {192, 0x0060},  // grave
  };
  const auto found = keysyms.find(VirtualKey);
  return found == keysyms.end() ? 0 : found->second;
}

template <class T>
struct TFreeDeleter {
  void operator()(T* Pointer) const { std::free(Pointer); }
};
template <class T>
using TXcbPointer = std::unique_ptr<T, TFreeDeleter<T>>;

class TX11GlobalHotKeys final : public TGlobalHotKeys {
public:
  explicit TX11GlobalHotKeys(xcb_connection_t* Connection)
      : FConnection(Connection), FSymbols(xcb_key_symbols_alloc(Connection))
  {
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
    FIgnoredMasks = {0, XCB_MOD_MASK_LOCK, NumLockMask(), uint16_t(XCB_MOD_MASK_LOCK | NumLockMask())};
    FNotifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(Connection), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { ReadEvents(); });
  }

  ~TX11GlobalHotKeys() override
  {
    FNotifier.reset();
    for (const auto& [id, grabs] : FGrabs) {
      Ungrab(grabs);
    }
    xcb_flush(FConnection);
    xcb_key_symbols_free(FSymbols);
    xcb_disconnect(FConnection);
  }

  TGlobalHotKeyResult Register(int Id, int VirtualKey, int Modifiers) override
  {
    Unregister(Id);
    const xcb_keysym_t keysym = KeysymOfVirtualKey(VirtualKey);
    TXcbPointer<xcb_keycode_t> keycodes(keysym != 0 ? xcb_key_symbols_get_keycode(FSymbols, keysym) : nullptr);
    if (keycodes == nullptr || keycodes.get()[0] == XCB_NO_SYMBOL || xcb_connection_has_error(FConnection)) {
      return ghrNotPossible;
    }
    std::vector<TGrab> grabs;
    for (const xcb_keycode_t* code = keycodes.get(); *code != XCB_NO_SYMBOL; ++code) {
      grabs.push_back({*code, ModifierMask(Modifiers)});
    }
    const TGlobalHotKeyResult result = Grab(grabs);
    if (result == ghrGrabbed) {
      FGrabs[Id] = grabs;
    } else {
      Ungrab(grabs);
      Sync();
    }
    // Waiting for the answers may have queued key events that the notifier
    // does not see.
    QTimer::singleShot(0, FNotifier.get(), [this] { ReadEvents(); });
    return result;
  }

  void Unregister(int Id) override
  {
    const auto found = FGrabs.find(Id);
    if (found == FGrabs.end()) {
      return;
    }
    Ungrab(found->second);
    FGrabs.erase(found);
    Sync();
  }

private:
  struct TGrab {
    xcb_keycode_t KeyCode;
    uint16_t Modifiers;
  };

  // Returns once the server has done every request sent so far, so a key
  // released is free for other programs when Unregister returns.
  void Sync()
  {
    TXcbPointer<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
  }

  static uint16_t ModifierMask(int Modifiers)
  {
    return uint16_t(((Modifiers & ghmCtrl) != 0 ? XCB_MOD_MASK_CONTROL : 0) |
                    ((Modifiers & ghmAlt) != 0 ? XCB_MOD_MASK_1 : 0));
  }

  // The modifier bit Num Lock sets on this server (the second one where
  // it holds no key).
  uint16_t NumLockMask()
  {
    TXcbPointer<xcb_keycode_t> numLock(xcb_key_symbols_get_keycode(FSymbols, NumLockKeysym));
    TXcbPointer<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(FConnection, xcb_get_modifier_mapping(FConnection), nullptr));
    if (numLock == nullptr || mapping == nullptr) {
      return XCB_MOD_MASK_2;
    }
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int index = 0; index < perModifier; ++index) {
        const xcb_keycode_t key = keys[modifier * perModifier + index];
        for (const xcb_keycode_t* code = numLock.get(); key != 0 && *code != XCB_NO_SYMBOL; ++code) {
          if (*code == key) {
            return uint16_t(1 << modifier);
          }
        }
      }
    }
    return XCB_MOD_MASK_2;
  }

  TGlobalHotKeyResult Grab(const std::vector<TGrab>& Grabs)
  {
    std::vector<xcb_void_cookie_t> cookies;
    for (const TGrab& grab : Grabs) {
      for (const uint16_t ignored : FIgnoredMasks) {
        cookies.push_back(xcb_grab_key_checked(FConnection, 0, FRoot, uint16_t(grab.Modifiers | ignored), grab.KeyCode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
      }
    }
    TGlobalHotKeyResult result = ghrGrabbed;
    for (const xcb_void_cookie_t cookie : cookies) {
      TXcbPointer<xcb_generic_error_t> error(xcb_request_check(FConnection, cookie));
      if (error != nullptr && result == ghrGrabbed) {
        result = error->error_code == XCB_ACCESS ? ghrHeldByOtherProgram : ghrNotPossible;
      }
    }
    if (xcb_connection_has_error(FConnection)) {
      return ghrNotPossible;
    }
    return result;
  }

  // Releases only this connection's grabs, so a failed grab costs no other
  // program its key.
  void Ungrab(const std::vector<TGrab>& Grabs)
  {
    for (const TGrab& grab : Grabs) {
      for (const uint16_t ignored : FIgnoredMasks) {
        xcb_ungrab_key(FConnection, grab.KeyCode, FRoot, uint16_t(grab.Modifiers | ignored));
      }
    }
  }

  void ReadEvents()
  {
    while (TXcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(FConnection)}) {
      if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
        KeyPressed(*reinterpret_cast<const xcb_key_press_event_t*>(event.get()));
      } else if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
        xcb_refresh_keyboard_mapping(FSymbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
      }
    }
    // A lost display would wake the notifier for ever.
    if (xcb_connection_has_error(FConnection)) {
      FNotifier->setEnabled(false);
    }
  }

  void KeyPressed(const xcb_key_press_event_t& Event)
  {
    const uint16_t modifiers = Event.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    for (const auto& [id, grabs] : FGrabs) {
      for (const TGrab& grab : grabs) {
        if (grab.KeyCode == Event.detail && grab.Modifiers == modifiers) {
          if (OnHotKey) {
            OnHotKey(id);
          }
          return;
        }
      }
    }
  }

  xcb_connection_t* FConnection;
  xcb_key_symbols_t* FSymbols;
  xcb_window_t FRoot = 0;
  std::vector<uint16_t> FIgnoredMasks;
  std::map<int, std::vector<TGrab>> FGrabs;
  std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace

std::unique_ptr<TGlobalHotKeys> CreateX11GlobalHotKeys(const QByteArray& Display)
{
  xcb_connection_t* connection = xcb_connect(Display.isEmpty() ? nullptr : Display.constData(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<TX11GlobalHotKeys>(connection);
}
