/*
 * Reads the titles and class names of other programs' windows and searches the window tree through
 * X11. libX11 is loaded at run time on first use, so the program also starts without it; its entry
 * points and one display connection stay in a single static TX11. Calls that need a window get the
 * connection from Display(), which warns once when there is none, and they then return an empty
 * text or 0. The searches walk Children() and query each window anew, so results reflect the
 * windows at that moment.
 */
#include "Utils/ForeignWindows.h"

#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"

#include <dlfcn.h>

#include <vector>

namespace {

// The few libX11 entry points used here, by their C signatures.
using TDisplay = void;
using TWindow = unsigned long;
using TAtom = unsigned long;
// Must keep the layout of Xlib's XClassHint, which XGetClassHint fills through a pointer. Xlib
// allocates both strings, and they go back through Free.
struct TClassHint {
  char* res_name;
  char* res_class;
};

// While Display is null, Reason says why and the function pointers may be null too, so Display
// must be tested before calling through them.
struct TX11 {
  TDisplay* (*OpenDisplay)(const char*) = nullptr;
  TWindow (*DefaultRootWindow)(TDisplay*) = nullptr;
  int (*QueryTree)(TDisplay*, TWindow, TWindow*, TWindow*, TWindow**, unsigned*) = nullptr;
  int (*FetchName)(TDisplay*, TWindow, char**) = nullptr;
  int (*GetClassHint)(TDisplay*, TWindow, TClassHint*) = nullptr;
  TAtom (*InternAtom)(TDisplay*, const char*, int) = nullptr;
  int (*GetWindowProperty)(TDisplay*, TWindow, TAtom, long, long, int, TAtom, TAtom*, int*, unsigned long*,
                           unsigned long*, unsigned char**) = nullptr;
  int (*Free)(void*) = nullptr;
  int (*SetErrorHandler)(int (*)(TDisplay*, void*)) = nullptr;
  TDisplay* Display = nullptr;
  QString Reason;
};

// X errors (a window that vanished meanwhile) only make a call find nothing.
int IgnoreXError(TDisplay*, void*)
{
  // Xlib ignores this value. What matters is that the handler returns, as Xlib's default one
  // prints the error and ends the process.
  return 0;
}

// F is deduced from the TX11 member, so the cast takes on whatever signature is declared there;
// nothing checks it against the library.
template <class F>
bool Resolve(void* Library, const char* Name, F& Function)
{
  Function = reinterpret_cast<F>(dlsym(Library, Name));
  return Function != nullptr;
}

TX11 LoadX11()
{
  TX11 x;
  // The library is not closed again, because the function pointers and the connection stay in use
  // until the program ends.
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    x.Reason = QStringLiteral("the X11 library is not installed");
    return x;
  }
  const bool resolved =
      Resolve(library, "XOpenDisplay", x.OpenDisplay) && Resolve(library, "XDefaultRootWindow", x.DefaultRootWindow) &&
      Resolve(library, "XQueryTree", x.QueryTree) && Resolve(library, "XFetchName", x.FetchName) &&
      Resolve(library, "XGetClassHint", x.GetClassHint) && Resolve(library, "XInternAtom", x.InternAtom) &&
      Resolve(library, "XGetWindowProperty", x.GetWindowProperty) && Resolve(library, "XFree", x.Free) &&
      Resolve(library, "XSetErrorHandler", x.SetErrorHandler);
  if (!resolved) {
    x.Reason = QStringLiteral("the X11 library lacks a function");
    return x;
  }
  // A null name makes Xlib use the DISPLAY environment variable.
  x.Display = x.OpenDisplay(nullptr);
  if (x.Display == nullptr) {
    x.Reason = QStringLiteral("there is no X11 display");
    return x;
  }
  x.SetErrorHandler(IgnoreXError);
  return x;
}

TX11& X11()
{
  // Initialized once, at the first call. A failure is kept as well, so a display that appears
  // later is not noticed until the program restarts.
  static TX11 x = LoadX11();
  return x;
}

// The display, or null after saying once that it is not available.
TDisplay* Display()
{
  TX11& x = X11();
  static bool told = false;
  if (x.Display == nullptr && !told) {
    // Set before the box opens, so a call made while it is open does not bring up another.
    told = true;
    MSG(QStringLiteral("Reading the windows of other programs is not available: ") + x.Reason + QLatin1Char('.'),
        QStringLiteral("Warning!"), mbOK | mbIconWarning);
  }
  return x.Display;
}

// A Parent of 0 means the root window of the default screen. The connection must exist by then,
// which Children checks first.
TWindow Root(TForeignWindow Parent)
{
  return Parent != 0 ? static_cast<TWindow>(Parent) : X11().DefaultRootWindow(X11().Display);
}

