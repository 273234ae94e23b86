#pragma once
// `TColorButtonQZ`: a push button that paints itself with chosen face,
// pressed and mouse-over colours, a picture and a placed caption; buttons of
// one parent with the same non-zero group index stay pressed exclusively.
// `TColorButtonsQZ` fills a panel with a grid of such buttons and keeps them
// sized to it. Macro, function-key, contest and caption-bar buttons use them.
// Main thread only.

#include "Utils/ColorFontText.h"
#include "controls/ColorButtonLogic.h"

#include <QPixmap>
#include <QPushButton>

#include <functional>
#include <vector>

class QScrollArea;

// The owner-draw item state handed to OnDrawButton.
enum TOwnerDrawStateFlag { odSelected = 0x1, odDisabled = 0x4, odFocus = 0x10, odDefault = 0x20 };

class TColorButtonQZ : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(bool Down READ Down WRITE SetDown)
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
  Q_PROPERTY(bool SelectFocused READ SelectFocused WRITE SetSelectFocused)
  Q_PROPERTY(int ColorDown READ ColorDown WRITE SetColorDown)
  Q_PROPERTY(int OnMouseColor READ OnMouseColor WRITE SetOnMouseColor)
  Q_PROPERTY(bool StretchPicture READ StretchPicture WRITE SetStretchPicture)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(int TransparentColor READ TransparentColor WRITE SetTransparentColor)
  Q_PROPERTY(bool Frame3D READ Frame3D WRITE SetFrame3D)
  Q_PROPERTY(bool Framed READ Framed WRITE SetFramed)

public:
  using TDrawButtonEvent =
      std::function<void(TColorButtonQZ* Control, QPainter& Canvas, const QRect& Rect, unsigned State)>;

  explicit TColorButtonQZ(QWidget* Parent = nullptr);

  bool Down() const { return FDown; }
  void SetDown(bool Value);
  quint16 GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = static_cast<quint16>(Value); }
  bool SelectFocused() const { return FSelectFocused; }
  void SetSelectFocused(bool Value);
  // The face colour; the "Color" setting of the button is this colour.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor ColorDown() const { return FColorDown; }
  void SetColorDown(TColor Value);
  TColor OnMouseColor() const { return FOnMouseColor; }
  void SetOnMouseColor(TColor Value);
  const QPixmap& Picture() const { return FPicture; }
  void SetPicture(const QPixmap& Value);
  bool StretchPicture() const { return FStretchPicture; }
  void SetStretchPicture(bool Value);
  TPictureLayout PictureLayout() const { return FPictureLayout; }
  void SetPictureLayout(TPictureLayout Value);
  TCaptionLayout CaptionLayout() const { return FCaptionLayout; }
  void SetCaptionLayout(TCaptionLayout Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value);
  bool Frame3D() const { return FFrame3D; }
  void SetFrame3D(bool Value);
  bool Framed() const { return FFramed; }
  void SetFramed(bool Value);
  // Mouse over the button, as the last enter and leave reported.
  bool MouseOver() const { return FOnMouse; }

  TDrawButtonEvent OnDrawButton;

protected:
  void paintEvent(QPaintEvent* Event) override;
  void enterEvent(QEnterEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  // Sets a value and repaints when it changed.
  template <class T>
  void Store(T& Field, const T& Value);
  void ReleaseGroup();
  unsigned ItemState() const;
  QRect DrawFrame3D(QPainter& Canvas, QRect R, bool Pressed);
  QRect DrawFrameFlat(QPainter& Canvas, QRect R, bool Pressed);
  TColor FaceColor(bool Pressed) const;
  void DrawPicture(QPainter& Canvas, const QRect& R);
  void DrawCaption(QPainter& Canvas, const QRect& R);

  bool FDown = false;
  quint16 FGroupIndex = 0;
  bool FSelectFocused = true;
  TColor FColor = clBtnFace;
  TColor FColorDown = clBtnFace;
  TColor FOnMouseColor = clBtnFace;
  QPixmap FPicture;
  bool FStretchPicture = true;
  TPictureLayout FPictureLayout = PLCenterTop;
  TCaptionLayout FCaptionLayout = ClCenter;
  bool FTransparent = false;
  TColor FTransparentColor = clWhite;
  bool FFrame3D = true;
  bool FFramed = false;
  bool FOnMouse = false;
};

// Fills a panel with Columns x Rows colour buttons, in a vertically scrolling
// box when fewer rows are visible than there are, and lays them out again on
// every resize of the panel. The buttons belong to this object.
class TColorButtonsQZ : public QObject {
public:
  using TClickHandler = std::function<void(TColorButtonQZ* Sender)>;
  using TMouseDownHandler = std::function<void(TColorButtonQZ* Sender, QMouseEvent* Event)>;

  explicit TColorButtonsQZ(QWidget* AOwner);
  ~TColorButtonsQZ() override;

  void CreateButtons(int Columns, int Rows, int VisibleRow, int GroupCount, TClickHandler OnClick,
                     TMouseDownHandler OnMouseDown = {});
  void FreeButtons();

  TColorButtonQZ* GetButton(int Col, int Row) const;
  // Counted row by row.
  TColorButtonQZ* GetButton(int Index) const;
  // The first button whose object name is Name exactly; null when none.
  TColorButtonQZ* ButtonByName(const QString& Name) const;

  QScrollArea* ScrollBox() const { return FScrollBox; }
  int Rows() const { return FRows; }
  int Columns() const { return FColumns; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LayoutButtons();

  QWidget* FOwner;
  QScrollArea* FScrollBox = nullptr;
  std::vector<std::vector<TColorButtonQZ*>> FButtons;
  int FRows = 0;
  int FColumns = 0;
  int FVisibleRow = 0;
  int FGroupCount = 0;
  TMouseDownHandler FMouseDown;
};
