#pragma once
// `TLatinKeyFilter`: the key handlers that put TranslateKeyToLatin in front
// of an editor. Installed on an edit (or an editable combo box's edit) with
// the mode of its values; it records the physical key of each key press (the
// X11 key code under xcb, else the Qt key) and replaces or swallows the typed
// character. Main thread only; owned by the editor it filters.

#include <QObject>

class QKeyEvent;
class QWidget;

class TLatinKeyFilter : public QObject {
  Q_OBJECT

public:
  TLatinKeyFilter(QWidget* Editor, int Mode);

  // Puts a filter of Mode on Editor (on its line edit for a combo box) and
  // returns it; a second call changes the mode of the installed one.
  static TLatinKeyFilter* Install(QWidget* Editor, int Mode);

  int Mode() const { return FMode; }
  void SetMode(int Value) { FMode = Value; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // True when the event is consumed.
  bool FilterKeyPress(QObject* Watched, QKeyEvent* Event);
  // Hands the editor the key press again with another key and text.
  void Resend(QObject* Watched, const QKeyEvent* Event, int Key, const QString& Text);

  int FMode;
  bool FResending = false;
};
