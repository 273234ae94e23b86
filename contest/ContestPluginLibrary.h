#pragma once
// One loaded contest rules plug-in and the wrappers through which the
// program calls it. Loading checks the interface version before any other
// call, hands the plug-in the host callback table and resolves the exports;
// a missing export leaves its wrapper answering 0 or empty with an error box.
// A wrapper with Lock set holds the contest lock for the call, so worker
// threads and the main thread never call into the plug-in at once. Load and
// Unload run on the main thread while no wrapper runs.

#include "contest/ContestPlugin.h"

#include <QString>

class TContestPluginLibrary {
public:
  TContestPluginLibrary() = default;
  ~TContestPluginLibrary();
  TContestPluginLibrary(const TContestPluginLibrary&) = delete;
  TContestPluginLibrary& operator=(const TContestPluginLibrary&) = delete;

  // False, with the message to show in Error, when the library does not load
  // or speaks another interface version; nothing stays loaded then.
  bool Load(const QString& Path, QString& Error);
  void Unload();
  bool Loaded() const { return FHandle != nullptr; }

  void PluginSetContestData(const QString& DataFolder, const QString& CfgName, const QString& UserExchange);
  QString PluginGetContestName();
  // The plug-in's template of the sent exchange; empty, without a message,
  // when it has none.
  QString BuildSentExchange(const QString& Call, const QString& Band, const QString& Mode, bool Lock);
  int PluginGetFrom_Call(const QString& Call, const QString& Band, const QString& Mode, bool Lock,
                         QString& ReceivedTemplate, QString& MultInfo);
  int PluginGetFrom_Call_Nr(const QString& Call, const QString& Received, const QString& Band, const QString& Mode,
                            bool Lock, QString& MultInfo);
  void PluginGetLabelsCaption(QString& Sent, QString& Rcv1, QString& Rcv2, bool Lock);
  int PluginGetMultsCount(bool Lock);
  int PluginGetMultsName(int Index, QString& Name, bool Lock);
  QString PluginGetMultsList(int Index, bool Lock);
  QString PluginGetBandsName(bool Lock);
  QString PluginGetModesName(bool Lock);
  int PluginCheckNr(const QString& Call, const QString& Rcv1, const QString& Rcv2, bool Lock);

private:
  struct TExports {
    TSetContestDataProc* SetContestData = nullptr;
    TContestNameProc* ContestName = nullptr;
    TGetSendNrProc* GetSendNr = nullptr;
    TGetFrom_CallProc* GetFrom_Call = nullptr;
    TGetFrom_Call_NrProc* GetFrom_Call_Nr = nullptr;
    TGetMultsCountProc* GetMultsCount = nullptr;
    TGetMultsNameProc* GetMultsName = nullptr;
    TGetMultsListProc* GetMultsList = nullptr;
    TGetBandsNameProc* GetBandsName = nullptr;
    TGetModesNameProc* GetModesName = nullptr;
    TGetLabelsCaptionProc* GetLabelsCaption = nullptr;
    TCheckNrProc* CheckNr = nullptr;
  };
  void ResolveExports();

  void* FHandle = nullptr;
  const void* FVersionSymbol = nullptr;
  TExports FExports;
};