// The children of Parent, topmost first.
std::vector<TWindow> Children(TForeignWindow Parent)
{
  std::vector<TWindow> result;
  TDisplay* display = Display();
  if (display == nullptr) {
    return result;
  }
  TWindow root = 0;
  TWindow parent = 0;
  TWindow* children = nullptr;
  unsigned count = 0;
  if (X11().QueryTree(display, Root(Parent), &root, &parent, &children, &count) == 0) {
    return result;
  }
  // The X server lists them bottom first.
  for (unsigned i = count; i > 0; --i) {
    result.push_back(children[i - 1]);
  }
  if (children != nullptr) {
    X11().Free(children);
  }
  return result;
}

QString NetWmName(TDisplay* Display, TWindow Window)
{
  TX11& x = X11();
  const TAtom name = x.InternAtom(Display, "_NET_WM_NAME", 0);
  const TAtom utf8 = x.InternAtom(Display, "UTF8_STRING", 0);
  TAtom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  QString text;
  // The length 4096 is in 32-bit units, so up to 16384 bytes of the title are read. A property
  // that is missing or of another type gives an empty text, and GetWindowTextByHandle then tries
  // the older name.
  if (x.GetWindowProperty(Display, Window, name, 0, 4096, 0, utf8, &type, &format, &items, &after, &data) == 0 &&
      data != nullptr) {
    if (format == 8) {
      text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
    }
    x.Free(data);
  }
  return text;
}

bool Matches(TForeignWindow Window, const QString& ClassName, const QString& Text, int MatchType)
{
  // An empty ClassName accepts every class. Testing the class first saves fetching the title of
  // windows that are out anyway.
  if (!ClassName.isEmpty() && GetWindowClassByHandle(Window) != ClassName) {
    return false;
  }
  return MatchStrByType(GetWindowTextByHandle(Window), Text, MatchType);
}

}  // namespace

bool ForeignWindowsAvailable(QString* Reason)
{
  if (Reason != nullptr) {
    *Reason = X11().Reason;
  }
  // Goes past Display(), so asking for availability never shows the warning box.
  return X11().Display != nullptr;
}

QString GetWindowTextByHandle(TForeignWindow Wnd)
{
  // A window of 0 gives an empty text without loading X11 or warning.
  TDisplay* display = Wnd != 0 ? Display() : nullptr;
  if (display == nullptr) {
    return {};
  }
  QString text = NetWmName(display, static_cast<TWindow>(Wnd));
  if (!text.isEmpty()) {
    return text;
  }
  char* name = nullptr;
  if (X11().FetchName(display, static_cast<TWindow>(Wnd), &name) != 0 && name != nullptr) {
    text = QString::fromLocal8Bit(name);
    X11().Free(name);
  }
  return text;
}

QString GetWindowClassByHandle(TForeignWindow Wnd)
{
  TDisplay* display = Wnd != 0 ? Display() : nullptr;
  if (display == nullptr) {
    return {};
  }
  TClassHint hint{nullptr, nullptr};
  QString result;
  if (X11().GetClassHint(display, static_cast<TWindow>(Wnd), &hint) != 0) {
    result = QString::fromLocal8Bit(hint.res_class);
    X11().Free(hint.res_name);
    X11().Free(hint.res_class);
  }
  return result;
}

TForeignWindow FindChildWindow(TForeignWindow Parent, const QString& ClassName, const QString& Caption, int MatchType)
{
  // With both empty, the test below would accept the first child without a title.
  if (ClassName.isEmpty() && Caption.isEmpty()) {
    return 0;
  }
  for (TWindow child : Children(Parent)) {
    // Without a class the title must equal Caption exactly; MatchType plays a part only together
    // with ClassName.
    if (ClassName.isEmpty() && GetWindowTextByHandle(child) == Caption) {
      return child;
    }
    if (!ClassName.isEmpty() && GetWindowClassByHandle(child) == ClassName &&
        (Caption.isEmpty() || Matches(child, ClassName, Caption, MatchType))) {
      return child;
    }
  }
  return 0;
}

// Parent itself is not tested, only the windows below it. A window that vanishes during the search
// has no children to list, so the search goes on with the next one.
TForeignWindow FindWindowByTextPart(const QString& Text, int MatchType, TForeignWindow Parent, const QString& ClassName)
{
  // Depth first: a window that does not match is searched inside before the next.
  for (TWindow child : Children(Parent)) {
    if (Matches(child, ClassName, Text, MatchType)) {
      return child;
    }
    const TForeignWindow inside = FindWindowByTextPart(Text, MatchType, child, ClassName);
    if (inside != 0) {
      return inside;
    }
  }
  return 0;
}
