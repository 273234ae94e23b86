#pragma once
// `TTelnetAddressForm`, "Telnet server setup": the table of cluster servers
// of one telnet connection, edited in place and kept sorted by Name, with the
// servers marked Use listed as "Selected hosts", and the server list exchange
// with CSV files. It saves the table when it closes; the spot server reads it
// at its next connect. Modal, main thread only.

#include "tables/VolgaTable.h"

#include <QDialog>

class QListWidget;
class TTableEditGrid;

class TTelnetAddressForm : public QDialog {
public:
  explicit TTelnetAddressForm(QWidget* Parent = nullptr);
  ~TTelnetAddressForm() override;

  // Opens the window for connection 1..3 modally, translated with
  // LanguageFile (none when empty), and frees it.
  static void ShowTelnetAddressForm(int Connection, const QString& LanguageFile, QWidget* Parent = nullptr);

  // The connection, 1..3; set before the window is shown.
  quint8 ConnectType = 1;

  // The context menu's work after its file dialogs.
  void LoadServersFromCsv(const QString& FileName);
  void SaveServersToCsv(const QString& FileName);
  void ClearServers();
  // A click in "Selected hosts": the grid goes to that server's row.
  void SelectedHostClicked(const QString& Name);

  TVolgaTable& Table() { return FTable; }
  TTableEditGrid* EditGrid() const { return FEditGrid; }
  QListWidget* SelectedHosts() const { return FSelectedHosts; }

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  QString TableFile() const;
  void FillSelectedHosts();
  void AfterPost();
  void ShowContextMenu(const QPoint& Position);
  void SaveTable();

  TVolgaTable FTable;
  TTableEditGrid* FEditGrid = nullptr;
  QListWidget* FSelectedHosts = nullptr;
};
