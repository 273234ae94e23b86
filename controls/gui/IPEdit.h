#pragma once
// `TIPEdit`: an edit for an IPv4 address made of four boxes of up to three
// digits (`TIPByteEdit`) between dots. Typing moves from box to box, values
// are held to 0..255, and the address reads and writes as dotted text or as a
// 32-bit number. The UDP settings use it. Main thread only.

#include "controls/IPEditLogic.h"

#include <QFrame>
#include <QLineEdit>

#include <array>
#include <functional>

class QLabel;
class TIPEdit;

// One box of the address: a borderless, centred edit of at most three digits;
// its index 0..3 is its tag.
class TIPByteEdit : public QLineEdit {
public:
  TIPByteEdit(TIPEdit* Owner, int Index);

  int Tag() const { return FIndex; }
  Qt::Alignment Alignment() const { return alignment(); }
  void SetAlignment(Qt::Alignment Value) { setAlignment(Value); }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
  bool HandleKeyDown(int Key);
  bool HandleChar(QChar Char);
  bool CaretAtEnd() const;
  bool FullWithoutSelection() const;
  void FocusNext();
  void FocusPrevious();

  TIPEdit* FOwner;
  int FIndex;
};

class TIPEdit : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(uint Value READ Value WRITE SetValue)

public:
  using TNotifyEvent = std::function<void(TIPEdit* Sender)>;

  explicit TIPEdit(QWidget* Parent = nullptr);

  QString Text() const;
  void SetText(const QString& Value);
  quint32 Value() const;
  void SetValue(quint32 Value);
  void SetEnabled(bool Value);

  TIPByteEdit* Box(int Index) const { return FBoxes[Index]; }
  // Puts the focus into a box and selects its text; out of range does nothing.
  void FocusBox(int Index);

  TNotifyEvent OnChange;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TNotifyEvent OnDblClick;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  friend class TIPByteEdit;
  void LayoutBoxes();
  void FocusChanged(QWidget* Old, QWidget* Now);
  bool Contains(const QWidget* Widget) const;

  std::array<TIPByteEdit*, 4> FBoxes{};
  std::array<QLabel*, 4> FDots{};
};
