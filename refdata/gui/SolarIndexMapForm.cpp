/*
 * Downloads a solar picture chosen from the menu and shows it in the window. PictureMenuClick
 * starts one download at a time on a worker; its progress is posted to the status bar, and its end
 * leads through DownloadEnded to ShowPicture. The chosen picture is kept as a checked menu item in
 * the view settings, and showing the window fetches that picture again.
 */
#include "refdata/gui/SolarIndexMapForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormState.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QPointer<TSolarIndexMapForm> GSolarIndexMapForm;

// Restoring and saving both use this list, so their keys agree. The second picture gives
// "Picture2Menu.Checked"; the number is its place in the URL list, so reordering the URLs changes
// which picture a saved check means.
QStringList PersistedProps(const QList<QAction*>& Items)
{
  QStringList props = {QStringLiteral("AutoSizeMenu.Checked")};
  for (const QAction* item : Items) {
    props.append(item->objectName() + QStringLiteral(".Checked"));
  }
  return props;
}

}  // namespace

TSolarIndexMapForm* SolarIndexMapForm()
{
  return GSolarIndexMapForm.data();
}

TSolarIndexMapForm::TSolarIndexMapForm(TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("SolarIndexMapForm"));
  setWindowTitle(QStringLiteral("Solar index map"));
  setAttribute(Qt::WA_DeleteOnClose);
  GSolarIndexMapForm = this;
  SolarMapImage = new QLabel(this);
  SolarMapImage->setObjectName(QStringLiteral("SolarMapImage"));
  SolarMapImage->setAlignment(Qt::AlignCenter);
  SolarMapImage->setMinimumSize(200, 120);
  setCentralWidget(SolarMapImage);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(StatusBar);
  MapMenu = new QMenu(this);
  MapMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  AutoSizeMenu = MapMenu->addAction(QStringLiteral("Auto set window size as in stock image"));
  AutoSizeMenu->setObjectName(QStringLiteral("AutoSizeMenu"));
  AutoSizeMenu->setCheckable(true);
  MapMenu->addSeparator();
  auto* pictures = new QActionGroup(this);
  const QStringList urls = SolarPictureURLs();
  for (int i = 0; i < urls.size(); ++i) {
    QAction* item = MapMenu->addAction(urls[i]);
    item->setObjectName(QStringLiteral("Picture%1Menu").arg(i + 1));
    item->setCheckable(true);
    pictures->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { PictureMenuClick(item); });
    PictureMenus.append(item);
  }
  resize(420, 320);
  SaveRestoreFormState(this, FViewSettings, fsaCreate, PersistedProps(PictureMenus),
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
}

TSolarIndexMapForm::~TSolarIndexMapForm()
{
  // Goes first because the end handler holds a bare this and uses the label and the status bar,
  // which still exist here.
  FDownload.reset();
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, PersistedProps(PictureMenus));
}

bool TSolarIndexMapForm::Downloading() const
{
  return FDownload && !FDownload->Finished();
}

void TSolarIndexMapForm::PictureMenuClick(QAction* Item)
{
  if (Downloading()) {
    MSG(QStringLiteral("Wait for the download to finish!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  Item->setChecked(true);
  QString url = Item->text();
  // Takes the first ampersand out of the menu text; without one the length is 0 and nothing is
  // removed.
  url.remove(url.indexOf(u'&'), url.contains(u'&') ? 1 : 0);
  QPointer<TSolarIndexMapForm> self(this);
  FDownload = std::make_unique<TSolarPictureDownload>(url, [self](qint64 Bytes) {
    // Widgets may be touched on the main thread only, so the text is queued to the application
    // object. The window can be gone by the time the call runs, hence the check of self there.
    QMetaObject::invokeMethod(
        qApp,
        [self, Bytes] {
          if (self) {
            self->StatusBar->showMessage(QStringLiteral("Download: %1 bytes").arg(Bytes));
          }
        },
        Qt::QueuedConnection);
  });
  // Set before Start, so that even a very short download finds its handler.
  FDownload->SetOnTerminate([this](TThread*) { DownloadEnded(); });
  StatusBar->showMessage(QStringLiteral("Download: 0 bytes"));
  FDownload->Start();
}

void TSolarIndexMapForm::DownloadEnded()
{
  if (!ShowPicture(FDownload->Data())) {
    StatusBar->showMessage(QStringLiteral("Download error: ") + FDownload->URL());
  }
}

bool TSolarIndexMapForm::ShowPicture(const QByteArray& Data)
{
  QPixmap picture;
  // Empty or undecodable data leaves the previous picture in place and lets the caller report the
  // error.
  if (Data.isEmpty() || !picture.loadFromData(Data)) {
    return false;
  }
  SolarMapImage->setPixmap(picture);
  if (AutoSizeMenu->isChecked()) {
    const int captionHeight = CaptionPanel() ? CaptionPanel()->height() : 0;
    // The window must also hold the caption and the status bar: a 600 x 400 picture with a caption
    // of 20 and a bar of 22 gives 600 x 442.
    resize(picture.width(), picture.height() + captionHeight + StatusBar->height());
  }
  return true;
}

void TSolarIndexMapForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  for (QAction* item : PictureMenus) {
    if (item->isChecked()) {
      // A download still running is left alone, which also avoids the "Wait" message on a mere
      // show. The loop can stop at the first check, since the action group allows one at most.
      if (!Downloading()) {
        PictureMenuClick(item);
      }
      break;
    }
  }
}

void TSolarIndexMapForm::contextMenuEvent(QContextMenuEvent* Event)
{
  MapMenu->popup(Event->globalPos());
}
