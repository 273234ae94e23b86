#pragma once
// `TSpotterCollectorForm`, the Spot Collector: the spot server's own window
// for the filters of its four sources, one page each, over the filter
// settings files of the current settings folder, which it keeps open while it
// lives. "Apply" saves the pages and reloads the filters; every second the
// pages take the spotters their sources have seen. One at a time, opened by
// SETUP and the tray; it frees itself when closed. Main thread only.

#include <QWidget>

#include <array>
#include <memory>

class QPushButton;
class QTabWidget;
class QTimer;
class TQZIniFile;
class TSetupSpotTelnetFrame;
class TSpotFilters;
class TSpotServerMainForm;

class TSpotterCollectorForm : public QWidget {
public:
  // The filter settings files of SettingsFolder (ending with "/"); Filters
  // outlives the window.
  TSpotterCollectorForm(TSpotFilters& Filters, const QString& SettingsFolder, const QString& MyCall);
  ~TSpotterCollectorForm() override;

  // Opens the one window, or brings the open one to the front.
  static TSpotterCollectorForm* ShowSpotterCollector(TSpotServerMainForm& Server);
  // Frees the open window (program end).
  static void FreeSpotterCollector();

  // "Apply": saves the four pages and reloads the filters.
  void ApplyButtonClick();
  // The timer's look at the sources' active spotters.
  void ActiveSpottersTimerTimer();

  TSetupSpotTelnetFrame* Page(int Source) const { return FPages[size_t(Source - 1)]; }
  QTabWidget* Tabs() const { return FTabs; }

protected:
  void showEvent(QShowEvent* Event) override;

private:
  TSpotFilters& FFilters;
  const QString FSettingsFolder;
  const QString FMyCall;
  std::array<std::unique_ptr<TQZIniFile>, 4> FSetupFiles;
  std::array<TSetupSpotTelnetFrame*, 4> FPages{};
  QTabWidget* FTabs = nullptr;
  QTimer* FTimer = nullptr;
};
