#pragma once
// The main window of Zelqo3. For now it opens bare and keeps its place, size
// and state in the data folder's INI/zelqo.ini, section "MainForm". Main
// thread only.

#include <QMainWindow>

#include <memory>

class TQZIniFile;

class TMainForm : public QMainWindow {
  Q_OBJECT

public:
  // DataFolder holds INI/; the settings file is created there on first save.
  explicit TMainForm(const QString& DataFolder, QWidget* Parent = nullptr);
  ~TMainForm() override;

  TQZIniFile& MainIni() const { return *FMainIni; }

protected:
  void closeEvent(QCloseEvent* Event) override;

private:
  void RestoreFormState();
  void SaveFormState();

  std::unique_ptr<TQZIniFile> FMainIni;
};

// The data folder of a run: the program folder when it is writable, else the
// per-user folder ~/.local/share/Zelqo.
QString DefaultDataFolder();
