/*
 * Stacks one statistic frame per chosen name in a window and keeps their total height and the
 * window's height in step. The names come from the view settings under a key for the open log;
 * CreateStatistic reads them back and rebuilds every frame, so a changed list has to be written
 * before it is called. StartStatistic and StopStatistic pass paint and clear requests to the
 * frames picked by name. Frames report their own collapse or expansion through FrameResized, while
 * a resize by the user shares the height out among the frames. FResizeRulesOn tells the two apart:
 * while it is false, resizeEvent just restacks the frames.
 */
#include "contest/gui/WorkedConfirmedForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString FormSection = QStringLiteral("WorkedConfirmedForm");
// Becomes null by itself when the window is destroyed, which WA_DeleteOnClose makes happen on
// closing.
QPointer<TWorkedConfirmedForm> OpenForm;

// The check-list choice "Select" of the statistics; false on Cancel.
bool SelectStatistics(QWidget* Parent, QStringList& Names)
{
  QDialog dialog(Parent);
  dialog.setWindowTitle(QObject::tr("Select"));
  auto* list = new QListWidget(&dialog);
  for (const QString& name : WkdCfmStatisticNames) {
    auto* item = new QListWidgetItem(name, list);
    item->setCheckState(Names.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  dialog.resize(220, 300);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  Names.clear();
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) {
      Names << list->item(i)->text();
    }
  }
  return true;
}

// Duplicates are matched with case, the order ignores it. FFrames is filled in this order, so a
// frame's index is also the index of its name in FStatisticsWindow.
void SortStatistics(QStringList& Names)
{
  Names.removeDuplicates();
  std::sort(Names.begin(), Names.end(),
            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}

// The frames that follow the call itself.
bool IsCallKeyed(const QString& FrameName)
{
  static const QStringList names = {QStringLiteral("StatisticFrame_DXCC"),       QStringLiteral("StatisticFrame_P150C"),
                                    QStringLiteral("StatisticFrame_WAZ"),        QStringLiteral("StatisticFrame_ITU"),
                                    QStringLiteral("StatisticFrame_CallWorked"), QStringLiteral("StatisticFrame_WPX")};
  return names.contains(FrameName);
}

}  // namespace

TWorkedConfirmedForm* WorkedConfirmedForm()
{
  return OpenForm.data();
}

TWorkedConfirmedForm::TWorkedConfirmedForm(TWkdCfmPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FPeer(Peer), FMainPopupMenu(new QMenu(this))
{
  setObjectName(QStringLiteral("WorkedConfirmedForm"));
  setWindowTitle(tr("Worked/Confirmed"));
  setAttribute(Qt::WA_DeleteOnClose);
  OpenForm = this;
  const TQZIniFile* view = ViewIniFile();
  // These colours stand when there are no view settings, and the title colour is also the default
  // for a missing key.
  FFrameTitleColor = palette().color(QPalette::Button);
  FFrameColor = Qt::black;
  if (view != nullptr) {
    FFrameTitleColor =
        ColorToQColor(view->ReadColor(FormSection, QStringLiteral("FrameTitleColor"), QColorToColor(FFrameTitleColor)));
    FFrameColor = ColorToQColor(view->ReadColor(FormSection, QStringLiteral("FrameColor"), clBlack));
    FFrameHeight = view->ReadInteger(FormSection, QStringLiteral("FrameHeight"), DefaultFrameHeight);
    FHideIfEmpty = view->ReadBool(objectName(), QStringLiteral("HideStatisticIfEmptyMenu.Checked"), false);
  }
  QAction* add = FMainPopupMenu->addAction(tr("Add/Change statistic"));
  connect(add, &QAction::triggered, this, [this] { AddStatistic(); });
  QAction* hide = FMainPopupMenu->addAction(tr("Hide statistic if Empty"));
  hide->setObjectName(QStringLiteral("HideStatisticIfEmptyMenu"));
  hide->setCheckable(true);
  hide->setChecked(FHideIfEmpty);
  connect(hide, &QAction::triggered, this, [this](bool Checked) { HideStatisticIfEmpty(Checked); });
  FResizeRulesOn = false;
  CreateStatistic();
  if (FHideIfEmpty) {
    for (TWkdCfmFrame* frame : FFrames) {
      frame->SetVisibleForGrid(false);
    }
  }
  // With empty frames hidden the window starts with every frame at caption height, for example 3
  // frames give 3 * 17 = 51.
  resize(480, FHideIfEmpty ? int(FFrames.size()) * CollapsedFrameHeight
                           : int(FFrames.size()) * std::max(FFrameHeight, LeastFrameHeight));
  LayoutFrames();
  FResizeRulesOn = true;
  // A window opened while a call is typed shows it at once.
  StartStatistic(QString());
}

TWorkedConfirmedForm::~TWorkedConfirmedForm()
{
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteBool(objectName(), QStringLiteral("HideStatisticIfEmptyMenu.Checked"), FHideIfEmpty);
  }
  // Frames are saved and deleted here, while the window they hold as their owner is still whole;
  // left to QWidget's destructor they would go later and unsaved.
  ClearStatistic();
}

