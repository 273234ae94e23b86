#pragma once
// The windows of other programs, for the bridges to outside programs: their
// text, and finding them by class and text. Only an X11 display offers this
// (through libX11, loaded when first needed); elsewhere every call finds
// nothing and the first one says once that it is not available. A window is
// an X11 window id; 0 is none, and as a parent the root window. Main thread.

#include <QString>

using TForeignWindow = quint64;

// True when an X11 display can be read; Reason says why not.
bool ForeignWindowsAvailable(QString* Reason = nullptr);

// The window's title; empty for no window.
QString GetWindowTextByHandle(TForeignWindow Wnd);
// The window's class name (the class part of WM_CLASS).
QString GetWindowClassByHandle(TForeignWindow Wnd);

// 0 when ClassName and Caption are both empty; with only Caption the first
// child of Parent titled Caption; with only ClassName the first child of that
// class; with both the first child of that class, topmost first, whose title
// matches Caption by MatchType (0 equal, 1 begins with, 2 contains).
TForeignWindow FindChildWindow(TForeignWindow Parent, const QString& ClassName, const QString& Caption, int MatchType);
// Visits the windows under Parent topmost first, each one's children before
// the next one: the first of class ClassName (any when empty) whose title
// matches Text by MatchType.
TForeignWindow FindWindowByTextPart(const QString& Text, int MatchType, TForeignWindow Parent,
                                    const QString& ClassName);
