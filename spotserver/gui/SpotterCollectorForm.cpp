/*
 * Shows a filter page per spot source, fills the pages from the sources' settings files and, on
 * Apply or OK, saves them all and has the filters reloaded. Index i stands for source i + 1
 * throughout. A timer brings changed active spotter lists onto the pages. ShowSpotterCollector
 * keeps a single window, which it builds on demand and otherwise brings to the front.
 */
#include "spotserver/gui/SpotterCollectorForm.h"

#include "Utils/IniFile.h"
#include "spotserver/SpotFilters.h"
#include "spotserver/SpotServerMainForm.h"
#include "spotserver/gui/SetupSpotTelnetFrame.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the window is deleted, so the next ShowSpotterCollector builds a new
// one.
QPointer<TSpotterCollectorForm> OpenCollector;

constexpr int ActiveSpottersLookMs = 1000;

const char* const TabCaptions[] = {"Telnet", "Telnet2", "Telnet3", "WWW"};
const char* const SourceWords[] = {"TELNET", "TELNET2", "TELNET3", "WWW"};

}  // namespace

TSpotterCollectorForm::TSpotterCollectorForm(TSpotFilters& Filters, const QString& SettingsFolder,
                                             const QString& MyCall)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint),
      FFilters(Filters),
      FSettingsFolder(SettingsFolder),
      FMyCall(MyCall)
{
  setObjectName(QStringLiteral("SpotterCollectorForm"));
  // Closing deletes the window, and edits that were not applied go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Spot Collector"));
  FTabs = new QTabWidget(this);
  for (size_t i = 0; i < FPages.size(); ++i) {
    const int source = int(i + 1);
    // Folder and file name are joined as they are, with no separator added between them.
    FSetupFiles[i] = std::make_unique<TQZIniFile>(FSettingsFolder + SpotFilterFileName(source));
    FSetupFiles[i]->SaveWhenExit = false;
    FPages[i] = new TSetupSpotTelnetFrame(QString::fromLatin1(SourceWords[i]), FTabs);
    FTabs->addTab(FPages[i], QString::fromLatin1(TabCaptions[i]));
  }
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  ok->setObjectName(QStringLiteral("OKButton"));
  close->setObjectName(QStringLiteral("CloseButton"));
  connect(apply, &QPushButton::clicked, this, &TSpotterCollectorForm::ApplyButtonClick);
  connect(ok, &QPushButton::clicked, this, [this] {
    // Applied before closing, while the pages still exist.
    ApplyButtonClick();
    this->close();
  });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(ok);
  buttons->addWidget(close);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FTabs, 1);
  layout->addLayout(buttons);
  FTimer = new QTimer(this);
  connect(FTimer, &QTimer::timeout, this, &TSpotterCollectorForm::ActiveSpottersTimerTimer);
  FTimer->start(ActiveSpottersLookMs);
  resize(sizeHint().expandedTo(QSize(760, 520)));
}

TSpotterCollectorForm::~TSpotterCollectorForm() = default;

TSpotterCollectorForm* TSpotterCollectorForm::ShowSpotterCollector(TSpotServerMainForm& Server)
{
  if (!OpenCollector) {
    OpenCollector = new TSpotterCollectorForm(Server.Filters(), Server.GetINIPath(), Server.MyCall());
    if (const QScreen* screen = OpenCollector->screen()) {
      // Subtracting the window's own centre gives its top left corner: a screen centre of (960,
      // 520) and a 760 by 520 window give (581, 261).
      OpenCollector->move(screen->availableGeometry().center() - OpenCollector->rect().center());
    }
  }
  // Showing a window that is already visible sends no new show event, so edits in progress are not
  // reloaded.
  OpenCollector->show();
  OpenCollector->raise();
  OpenCollector->activateWindow();
  return OpenCollector;
}

void TSpotterCollectorForm::FreeSpotterCollector()
{
  // Does nothing when no window is open, since deleting a null pointer is allowed.
  delete OpenCollector.data();
}

void TSpotterCollectorForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  // A spontaneous event comes from the window system, for example on restoring a minimized window;
  // reloading then would discard edits not yet applied.
  if (Event->spontaneous()) {
    return;
  }
  for (size_t i = 0; i < FPages.size(); ++i) {
    FPages[i]->ShowSetup(*FSetupFiles[i]);
  }
  setWindowTitle(u'<' + FMyCall + QStringLiteral("> Spot Collector (") + FSettingsFolder + u')');
}

void TSpotterCollectorForm::ApplyButtonClick()
{
  for (size_t i = 0; i < FPages.size(); ++i) {
    FPages[i]->SaveSetup(*FSetupFiles[i]);
  }
  // Runs once after all pages are saved, so the reload finds every source's new settings.
  FFilters.ReloadSpotFilters(FSettingsFolder);
}

// A list the operator is working in keeps its items until it loses focus.
void TSpotterCollectorForm::ActiveSpottersTimerTimer()
{
  for (size_t i = 0; i < FPages.size(); ++i) {
    TSpotSourceFilter* filter = FFilters.Filter(int(i + 1));
    // While the list has the focus the tag stays 1, so the refresh is put off to a later tick and
    // not lost.
    if (filter->ActiveSpotters.Tag() == 1 && !FPages[i]->ActiveSpotterList()->hasFocus()) {
      // Reset before the calls are read: if the tag is set again during the read, the next tick
      // shows the list once more.
      filter->ActiveSpotters.SetTag(0);
      FPages[i]->ShowActiveSpotters(filter->ActiveSpotters.ToStringList());
    }
  }
}
