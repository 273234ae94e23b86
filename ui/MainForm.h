#pragma once
// The main window of Zelqo3, a caption-bar window. For now it opens bare and
// keeps its place, size, state and style in the data folder's INI/zelqo.ini,
// section "MainForm", through the window-state hooks. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"

#include <memory>

class TQZIniFile;

class TMainForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // DataFolder holds INI/; the settings file is created there on first save.
  explicit TMainForm(const QString& DataFolder, QWidget* Parent = nullptr);
  ~TMainForm() override;

  TQZIniFile& MainIni() const { return *FMainIni; }

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  std::unique_ptr<TQZIniFile> FMainIni;
};

// The data folder of a run: the program folder when it is writable, else the
// per-user folder ~/.local/share/Zelqo.
QString DefaultDataFolder();
