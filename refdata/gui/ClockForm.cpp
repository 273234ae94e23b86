#include "refdata/gui/ClockForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "refdata/TimeSync.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace {

QPointer<TClockForm> GClockForm;
constexpr int ClockIntervalMs = 400;
constexpr int HintBelowRight = 3;
constexpr int HintCloseMs = 3000;

}  // namespace

void ShowTimeSyncHint(const QString& Text)
{
  QWidget* mainForm = ApplicationMainForm();
  if (mainForm == nullptr) {
    return;
  }
  const QPoint corner = mainForm->frameGeometry().topLeft() - QPoint(0, 1);
  ShowHintAt(mainForm, corner, Text, HintBelowRight, HintCloseMs);
}

TClockForm* ClockForm()
{
  return GClockForm.data();
}

QString ClockSkinFolder(const QString& ProgramFolder)
{
  const TQZIniFile* ini = MainIniFile();
  QString skin = ini ? ini->ReadString(QStringLiteral("Clock"), QStringLiteral("Skin"), QStringLiteral("Default"))
                     : QStringLiteral("Default");
  // The skin name never leaves the Skins folder.
  skin = QDir::cleanPath(skin);
  if (skin.isEmpty() || skin.contains(u'/') || skin.contains(u'\\') || skin == QStringLiteral("..")) {
    skin = QStringLiteral("Default");
  }
  return QDir(ProgramFolder).filePath(QStringLiteral("Skins/") + skin);
}

TClockForm::TClockForm(const QString& ProgramFolder, TQZIniFile* ViewSettings, QWidget* Parent)
    : TBareToolForm(QStringLiteral("ClockForm"), ViewSettings, Parent)
{
  setWindowTitle(QStringLiteral("Clock"));
  GClockForm = this;
  // Without the skin's pictures the clock draws text digits.
  LoadClockStrip(ClockSkinFolder(ProgramFolder), Strip);
  ShowLocalTimeMenu = PopupMenu->addAction(QStringLiteral("Show local time"));
  ShowLocalTimeMenu->setObjectName(QStringLiteral("ShowLocalTimeMenu"));
  ShowLocalTimeMenu->setCheckable(true);
  connect(ShowLocalTimeMenu, &QAction::toggled, this, [this] { DrawClock(QDateTime::currentDateTime()); });
  SynchronizeMenu = PopupMenu->addAction(QStringLiteral("Synchronize time from Inernet"));
  SynchronizeMenu->setObjectName(QStringLiteral("SynchronizeMenu"));
  connect(SynchronizeMenu, &QAction::triggered, this, [] {
    const TQZIniFile* ini = MainIniFile();
    SynchronizeTimeWithServer(
        ini ? ini->ReadString(QStringLiteral("Time"), QStringLiteral("URLServer"), QString()) : QString(),
        ShowTimeSyncHint);
  });
  CloseMenu = PopupMenu->addAction(QStringLiteral("Close"));
  CloseMenu->setObjectName(QStringLiteral("CloseMenu"));
  connect(CloseMenu, &QAction::triggered, this, &QWidget::close);
  ClockTimer.setInterval(ClockIntervalMs);
  connect(&ClockTimer, &QTimer::timeout, this, [this] { DrawClock(QDateTime::currentDateTime()); });
  DrawClock(QDateTime::currentDateTime());
  RestoreState({QStringLiteral("ShowLocalTimeMenu.Checked")});
}

TClockForm::~TClockForm() = default;

void TClockForm::DrawClock(const QDateTime& Now)
{
  ClockDigits = ComposeClockDigits(Strip, ClockRows(Now, ShowLocalTimeMenu->isChecked()));
  if (size() != ClockDigits.size()) {
    setFixedSize(ClockDigits.size());
  }
  update();
}

void TClockForm::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawImage(0, 0, ClockDigits);
}

void TClockForm::showEvent(QShowEvent* Event)
{
  TBareToolForm::showEvent(Event);
  DrawClock(QDateTime::currentDateTime());
  ClockTimer.start();
}
