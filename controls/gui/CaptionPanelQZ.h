#pragma once
// `TCaptionPanelQZ`: the system's own caption bar, which replaces the window
// system's title bar of a tool window (`TCaptionPanelForm`): the window text
// on a colour gradient, minimise, maximise/restore and close buttons, a
// pop-up menu with "Stay on top" and the window commands, and a tool bar in
// place of the window's menu bar. The window stays movable and sizeable: the
// bar and a thin border hand dragging to the window system. Main thread only.

#include "Utils/ColorFontText.h"
#include "controls/CaptionPanelLogic.h"

#include <QEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class TCaptionPanelQZ;
class TColorButtonsCollection;

// One button of the bar. Changing Enabled, Visible, Caption, OnClick or
// Alignment refreshes its button (Visible is kept but not applied).
class TColorButtonCollectionItem {
public:
  explicit TColorButtonCollectionItem(TColorButtonsCollection* Collection);

  int Index() const;
  TCaptionPanelQZ* CaptionPanel() const;

  TWndSysCommand Command() const { return FCommand; }
  void SetCommand(TWndSysCommand Value) { FCommand = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TWndBtnAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TWndBtnAlignment Value);
  QString Hint() const { return FHint; }
  void SetHint(const QString& Value) { FHint = Value; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  const std::function<void()>& OnClick() const { return FOnClick; }
  void SetOnClick(std::function<void()> Value);

  // Copies command, enabled, visible, alignment and the bar reference.
  void Assign(const TColorButtonCollectionItem& Source);
  // Runs OnClick when set.
  void Click();

private:
  void Changed();

  TColorButtonsCollection* FCollection;
  TWndSysCommand FCommand = wscCustom;
  bool FEnabled = true;
  bool FVisible = true;
  TWndBtnAlignment FAlignment = wbaRight;
  QString FHint;
  QString FCaption;
  bool FShowHint = false;
  std::function<void()> FOnClick;
};

// The buttons of a bar; any change of the list rebuilds the bar's buttons.
class TColorButtonsCollection {
public:
  explicit TColorButtonsCollection(TCaptionPanelQZ* Owner);

  TCaptionPanelQZ* Owner() const { return FOwner; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TColorButtonCollectionItem* Items(int Index) const { return FItems.at(Index).get(); }
  int IndexOf(const TColorButtonCollectionItem* Item) const;
  TColorButtonCollectionItem* Add();
  void Delete(int Index);
  void Clear();
  // Changes between these rebuild the buttons once, at the end.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

private:
  void Update();

  TCaptionPanelQZ* FOwner;
  std::vector<std::unique_ptr<TColorButtonCollectionItem>> FItems;
  int FUpdateCount = 0;
};

class TCaptionPanelQZ : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool AutoButtonsWidth READ AutoButtonsWidth WRITE SetAutoButtonsWidth)
  Q_PROPERTY(int ButtonsWidth READ ButtonsWidth WRITE SetButtonsWidth)
  Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
  Q_PROPERTY(int IndentIcon READ IndentIcon WRITE SetIndentIcon)
  Q_PROPERTY(int ColorActiveStart READ ColorActiveStart WRITE SetColorActiveStart)
  Q_PROPERTY(int ColorActiveEnd READ ColorActiveEnd WRITE SetColorActiveEnd)
  Q_PROPERTY(int ColorInactiveStart READ ColorInactiveStart WRITE SetColorInactiveStart)
  Q_PROPERTY(int ColorInactiveEnd READ ColorInactiveEnd WRITE SetColorInactiveEnd)
  Q_PROPERTY(int FontColorActive READ FontColorActive WRITE SetFontColorActive)
  Q_PROPERTY(int FontColorInactive READ FontColorInactive WRITE SetFontColorInactive)
  Q_PROPERTY(bool HideWindowCaption READ HideWindowCaption WRITE SetHideWindowCaption)

public:
  // Builds the bar on AOwner and activates it. The bar always shows
  // minimise, maximise/restore and close; AWinSizeButton decides whether the
  // pop-up menu offers Maximize, Restore and Minimize (wscMinimized).
  // AOwner's menu bar, when it has one, must exist before: the bar moves it
  // into its tool bar (do not call AOwner->menuBar() afterwards).
  TCaptionPanelQZ(QMainWindow* AOwner, TSetOfWndSysCommand AWinSizeButton);
  ~TCaptionPanelQZ() override;

