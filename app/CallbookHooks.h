#pragma once
// Connects the online callbooks to the logbook's windows: the QSO entry and
// the manual QSO editor receive look-up results, the timers' internet
// look-up, the editor's find button and the export fill command ask the four
// online callbooks, the callbook and users windows open through the main
// form and filter their call boxes, the QSL-information window edits the
// open log. Called once at start-up on the main thread, after the windows
// and timers are registered.

#include "Utils/ThreadHelper.h"
#include "online/CallbookLookup.h"
#include "online/gui/OnlineWindowHost.h"

// The QSO entry, the manual editor and the contest window of the running
// program as the callbooks see them.
class TProgramCallbookEntry final : public TCallbookEntry {
public:
  bool EntryCall(QString& Call, bool& Portable) override;
  void SetEntryField(int Field, const QString& Value, bool OnlyIfEmpty) override;
  QList<QPair<int, QString>> VisibleEntryFields() override;
  bool ContestOpen() override;
  bool EditorCall(QString& Call) override;
  void SetEditorFieldIfEmpty(const QString& FieldName, const QString& Value) override;
};

// The running program's main form as the online windows see it.
class TProgramOnlineWindowHost final : public TOnlineWindowHost {
public:
  void InstallCallKeyFilter(QLineEdit& Edit) override;
  bool MainFormKeyDown(QObject* Sender, QKeyEvent& Event) override;
  bool ShowFormNoFocus(const QString& Name) override;
  void ShowRealSize(const QImage& Picture, const QRect& Bounds, bool Shrink, const QString& SaveFile) override;
  bool& RealSizeClosedByOperator() override;
  TCallbookEntry& Entry() override { return FEntry; }
  const TStatistic* CountryStatistic() override;
  TLogDataModule* LogModule() override;

private:
  TProgramCallbookEntry FEntry;
};

void RegisterCallbookHooks();

// The timers' request of the callbook Service (QRZ.com, QRZ.ru, HamQTH,
// eQSL) for Call, created suspended; null for another service or without a
// complete login.
std::unique_ptr<TThread> NewCallbookLookUp(const QString& Service, const QString& Call, bool ShowError);
// The results shown by the four callbook windows are cleared.
void ClearCallbookWindows();
// The service users' window, when open, looks for Call.
void FindServiceUser(const QString& Call);
