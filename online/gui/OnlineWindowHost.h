#pragma once
// The main program as the online windows (the callbook, Club Log and DX
// information windows) see it: its call-box key filter and key handling,
// its way of opening a window, the picture viewer, the QSO entry they copy
// into, and the open log with its country statistic. The program implements
// it once and hands it to each window's registration; a window keeps it for
// its life. Main thread only.

#include <QString>

class QImage;
class QKeyEvent;
class QLineEdit;
class QObject;
class QRect;
class TCallbookEntry;
class TLogDataModule;
class TStatistic;

class TOnlineWindowHost {
public:
  virtual ~TOnlineWindowHost() = default;
  // Puts the Latin call-sign key filter on a call box.
  virtual void InstallCallKeyFilter(QLineEdit& Edit) = 0;
  // The main window's key handling of a key the window does not use; true
  // when it took the key.
  virtual bool MainFormKeyDown(QObject* Sender, QKeyEvent& Event) = 0;
  // Opens the window Name ("QRZCOM") by the main window's rules, shown
  // without taking the focus; false when that is not possible.
  virtual bool ShowFormNoFocus(const QString& Name) = 0;
  // The picture viewer at its real size over Bounds (Shrink: it had to be
  // cut to the screen), its save dialog starting with SaveFile.
  virtual void ShowRealSize(const QImage& Picture, const QRect& Bounds, bool Shrink, const QString& SaveFile) = 0;
  // True when the operator closed the viewer by a key or its menu.
  virtual bool& RealSizeClosedByOperator() = 0;
  // The QSO entry and the manual editor results are copied into.
  virtual TCallbookEntry& Entry() = 0;
  // The open log's country statistic; null when no log is open.
  virtual const TStatistic* CountryStatistic() = 0;
  // The open log; null when none.
  virtual TLogDataModule* LogModule() = 0;
};