  // The posted event by which a double-click maximises or restores the window
  // (the window message 1025 of the old platform).
  static QEvent::Type MaximizeRestoreEventType();

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TColorButtonsCollection& Buttons() { return *FButtons; }
  // Refused (std::logic_error) while the bar is active.
  void SetWinSizeButton(TSetOfWndSysCommand Value);
  TSetOfWndSysCommand WinSizeButton() const { return FWinSizeButton; }
  bool AutoButtonsWidth() const { return FAutoButtonsWidth; }
  void SetAutoButtonsWidth(bool Value);
  int ButtonsWidth() const { return FButtonsWidth; }
  void SetButtonsWidth(int Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int IndentIcon() const { return FIndentIcon; }
  void SetIndentIcon(int Value);
  TWndCapIcon FormIcon() const { return FFormIcon; }
  void SetFormIcon(TWndCapIcon Value);
  TWndCapDrawStyle DrawStyle() const { return FDrawStyle; }
  // dsBackground is refused while Background is empty.
  void SetDrawStyle(TWndCapDrawStyle Value);
  const QPixmap& Background() const { return FBackground; }
  // An empty picture sets DrawStyle back to dsStartEndGradient.
  void SetBackground(const QPixmap& Value);
  TColor ColorActiveStart() const { return FColorActiveStart; }
  void SetColorActiveStart(TColor Value) { SetColor(FColorActiveStart, Value); }
  TColor ColorActiveEnd() const { return FColorActiveEnd; }
  void SetColorActiveEnd(TColor Value) { SetColor(FColorActiveEnd, Value); }
  TColor ColorInactiveStart() const { return FColorInactiveStart; }
  void SetColorInactiveStart(TColor Value) { SetColor(FColorInactiveStart, Value); }
  TColor ColorInactiveEnd() const { return FColorInactiveEnd; }
  void SetColorInactiveEnd(TColor Value) { SetColor(FColorInactiveEnd, Value); }
  TColor FontColorActive() const { return FFontColorActive; }
  void SetFontColorActive(TColor Value) { SetColor(FFontColorActive, Value); }
  TColor FontColorInactive() const { return FFontColorInactive; }
  void SetFontColorInactive(TColor Value) { SetColor(FFontColorInactive, Value); }
  TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(TAlignment Value);
  bool HideWindowCaption() const { return FHideWindowCaption; }
  void SetHideWindowCaption(bool Value);
  int HeightTotal() const { return HeightMenu() + HeightToolBar(); }
  int HeightMenu() const { return height(); }
  int HeightToolBar() const;
  QMenu* PopupMenu() const { return FPopupMenu; }
  QToolBar* MenuToolBar() const { return FToolBar; }
  // Whether the bar is drawn in the active colours.
  bool DrawnActive() const { return FDrawnActive; }

  // Copies hint, caption, enabled state and click handler of item Index to
  // its button and repaints it.
  void InvalidateButton(int Index);
  void ArangeButtons();
  // Asks the window for a command; wscCustom does nothing.
  void WndSysCommand(TWndSysCommand SysCommand);
  // Copies caption and enabled state of each top-level menu item to its
  // tool-bar button again.
  void ReInitMainMenu();
  // Rebuilds the bar's buttons from the collection.
  void BuildButtons();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void SetColor(TColor& Field, TColor Value);
  void Activate();
  void Deactivate();
  void BuildMenuToolBar(QMenuBar* MainMenu);
  void InstallBar();
  void SetSystemCaption(bool Visible);
  void UpdateFrame();
  void BuildPopupMenu(TSetOfWndSysCommand AWinSizeButton);
  void MaximizeRestore();
  bool HandleFormMouse(QEvent* Event);
  bool FormShowsIcon() const;
  QRect TextRect(QRect& IconRect) const;
  void DrawBackground(QPainter& Canvas);
  void DrawCaption(QPainter& Canvas);
  QPixmap CommandPicture(TWndSysCommand Command) const;
  // The maximise/restore button shows the picture of the window's state.
  void UpdateMaximizePicture();

  QMainWindow* FForm;
  std::unique_ptr<TColorButtonsCollection> FButtons;
  TSetOfWndSysCommand FWinSizeButton;
  bool FActive = false;
  bool FDrawnActive = false;
  bool FAutoButtonsWidth = true;
  int FButtonsWidth = 16;
  int FMargin = 1;
  int FIndentIcon = 0;
  TWndCapIcon FFormIcon = icoNone;
  TWndCapDrawStyle FDrawStyle = dsStartEndGradient;
  QPixmap FBackground;
  TColor FColorActiveStart;
  TColor FColorActiveEnd;
  TColor FColorInactiveStart;
  TColor FColorInactiveEnd;
  TColor FFontColorActive;
  TColor FFontColorInactive;
  TAlignment FCaptionAlignment = taLeftJustify;
  bool FHideWindowCaption = true;
  QMenu* FPopupMenu = nullptr;
  // The window's menu bar, held while the bar shows its tool bar instead.
  QPointer<QMenuBar> FMainMenu;
  QPointer<QToolBar> FToolBar;
  // The bar and its tool bar, set as the window's menu widget while active.
  QPointer<QWidget> FTop;
};

// The base of the tool windows: a main window that carries a caption bar.
class TCaptionPanelForm : public QMainWindow {
  Q_OBJECT

public:
  explicit TCaptionPanelForm(QWidget* Parent = nullptr, Qt::WindowFlags Flags = {});

  // The bar on the window, or none.
  TCaptionPanelQZ* CaptionPanel() const { return FCaptionPanel; }
  void SetCaptionPanel(TCaptionPanelQZ* Value) { FCaptionPanel = Value; }
  // The window text; setting a different one repaints the bar.
  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& Value);

protected:
  // Draws the thin border that the window's frame no longer has.
  void paintEvent(QPaintEvent* Event) override;

private:
  QPointer<TCaptionPanelQZ> FCaptionPanel;
};