// Folder and extension don't enter the key: a file "home.db" with the log "Main" gives
// "Stat_home_Main".
QString TWorkedConfirmedForm::StatisticsKey(TWkdCfmPeer& Peer)
{
  const QString base = QFileInfo(Peer.LogFile()).completeBaseName();
  return QStringLiteral("Stat_") + base + QLatin1Char('_') + Peer.LogName();
}

void TWorkedConfirmedForm::ToggleStayOnTop()
{
  // Changing a window flag hides a visible window, so it has to be shown again.
  setWindowFlag(Qt::WindowStaysOnTopHint, !(windowFlags() & Qt::WindowStaysOnTopHint));
  show();
}

void TWorkedConfirmedForm::CreateStatistic()
{
  QStringList names;
  if (const TQZIniFile* view = ViewIniFile()) {
    view->ReadStringToStrings(names, QStringLiteral("Statistics"), StatisticsKey(FPeer), QString(),
                              QStringLiteral(","));
  }
  // An empty setting can leave empty names; without them the list falls back to DXCC, so there is
  // at least one frame.
  names.removeAll(QString());
  if (names.isEmpty()) {
    names << QStringLiteral("DXCC");
  }
  SortStatistics(names);
  // The old frames save their state before the new ones read theirs in RestoreView.
  ClearStatistic();
  FStatisticsWindow = names;
  const bool rules = FResizeRulesOn;
  FResizeRulesOn = false;
  for (const QString& name : FStatisticsWindow) {
    auto* frame = new TWkdCfmFrame(name, FPeer, this, this);
    frame->RestoreView();
    frame->SetHideIfEmpty(FHideIfEmpty);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    frame->show();
    FFrames.push_back(frame);
  }
  LayoutFrames();
  FResizeRulesOn = rules;
}

void TWorkedConfirmedForm::ClearStatistic()
{
  for (TWkdCfmFrame* frame : FFrames) {
    frame->SaveFrame();
    delete frame;
  }
  FFrames.clear();
}

void TWorkedConfirmedForm::WriteStatistics() const
{
  if (TQZIniFile* view = ViewIniFile()) {
    QStringList names = FStatisticsWindow;
    view->WriteStringsToString(names, QStringLiteral("Statistics"), StatisticsKey(FPeer), QStringLiteral(","));
  }
}

// An empty name picks every frame and "Call" those of IsCallKeyed; any other name must match
// exactly, as "WAZ" matches "StatisticFrame_WAZ".
std::vector<TWkdCfmFrame*> TWorkedConfirmedForm::SelectedFrames(const QString& StatisticName) const
{
  std::vector<TWkdCfmFrame*> frames;
  for (TWkdCfmFrame* frame : FFrames) {
    const QString name = frame->objectName();
    if (StatisticName.isEmpty() || (StatisticName == QLatin1String("Call") && IsCallKeyed(name)) ||
        name == QStringLiteral("StatisticFrame_") + StatisticName) {
      frames.push_back(frame);
    }
  }
  return frames;
}

