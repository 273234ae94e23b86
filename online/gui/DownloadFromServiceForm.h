#pragma once
// `TDownloadFromServiceForm` ("Download from service:"): fetches the
// operator's confirmations from LoTW, Club Log or eQSL since a remembered
// date, turns the answer into an ADIF file under Downloads/ (or a file the
// operator chose) and hands it to the log's synchronisation. An answer that
// is no report (a login page, an error) is kept under Errors/ and neither
// synchronised nor allowed to move the remembered date. Main thread only.

#include "online/QSLServiceBackEnds.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The log the downloaded confirmations go into, as the downloads see it; the
// program implements it and hands it in once (SetQSLDownloadLog), tests
// fake it. Main thread only.
class TQSLDownloadLog {
public:
  virtual ~TQSLDownloadLog() = default;
  // Synchronises the log with the downloaded file of Service (LoTW, Club Log
  // or eQSL), with the import's set-up shown when ShowSetup.
  virtual void Synchronize(const QString& FileName, quint64 Service, bool ShowSetup) = 0;
  // Recalculates the statistics after the confirmations changed.
  virtual void RecalculateStatistics() = 0;
};
// Log (null: none, downloads are only saved) outlives the downloads.
void SetQSLDownloadLog(TQSLDownloadLog* Log);

// The outcome of one download, for the message and the tests.
struct TDownloadOutcome {
  bool Saved = false;  // data went into the target file
  bool Synchronized = false;
  QString Message;  // shown to the operator; empty: nothing to say
  QString Caption;
};

// Downloads from Service into Target (removed first), from the day Since
// (below 1: all QSOs); moves [service] LastDownloadFrom only on real data
// or "no log entries"; synchronises when Synchronize and data came.
TDownloadOutcome DownloadFromService(quint64 Service, const QString& Target, double Since, bool Synchronize,
                                     bool ShowSetup, const TLoTWQuery& LoTW = TLoTWQuery(), bool OnlyConfirmed = true);
TDownloadOutcome DownloadFromService(const TQSLServiceBackEnd& Service, const QString& Target,
                                     const TQSLDownloadRequest& Request, bool Synchronize, bool ShowSetup);
// The section of the download state: "LoTW", "Clublog" or "eQSL"; empty
// for a service without downloads.
QString DownloadStateSection(quint64 Service);
// [section] LastDownloadFrom; today (UTC) minus 365 days when never set.
double LastDownloadFrom(quint64 Service);

class TDownloadFromServiceForm : public QDialog {
public:
  // Service: one that gives confirmations (DownloadStateSection not empty).
  TDownloadFromServiceForm(quint64 Service, QWidget* Parent = nullptr);

  bool RecalculateStatistic = false;

  QGroupBox* DownloadGroupBox;
  QRadioButton* AllQSORadioButton;
  QRadioButton* QSLQSOAfterRadioButton;
  QDateEdit* FromDateEdit;
  QCheckBox* eQSLOnlyCFMQSOCheckBox;
  QGroupBox* LoTWAddSetupGroupBox;
  QLineEdit* LoTWCallEdit;
  QLineEdit* LoTWOwnCallEdit;
  QLineEdit* LoTWStartDateEdit;
  QLineEdit* LoTWStartTimeEdit;
  QLineEdit* LoTWEndDateEdit;
  QLineEdit* LoTWEndTimeEdit;
  QLineEdit* LoTWModeEdit;
  QLineEdit* LoTWBandEdit;
  QLineEdit* LoTWDXCCEdit;
  QCheckBox* LoTWQSODetailEdit;
  QCheckBox* ShowSynchronizationSetupCheckBox;
  QPushButton* DownloadSynchButton;
  QPushButton* DownloadButton;
  QPushButton* CloseButton;

  void DownloadSynchButtonClick();
  // Saves into FileName without synchronising (the "Download" button after
  // its file dialog).
  void DownloadTo(const QString& FileName);

private:
  void Run(const QString& Target, bool Synchronize);
  void OnlyCFMClick();
  TLoTWQuery LoTWQuery() const;

  std::unique_ptr<TQSLServiceBackEnd> FService;
};

// "Download log" of LoTW, eQSL or Club Log: the window, modal.
void ShowDownloadFromService(quint64 Service, QWidget* Parent = nullptr);
// "Download QSO from": the window of each service marked for the combined
// download, then the statistics once.
void ShowCombinedDownload(const QList<quint64>& Services, QWidget* Parent = nullptr);
// A combined download is between its first window and its one statistics
// run: the statistics skip the recalculations its windows would start.
bool CombinedDownloadRunning();
