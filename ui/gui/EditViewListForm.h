#pragma once
// `TEditViewListForm`, "Select view template:": chooses, saves, imports
// and deletes the named view templates (ui/ViewTemplates.h). What it asks
// of the main window (change or save the view) comes through
// TViewListActions, so tests run it without one. Main thread only.

#include <QDialog>

#include <functional>

class QCheckBox;
class QListWidget;
class TQZIniFile;

struct TViewListActions {
  // The main window changes to the view ViewSetupFile names (Reopen: also
  // when it is the current one).
  std::function<void(bool Reopen)> ChangeView;
  // Every window writes its state into the view settings.
  std::function<void()> SaveCurrentView;
  // The program is past its start (a view change is made at once).
  std::function<bool()> ProgramRunning;
};

class TEditViewListForm : public QDialog {
  Q_OBJECT

public:
  TEditViewListForm(TQZIniFile& MainSettings, TQZIniFile& ViewSettings, TViewListActions Actions,
                    QWidget* Parent = nullptr);

  QListWidget* ViewList;
  QCheckBox* ShowAtStartupCheckBox;

  // "<Default view>" and the templates; the current view's line selected.
  void FillList();
  // Enter, double-click, "Load view template from list".
  void LoadSelected();
  // "Save current view as template" once the name is known: false (the
  // dialog stays) when the name is refused.
  bool SaveCurrentViewAs(const QString& Name);
  // "Delete view from list".
  void DeleteSelected();
  void LoadViewFromFile(const QString& FileName);

private:
  void SaveCurrentViewAsTemplate();
  QString SelectedName() const;
  void SetViewSetupFile(const QString& Name);

  TQZIniFile& FMainSettings;
  TQZIniFile& FViewSettings;
  TViewListActions FActions;
};

// The dialog on the main window's settings; true when it closed with OK.
bool ShowEditViewListForm(QWidget* Parent, TQZIniFile& MainSettings, TQZIniFile& ViewSettings,
                          const TViewListActions& Actions);