void TWorkedConfirmedForm::StartStatistic(const QString& StatisticName)
{
  // A frame that changes its height while painting must not set off a new sharing of the window's
  // height.
  FResizeRulesOn = false;
  for (TWkdCfmFrame* frame : SelectedFrames(StatisticName)) {
    frame->PaintStatistic();
  }
  FResizeRulesOn = true;
}

void TWorkedConfirmedForm::StopStatistic(const QString& StatisticName)
{
  FResizeRulesOn = false;
  for (TWkdCfmFrame* frame : SelectedFrames(StatisticName)) {
    frame->ClearGrid();
    // Stopping everything also collapses the frames; stopping one statistic or the "Call" group
    // leaves that to the frames.
    if (StatisticName.isEmpty()) {
      frame->SetVisibleForGrid(false);
    }
  }
  FResizeRulesOn = true;
}

void TWorkedConfirmedForm::BandModeChangeProc()
{
  for (TWkdCfmFrame* frame : FFrames) {
    frame->RepaintGrid();
  }
}

void TWorkedConfirmedForm::SetTimerInterval(int Milliseconds)
{
  for (TWkdCfmFrame* frame : FFrames) {
    frame->SetTimerInterval(Milliseconds);
  }
}

void TWorkedConfirmedForm::AddStatistic()
{
  QStringList names = FStatisticsWindow;
  if (SelectStatistics(this, names)) {
    SetStatistics(names);
  }
  WriteStatistics();
}

void TWorkedConfirmedForm::SetStatistics(const QStringList& Names)
{
  QStringList names = Names;
  if (names.isEmpty()) {
    MSG(tr("No statistic selected!"), tr("Warning!"));
    names << QStringLiteral("DXCC");
  }
  SortStatistics(names);
  FStatisticsWindow = names;
  // CreateStatistic takes the names from the settings, not from FStatisticsWindow, so the write
  // comes first.
  WriteStatistics();
  CreateStatistic();
  StartStatistic(QString());
}

// The last remaining statistic can't be hidden, and a widget that is not among the frames is
// ignored.
void TWorkedConfirmedForm::HideStatistic(QWidget* Frame)
{
  if (FStatisticsWindow.size() <= 1) {
    return;
  }
  const auto found = std::find(FFrames.begin(), FFrames.end(), Frame);
  if (found == FFrames.end()) {
    return;
  }
  // Works by position, since names and frames share one order.
  FStatisticsWindow.removeAt(int(found - FFrames.begin()));
  WriteStatistics();
  // The frame that asked is deleted with the others: rebuild after its menu.
  QTimer::singleShot(0, this, [this] {
    CreateStatistic();
    StartStatistic(QString());
  });
}

void TWorkedConfirmedForm::HideStatisticIfEmpty(bool Hide)
{
  FHideIfEmpty = Hide;
  // setChecked emits no triggered signal, so this does not call back into HideStatisticIfEmpty.
  FMainPopupMenu->findChild<QAction*>(QStringLiteral("HideStatisticIfEmptyMenu"))->setChecked(Hide);
  for (TWkdCfmFrame* frame : FFrames) {
    frame->SetHideIfEmpty(Hide);
  }
  StartStatistic(QString());
}

// With empty frames hidden, a height is accepted when at least one frame has content and every
// caption fits, so 4 frames need 4 * 17 = 68 or more. Otherwise each frame needs LeastFrameHeight.
bool TWorkedConfirmedForm::CanResize(int NewHeight) const
{
  const int n = int(FFrames.size());
  if (!FHideIfEmpty) {
    return NewHeight >= n * LeastFrameHeight;
  }
  const bool anyFull = std::any_of(FFrames.begin(), FFrames.end(), [](TWkdCfmFrame* F) { return !F->IsEptyStat(); });
  return anyFull && NewHeight >= n * CollapsedFrameHeight;
}

