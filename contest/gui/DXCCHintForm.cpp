/*
 * Shows a country statistic in a pop-up placed beside a grid cell and hides it again when the
 * mouse moves away. ShowDXCCHint positions the window, turns its text into a country key, has the
 * frame paint that key and starts a timer. Each tick compares the widget under the mouse with the
 * stored owner and closes the hint when they differ. The frame's CellsFilled signal drives the
 * width, so the hint follows the number of columns painted.
 */
#include "contest/gui/DXCCHintForm.h"

#include "contest/statistic/CalculatedStatisticUnit.h"
#include "refdata/CountryLookup.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// On a work area 1920 wide from x 0, a 279 wide hint for a cell at x 100, width 50, starts at 150.
// For a cell at x 1700 it would end at 2029, so it flips to 1700 - 279 = 1421.
QPoint DXCCHintPosition(const QRect& CellRect, const QSize& HintSize, const QRect& WorkArea)
{
  // QRect::right() is x + width - 1, so the true edge is computed here, and the work area gets + 1
  // below.
  const int right = CellRect.x() + CellRect.width();
  const int bottom = CellRect.y() + CellRect.height();
  const int left = WorkArea.right() + 1 < HintSize.width() + right ? CellRect.x() - HintSize.width() : right;
  const int top = WorkArea.bottom() + 1 < HintSize.height() + bottom ? CellRect.y() - HintSize.height() : bottom;
  return {left, top};
}

TDXCCHintForm::TDXCCHintForm(TWkdCfmPeer& Peer)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      FDXCCFrame(nullptr),
      FCloseTimer(new QTimer(this))
{
  setObjectName(QStringLiteral("DXCCHintForm"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(279, 115);
  FDXCCFrame =
      new TWkdCfmFrame(StatisticP150C() ? QStringLiteral("P150C") : QStringLiteral("DXCC"), Peer, nullptr, this);
  connect(FDXCCFrame, &TWkdCfmFrame::CellsFilled, this, [this] { FitWidth(); });
  FDXCCFrame->setObjectName(QStringLiteral("StatisticFrame_DXCC"));
  FDXCCFrame->SetCaptionVisible(false);
  FDXCCFrame->setContextMenuPolicy(Qt::NoContextMenu);
  FDXCCFrame->Grid()->setContextMenuPolicy(Qt::NoContextMenu);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FDXCCFrame);
  FCloseTimer->setInterval(250);
  connect(FCloseTimer, &QTimer::timeout, this, [this] { CloseTimerTick(); });
}

TDXCCHintForm::~TDXCCHintForm()
{
  FCloseTimer->stop();
}

void TDXCCHintForm::ShowDXCCHint(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey)
{
  // Stopped until the painting is done, so a full interval passes before the first mouse check.
  FCloseTimer->stop();
  FOwnerHandle = Owner;
  const QScreen* screen = QGuiApplication::screenAt(CellRect.center());
  const QRect workArea = (screen != nullptr ? screen : QGuiApplication::primaryScreen())->availableGeometry();
  move(DXCCHintPosition(CellRect, size(), workArea));
  // The view is restored only when a hidden hint appears; moving a visible one to another cell
  // keeps its view.
  if (isHidden()) {
    FDXCCFrame->RestoreView();
    show();
    raise();
  }
  QString key = Text;
  if (!TextIsKey) {
    TCountryData data;
    GetCountryDataForCall(Text, TodayDayNumber(), data);
    key = StatisticP150C() ? data.P150C : data.MainPref;
  }
  FDXCCFrame->PaintDXCCStatistic(key);
  FCloseTimer->start();
}

void TDXCCHintForm::CloseDXCCHint()
{
  FCloseTimer->stop();
  hide();
}

void TDXCCHintForm::CloseTimerTick()
{
  // widgetAt gives the innermost widget, so Owner must be the very widget under the mouse, not a
  // parent of it.
  if (isVisible() && QApplication::widgetAt(QCursor::pos()) != FOwnerHandle) {
    CloseDXCCHint();
  }
}

// With 5 columns, a first column of 60 and a widest cell of 30, the width is 60 + 4 * 30 + 4 * 5 =
// 200.
void TDXCCHintForm::FitWidth()
{
  QTableWidget* grid = FDXCCFrame->Grid();
  const int columns = grid->columnCount();
  const QScreen* screen = QGuiApplication::screenAt(pos());
  const int widest = (screen != nullptr ? screen : QGuiApplication::primaryScreen())->availableGeometry().width();
  // A long band/mode choice scrolls inside a hint as wide as the screen.
  resize(std::min(widest, grid->columnWidth(0) + (columns - 1) * FDXCCFrame->WidestCellWidth() + 4 * columns),
         height());
}
