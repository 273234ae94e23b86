#pragma once
// The page "Color setup for country status" of the settings dialog: one
// `TSetupForCountryStatusFrame` per country status stacked in priority
// order, the re-orderable priority list, the DXCC-mode and P-150-C switches
// and the selected calls. Everything here is stored the moment it changes,
// whatever button closes the dialog, and the status tables are re-read so
// the spots recolour at once. Main thread only.

#include "Utils/CountryStatus.h"

#include <QFrame>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class TQZIniFile;

class TSetupForCountryStatusFrame : public QFrame {
  Q_OBJECT

public:
  TSetupForCountryStatusFrame(TAlarmStatusIdent Ident, TQZIniFile& MainIni, QWidget* Parent = nullptr);

  const TAlarmStatusIdent Ident;
  // Shows the status as the published tables hold it.
  void ShowStatus();
  // Called after a change that alters how the frames stack.
  std::function<void()> OnRestack;

private:
  void AddAlarmControls();
  void Connect();
  // Writes an alarm switch and re-reads the statuses.
  void WriteBool(const char* Section, const QString& Key, bool Value);
  void ChooseColor();
  void ChooseFont();
  void TestSound();
  // Re-reads the statuses from the settings so every window sees the change.
  void Reread(bool Restack);
  QString Name() const;

  TQZIniFile& FMainIni;
  QLabel* FTitle = nullptr;
  QCheckBox* FHighlight = nullptr;
  QCheckBox* FTransparent = nullptr;
  QCheckBox* FAlarmedSpot = nullptr;
  QCheckBox* FSound = nullptr;
  QCheckBox* FSoundJT = nullptr;
  QLineEdit* FSoundFile = nullptr;
};

class TSetupColorPage : public QWidget {
  Q_OBJECT

public:
  TSetupColorPage(TQZIniFile& MainIni, QWidget* Parent = nullptr);

  // Attaches the handlers that store at once; loading stays silent.
  void ConnectImmediateHandlers();
  TSetupForCountryStatusFrame* Frame(TAlarmStatusIdent Ident) const { return FFrames[Ident]; }
  QListWidget* PriorityList() const { return FPriorityList; }
  // The five group names in the list's order.
  QStringList PriorityGroups() const;

private:
  void StackFrames();
  void PriorityMoved();
  void AddStatisticButtons(QVBoxLayout* Layout);
  void SelectStatisticLogs(const QString& Name);
  void SelectStatisticPeriod(const QString& Name);
  void AddSelectedCallsBox(QVBoxLayout* Layout);
  void EditSelectedCall();
  void SaveSelectedCalls();
  void SwitchChanged(QCheckBox* Box, const QString& Key);

  TQZIniFile& FMainIni;
  QListWidget* FPriorityList = nullptr;
  QListWidget* FSelectedCalls = nullptr;
  QCheckBox* FDXCCMode = nullptr;
  QCheckBox* FP150C = nullptr;
  QVBoxLayout* FFramesLayout = nullptr;
  std::array<TSetupForCountryStatusFrame*, cCountryStatusCount> FFrames{};
};
