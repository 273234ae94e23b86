#include "spotserver/gui/SpotServerTray.h"

#include <QApplication>
#include <QStyle>

TSpotServerTray::TSpotServerTray(std::function<void()> OnExit)
{
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  connect(FMenu.addAction(QStringLiteral("Exit")), &QAction::triggered, this, std::move(OnExit));
  FIcon = std::make_unique<QSystemTrayIcon>(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
  FIcon->setToolTip(QStringLiteral("ClusterRelay"));
  FIcon->setContextMenu(&FMenu);
  FIcon->show();
}
