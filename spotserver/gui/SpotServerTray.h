#pragma once
// The spot server's only visible sign: a tray icon with the tip
// "ClusterRelay", where the desktop offers a notification area. Its menu's
// "Setup" and a double click open the Spot Collector; "Exit" ends the
// program. Main thread.

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class TSpotServerTray : public QObject {
public:
  // OnSetup runs on "Setup" and a double click, OnExit on "Exit".
  TSpotServerTray(std::function<void()> OnSetup, std::function<void()> OnExit);

private:
  QMenu FMenu;
  std::unique_ptr<QSystemTrayIcon> FIcon;
};
