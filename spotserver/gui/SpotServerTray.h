#pragma once
// The spot server's only visible sign: a tray icon with the tip
// "ClusterRelay" and a menu whose "Exit" ends the program, where the desktop
// offers a notification area. Main thread.

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class TSpotServerTray : public QObject {
public:
  // OnExit runs when the operator chooses "Exit".
  explicit TSpotServerTray(std::function<void()> OnExit);

private:
  QMenu FMenu;
  std::unique_ptr<QSystemTrayIcon> FIcon;
};