// The window grows or shrinks by Delta, so the other frames keep their heights. The old flag is
// restored rather than set to true, because the call can come from inside StartStatistic, which
// still needs the rules off.
void TWorkedConfirmedForm::FrameResized(int Delta)
{
  const bool rules = FResizeRulesOn;
  FResizeRulesOn = false;
  resize(width(), height() + Delta);
  LayoutFrames();
  FResizeRulesOn = rules;
}

// Puts the frames one below the other at full window width and leaves each height as it is.
void TWorkedConfirmedForm::LayoutFrames()
{
  int top = 0;
  for (TWkdCfmFrame* frame : FFrames) {
    frame->setGeometry(0, top, width(), frame->height());
    top += frame->height();
  }
}

void TWorkedConfirmedForm::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  const int n = int(FFrames.size());
  if (!FResizeRulesOn || n == 0) {
    LayoutFrames();
    return;
  }
  if (!CanResize(height())) {
    // The window keeps the height its frames need.
    int needed = 0;
    for (TWkdCfmFrame* frame : FFrames) {
      needed += frame->height();
    }
    // The resize below comes back into resizeEvent; with the rules off that call only restacks.
    FResizeRulesOn = false;
    resize(width(), std::max(needed, FHideIfEmpty ? n * CollapsedFrameHeight : n * LeastFrameHeight));
    FResizeRulesOn = true;
    LayoutFrames();
    return;
  }
  const int full =
      FHideIfEmpty
          ? int(std::count_if(FFrames.begin(), FFrames.end(), [](TWkdCfmFrame* F) { return !F->IsEptyStat(); }))
          : n;
  if (full > 0) {
    // Collapsed frames take their captions first and the full ones share the rest: a height of 334
    // with 4 frames, 2 of them full, gives (334 - 2 * 17) / 2 = 150 each, raised to
    // LeastFrameHeight if that is more.
    FFrameHeight = std::max(LeastFrameHeight, qRound(double(height() - (n - full) * CollapsedFrameHeight) / full));
  }
  for (TWkdCfmFrame* frame : FFrames) {
    const bool collapsed = FHideIfEmpty && (full == 0 || frame->IsEptyStat());
    // The fixed height takes effect at once, so LayoutFrames below can stack by it.
    frame->setFixedHeight(collapsed ? CollapsedFrameHeight : FFrameHeight);
  }
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteInteger(FormSection, QStringLiteral("FrameHeight"), FFrameHeight);
  }
  LayoutFrames();
}

void TWorkedConfirmedForm::contextMenuEvent(QContextMenuEvent* Event)
{
  FMainPopupMenu->popup(Event->globalPos());
}

void TWorkedConfirmedForm::ChooseColor(bool Title)
{
  // A reference, so the assignment below changes the chosen member itself. An invalid colour means
  // the dialog was cancelled.
  QColor& color = Title ? FFrameTitleColor : FFrameColor;
  const QColor chosen = QColorDialog::getColor(color, this);
  if (!chosen.isValid()) {
    return;
  }
  color = chosen;
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteColor(FormSection, Title ? QStringLiteral("FrameTitleColor") : QStringLiteral("FrameColor"),
                     QColorToColor(chosen));
  }
  // The frames ask for the colours through their owner interface, so a repaint is enough to show
  // the new one.
  BandModeChangeProc();
}

// Peer is captured by reference and used whenever a window is made, so it must outlive the
// registration and every window made from it.
void RegisterWorkedConfirmedForm(TWkdCfmPeer& Peer)
{
  RegisterFormClass(QStringLiteral("TWorkedConfirmedForm"),
                    [&Peer](QWidget* Owner) -> QWidget* { return new TWorkedConfirmedForm(Peer, Owner); });
}
