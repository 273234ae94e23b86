#pragma once
// `TSetupSpotTelnetFrame`, one source's page of the Spot Collector: the
// controls of every filter of that source (bands and modes, continents,
// spotters, countries, calls and exceptions) and its active spotters. It
// shows a filter settings file and writes it back; the filter itself is
// reloaded by the window. Main thread only.

#include <QListWidget>
#include <QString>
#include <QWidget>

#include <array>
#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TQZIniFile;

// A spotter list that takes a call dragged from its partner list only: the
// selected call moves over.
class TSpotterListBox : public QListWidget {
public:
  explicit TSpotterListBox(QWidget* Parent);
  void SetPartner(TSpotterListBox* Partner) { FPartner = Partner; }
  // Moves the partner's selected call into this list; false when none is
  // selected.
  bool MoveSelectedFromPartner();

protected:
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

private:
  bool AcceptsDragFrom(QObject* Source) const;

  TSpotterListBox* FPartner = nullptr;
};

class TSetupSpotTelnetFrame : public QWidget {
public:
  // SourceWord: TELNET, TELNET2, TELNET3 or WWW.
  TSetupSpotTelnetFrame(const QString& SourceWord, QWidget* Parent);

  // Fills every control from the file.
  void ShowSetup(const TQZIniFile& SetupFile);
  // Writes every control into the file and saves it at once.
  void SaveSetup(TQZIniFile& SetupFile) const;
  // Replaces the "Active spotter" list.
  void ShowActiveSpotters(const QStringList& Calls);

  QListWidget* ActiveSpotterList() const { return FActiveSpotters; }
  QLabel* TopPanel() const { return FTopPanel; }
  QTabWidget* Tabs() const { return FTabs; }

private:
  QWidget* CreateBandsModesTab();
  QWidget* CreateContinentTab();
  QWidget* CreateSpotterTab();
  QWidget* CreateCountryTab();
  QWidget* CreateCallsTab();
  QWidget* CreateExceptionsTab();
  QGroupBox* CreateCallGroup(const QString& Prefix, const QString& Title, QListWidget* List);
  QGroupBox* CreateContinentGroup(const QString& Title, std::array<QCheckBox*, 6>& Boxes);
  QWidget* CreateCountryCheckList(const QString& Prefix, const QString& Title);
  void ActiveSpotterDoubleClicked(QListWidgetItem* Item);
  void UpdateTopPanel();
  // The settings key of each continent group and its boxes (EU .. OC).
  std::array<std::pair<QString, const std::array<QCheckBox*, 6>*>, 2> ContinentGroups() const;

  const QString FSourceWord;
  QLabel* FTopPanel = nullptr;
  QTabWidget* FTabs = nullptr;
  QListWidget* FActiveSpotters = nullptr;
  std::array<QCheckBox*, 6> FSpotterContinents{};
  std::array<QCheckBox*, 6> FDXContinents{};
};
