#pragma once
// `TScriptTableForm`, "Script for telnet": the login scripts of one telnet
// connection, each a text to wait for and the answer to send. It saves the
// table readable by its owner only when it closes and tells the spot server
// with "INITSCRIPT=" + connection (SpotServerCommand). Modal, main thread
// only.

#include "tables/VolgaTable.h"

#include <QDialog>

class TSpotMachine;
class TTableEditGrid;

class TScriptTableForm : public QDialog {
  Q_OBJECT

public:
  explicit TScriptTableForm(QWidget* Parent = nullptr);

  // Opens the window for connection 1..3 modally, translated with
  // LanguageFile (none when empty), and frees it; its commands go out
  // through Machine's spot-server commands (none: nowhere).
  static void ShowScriptTableForm(int Connection, const QString& LanguageFile, TSpotMachine* Machine,
                                  QWidget* Parent = nullptr);

  // The connection, 1..3; set before the window is shown.
  quint8 ConnectType = 1;

  TVolgaTable& Table() { return FTable; }
  TTableEditGrid* EditGrid() const { return FEditGrid; }

signals:
  // A command for the spot server.
  void SpotServerCommand(const QString& Command);

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  QString TableFile() const;

  TVolgaTable FTable;
  TTableEditGrid* FEditGrid = nullptr;
};
