/*
 * Shows the progress of start-up in a window that blocks the program's other windows until it is
 * closed. ShowStartupWindow creates the window, disables the others and installs a sink that
 * passes each reported text to AddLine; CloseStartupWindow undoes this and frees the window. The
 * number of lines counted in one run is written to the settings by the destructor and read by the
 * next run's constructor as the length of the progress bar. The state shared by these functions is
 * kept in QPointers, so a window destroyed in the meantime reads as null.
 */
#include "ui/gui/ZagrForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramVersion.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/EditQZ.h"
#include "ui/StartupReport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("ZagrForm");
const QString CountKey = QStringLiteral("TotalCallsInformationForLoading");

QPointer<TZagrForm> Window;
// The windows the start-up window disabled, enabled again when it closes.
QList<QPointer<QWidget>> DisabledWindows;
QPointer<QWidget> PreviouslyActive;

void DisableOtherWindows(QWidget* Except)
{
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Windows that were already disabled are not recorded, so closing the start-up window leaves
    // them disabled.
    if (widget != Except && widget->isEnabled()) {
      widget->setEnabled(false);
      DisabledWindows.append(widget);
    }
  }
}

void EnableDisabledWindows()
{
  for (const QPointer<QWidget>& widget : std::as_const(DisabledWindows)) {
    if (widget != nullptr) {
      widget->setEnabled(true);
    }
  }
  DisabledWindows.clear();
}

}  // namespace

TZagrForm::TZagrForm(TQZIniFile* MainIni) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Dialog), FMainIni(MainIni)
{
  setObjectName(QStringLiteral("ZagrForm"));
  setWindowTitle(QStringLiteral("Zelqo"));
  auto* layout = new QVBoxLayout(this);
  VersionLabel = new QLabel(this);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  NameLabel = new QLabel(QStringLiteral("Zelqo"), this);
  QFont nameFont = NameLabel->font();
  nameFont.setPointSize(nameFont.pointSize() * 2);
  nameFont.setBold(true);
  NameLabel->setFont(nameFont);
  AdminLabel = new QLabel(QStringLiteral("Run as Administrator"), this);
  AdminLabel->setObjectName(QStringLiteral("AdminLabel"));
  LoadProgressBar = new QProgressBar(this);
  LoadProgressBar->setObjectName(QStringLiteral("LoadProgressBar"));
  LoadProgressBar->setRange(0, 100);
  LoadProgressBar->setValue(0);
  LoadProgressBar->setTextVisible(false);
  ZagrMemo = new TEditQZ(this);
  ZagrMemo->setObjectName(QStringLiteral("ZagrMemo"));
  ZagrMemo->SetReadOnly(true);
  ZagrMemo->SetScrollBars(ssVertical);
  ZagrMemo->setMinimumHeight(180);
  // The order of this list is the order on the screen from top to bottom; the name stands above
  // the version.
  for (QWidget* child :
       {static_cast<QWidget*>(NameLabel), static_cast<QWidget*>(VersionLabel), static_cast<QWidget*>(AdminLabel),
        static_cast<QWidget*>(LoadProgressBar), static_cast<QWidget*>(ZagrMemo)}) {
    layout->addWidget(child);
  }
  resize(420, 300);
  if (FMainIni != nullptr) {
    const int total = FMainIni->ReadInteger(Section, CountKey, 15, true);
    // A maximum of 0 would turn the bar into a busy indicator, so a stored count of 0 or less
    // leaves the range at 100.
    if (total > 0) {
      LoadProgressBar->setMaximum(total);
    }
  }
}

TZagrForm::~TZagrForm()
{
  // The settings object is used once more here, so it has to outlive the window.
  if (FMainIni != nullptr) {
    FMainIni->WriteInteger(Section, CountKey, TotalCallsInformationForLoading);
  }
}

void TZagrForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  VersionLabel->setText(QStringLiteral("Version ") + GetProgramVersionText());
  AdminLabel->setVisible(IsUserAdmin());
}

void TZagrForm::AddLine(const QString& Text)
{
  ++TotalCallsInformationForLoading;
  // A run with more lines than the last one leaves the bar full. With a stored count of 40 and 45
  // lines now, the bar stops at 40, and the next start-up gets a maximum of 45.
  if (LoadProgressBar->maximum() >= TotalCallsInformationForLoading) {
    LoadProgressBar->setValue(TotalCallsInformationForLoading);
  }
  ZagrMemo->BeginUpdate();
  // An empty control holds one empty line, which the first text fills.
  if (ZagrMemo->Text().isEmpty()) {
    ZagrMemo->SetText(Text);
  } else {
    ZagrMemo->AddLine(Text);
  }
  ZagrMemo->EndUpdate();
  ZagrMemo->ScrollToLeft();
  ZagrMemo->ScrollToBottom();
  // Paints at once, since start-up may not return to the event loop between two lines.
  repaint();
}

void ShowStartupWindow(TQZIniFile* MainIni)
{
  if (Window != nullptr) {
    return;
  }
  Window = new TZagrForm(MainIni);
  // Taken before the other windows are disabled and this one is activated, as both can change
  // which window is active.
  PreviouslyActive = QApplication::activeWindow();
  DisableOtherWindows(Window);
  SetWaitFormStartupWindow(Window);
  SetStartupWindowSink([](const QString& Text) {
    if (Window != nullptr) {
      Window->AddLine(Text);
    }
  });
  Window->show();
  Window->raise();
  Window->activateWindow();
}

void CloseStartupWindow()
{
  if (Window == nullptr) {
    return;
  }
  // The sink and the wait form let go of the window before it is freed.
  SetStartupWindowSink(nullptr);
  SetWaitFormStartupWindow(nullptr);
  // The windows are enabled before one of them is activated, because a disabled window takes no
  // input.
  EnableDisabledWindows();
  if (PreviouslyActive != nullptr) {
    PreviouslyActive->activateWindow();
  }
  PreviouslyActive = nullptr;
  // Deleting the window clears the QPointer, so StartupWindow returns null afterwards and
  // ShowStartupWindow can create a new one.
  delete Window;
}

TZagrForm* StartupWindow()
{
  return Window;
}
