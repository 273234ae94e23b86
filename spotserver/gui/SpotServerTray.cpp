/*
 * Puts an icon with a two-entry menu into the notification area and passes its clicks to the two
 * callbacks; without such an area the constructor stops early and neither callback is ever run.
 */
#include "spotserver/gui/SpotServerTray.h"

#include <QApplication>
#include <QStyle>

TSpotServerTray::TSpotServerTray(std::function<void()> OnSetup, std::function<void()> OnExit)
{
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  // Copied here, because the double-click handler below takes the original by move.
  connect(FMenu.addAction(QStringLiteral("Setup")), &QAction::triggered, this, OnSetup);
  FMenu.addSeparator();
  connect(FMenu.addAction(QStringLiteral("Exit")), &QAction::triggered, this, std::move(OnExit));
  FIcon = std::make_unique<QSystemTrayIcon>(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon));
  FIcon->setToolTip(QStringLiteral("ClusterRelay"));
  FIcon->setContextMenu(&FMenu);
  connect(FIcon.get(), &QSystemTrayIcon::activated, this,
          [OnSetup = std::move(OnSetup)](QSystemTrayIcon::ActivationReason Reason) {
            if (Reason == QSystemTrayIcon::DoubleClick) {
              OnSetup();
            }
          });
  FIcon->show();
}
