#pragma once
// Saving one QSO of the active log: the defaults of a new QSO, the
// normalisation before it is written, the write itself (insert or update by
// KeyField) and the chain of after-save actions in their fixed order; the
// field handlers of LogDataSet (call and QSL changes, display texts, the
// calculated columns) and its cursor and delete events. What the higher
// layers do after a save or a move (statistics, spots, log network, uploads,
// grid, editor, plug-ins) they do on its signals, which are emitted on the
// main thread in the order of the steps and reach their receivers directly,
// so a step's receivers have run before the next step; what it asks of them
// goes to its module's TLogStoreQuestions. The two contact datagrams are
// sent here, synchronously, on the main thread; a send failure never undoes
// the save. Main thread only.

#include "logstore/LogDataModule.h"
#include "refdata/CountryLookup.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class TQZIniFile;

// The upload targets of the after-save chain (the ADIF export types of the
// services).
enum TQSOUploadService : quint64 {
  qusEQSL = 8,
  qusClublog = 16,
  qusHRDlog = 64,
  qusQRZCOM = 128,
};

struct TQSOSaveSettings {
  // [ColorOfCountryStatus] P150C: the country statistic is keyed by P150C.
  bool P150C = false;
  bool ContactSendN1MM = false;
  QString ContactAddressN1MM = QStringLiteral("127.0.0.1");
  quint16 ContactPortN1MM = 12060;
  bool ContactSendADIF = false;
  QString ContactAddressADIF = QStringLiteral("127.0.0.1");
  quint16 ContactPortADIF = 2237;
  // "AutoSend" of eQSL, HRDlog, Club Log and QRZ.
  bool AutoSendEQSL = false;
  bool AutoSendHRDlog = false;
  bool AutoSendClublog = false;
  bool AutoSendQRZCOM = false;
  // Patterns of the date and time display texts (FormatDateByPattern,
  // FormatTimeByPattern).
  QString LogDateFormat = QStringLiteral("DD.MM.YYYY");
  QString LogTimeFormat = QStringLiteral("hh:mm");
};

// Reads the settings: MainSettings for [ColorOfCountryStatus] and
// [BroadcastData], ServiceSettings for the services' "AutoSend". An empty
// address reads as the default 127.0.0.1, so a datagram never goes to no
// host.
TQSOSaveSettings ReadQSOSaveSettings(TQZIniFile& MainSettings, TQZIniFile& ServiceSettings);

// Where the defaults of a new QSO come from (the radio, the digital-mode
// window or the linked decoder, the solar data).
struct TNewQSOSource {
  double TxFreqHz = 0;
  double RxFreqHz = 0;
  QString Mode;
  QString SubMode;
  QString DefaultReport;
};

// Plug-in notification codes.
enum TPluginNotify { pnCursorMoved = 3, pnAfterPost = 4, pnBeforePost = 5 };

// Kind of the last post, carried from before to after the save.
enum TDataSetState { dssBrowse, dssEdit, dssInsert };

class TQSOSave : public QObject {
  Q_OBJECT

public:
  // How long the write of a QSO waits while another copy of the program
  // holds the log's write lock, as an import does for its one transaction:
  // at the import's target of 100,000 QSOs/s even a log of a million QSOs
  // holds the lock about 10 s; 60 s leaves room for slow disks, and a lock
  // held longer (a copy hung in a transaction) still ends in a clear error.
  static constexpr int WriteBusyTimeoutMs = 60000;

  TQSOSave(TLogDataModule& Module, const TQSOSaveSettings& Settings);
  // Detaches the dataset handlers when they are attached.
  ~TQSOSave();
  TQSOSave(const TQSOSave&) = delete;
  TQSOSave& operator=(const TQSOSave&) = delete;
  // The settings of the next saves (after the settings dialog).
  void SetSettings(const TQSOSaveSettings& Settings) { FSettings = Settings; }
  const TQSOSaveSettings& Settings() const { return FSettings; }

  // Makes the handlers below the module's DataSetHandlers and rebinds the
  // fields of an open log (the current record is reloaded); Detach undoes it.
  void AttachDataSetHandlers();
  void DetachDataSetHandlers();

  // The defaults of a new QSO into Values (fields 1..99).
  static void LogDataSetNewRecord(TLogRecord& Values, const TNewQSOSource& Source);
  // Normalises and completes Values before they are written.
  void LogDataSetBeforePost(TLogRecord& Values, bool Inserting);
  // Before-post, write, after-post. A new QSO (Inserting) gets its KeyField
  // in Values; an edit updates the row of Values' KeyField. The write waits
  // up to the write busy timeout for a lock held by another copy (the main
  // thread waits; the program's own threads only read the log and never
  // wait for the main thread while they hold a statement). TSqlError when
  // the write fails (nothing after it runs then).
  qint64 PostQSO(TLogRecord& Values, bool Inserting);
  // WriteBusyTimeoutMs unless set.
  void SetWriteBusyTimeout(int Milliseconds) { FWriteBusyTimeoutMs = Milliseconds; }
  // The after-save chain for the QSO just written.
  void LogDataSetAfterPost(const TLogRecord& Values);
  // A new QSO counts in the country and dupe statistics and recolours its
  // country's spots (all spots while the contest window is open); the
  // after-save step of every save, and what a QSO that an intake merged
  // gets.
  void CountInStatistics(const TLogRecord& Values);

  // ---- Field handlers of LogDataSet
  // Country data of the entered call (of the hand-set country's prefix).
  void LogDataSetCallChange(TLogField& Sender);
  // QSLR/QSLS checked: the date is today; unchecked: date and legend empty.
  void LogDataSetOnQSLFieldChange(TLogField& Sender);
  void LogDataSetDateGetText(TLogField& Sender, QString& Text, bool DisplayText);
  void LogDataSetTimeGetText(TLogField& Sender, QString& Text, bool DisplayText);
  void LogDataSetFreqGetText(TLogField& Sender, QString& Text, bool DisplayText);
  void LogDataSetFreqSetText(TLogField& Sender, const QString& Text);
  void LogDataSetDistanceGetText(TLogField& Sender, QString& Text, bool DisplayText);
  void LogDataSetCountryGetText(TLogField& Sender, QString& Text, bool DisplayText);
  // QSL_R, QSL_S and, where a grid shows them, MemberOf and Clubs.
  void LogDataSetCalcFields(TLogDataSet& DataSet);

  // ---- Cursor moves and deletion
  // WithDataSet false: called for a deletion, without the grid's count,
  // scroll bar and QSL-manager call.
  void LogDataSetAfterScroll(bool WithDataSet);
  void LogDataSetBeforeDelete();
  // Asks whether to recalculate the statistics, then runs the after-save
  // chain for the now-current record as an edit.
  void LogDataSetAfterDelete();
  // Moves the log cursor to Row of the view with the scroll events; false
  // when out of range.
  bool ScrollTo(int Row);
  // Deletes the QSO of KeyField with the delete events; the cursor stays at
  // the same row number (the last row when that is gone). False when the log
  // holds no such QSO. TSqlError passes to the caller.
  bool DeleteQSO(qint64 KeyField);
  // The same for every QSO whose SelectField is set, as one transaction with
  // one pass of the delete events; the number deleted.
  int DeleteSelectedQSOs();
  // The same for every QSO of the log ("Clear log").
  int DeleteAllQSOs();

  TDataSetState DataSetState = dssBrowse;
  // Country data of the QSO under the log cursor, its stored values taking
  // precedence (set by LogDataSetAfterScroll).
  TCountryData CurrentRecCountryData;

signals:
  // ---- After a save (and after a deletion, for the now-current QSO)
  // The country and dupe statistics take a QSO: key (country code or call),
  // band, date, confirmed (always false for the dupes), mode.
  void CountryCounted(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode);
  void DupeCounted(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode);
  // Recolour the spots of Country; an empty Country recolours all spots.
  void SpotColoursChanged(const QString& Country);
  // For the log network: type 2 (refresh request, no text) or 3 (a new QSO,
  // its ADIF record).
  void LogNetworkMessage(int MessageType, const QByteArray& Text);
  // A new QSO goes to a service set for real-time sending (TQSOUploadService).
  void UploadRequested(qint64 KeyField, quint64 ExportType);
  // The log grid's QSO count (after a save and a cursor move).
  void TotalQSOChanged();
  // The contest plug-ins hear of posts and cursor moves (TPluginNotify).
  void PluginNotify(int Code);

  // ---- Cursor moves and deletion
  // The manual QSO editor takes the new record.
  void CursorMoved();
  // The log grid's vertical scroll bar.
  void GridScrollBarChanged(int Min, int Max, int Position);
  // The QSL-manager window, when open, takes the QSO's call.
  void CursorCallChanged(const QString& Call);
  // The operator chose to recalculate the country and dupe statistics from
  // the log after a deletion.
  void StatisticsRecalculationAsked();
  // The log grid's count of selected QSOs.
  void SelectedCountChanged();
  // Recalculate the contest (only while the contest window is open).
  void ContestRecalculationAsked();

private:
  void WriteQSO(TLogRecord& Values, bool Inserting);
  int DeleteWhere(const QString& Where, qint64 KeyField);
  void AfterInsert(const TLogRecord& Values);
  void SendContactDatagram(const QString& Host, quint16 Port, const QByteArray& Data);
  void SetCurrentRecCountryData(const TLogRecord& Values);
  TLogDataSetHandlers DataSetHandlers();
  void BindFields(const TLogDataSetHandlers& Handlers);

  TLogDataModule& FModule;
  TQSOSaveSettings FSettings;
  bool FHandlersAttached = false;
  int FWriteBusyTimeoutMs = WriteBusyTimeoutMs;
  // Set while LogDataSetOnQSLFieldChange runs: its own changes of the QSL
  // fields must not run it again.
  bool FInQSLFieldChange = false;
};

// The QSL letters of a grid column: the paper card by its legend (P for none,
// B buro, D direct, G global; nothing for another legend), then L, E, C and H
// for LoTW, eQSL, Club Log and Hamlog.
QString QSLLetters(bool Paper, const QString& Legend, bool LoTW, bool EQSL, bool Clublog, bool Hamlog);

// The name of the country whose main prefix (or, with P150C, P-150-C code)
// is Code; empty when none has it.
QString CountryNameOfCode(const QString& Code, bool P150C);

// The N1MM-format contactinfo XML of a QSO: values XML-escaped, the whole
// text UTF-8 as its declaration says.
QByteArray GetContactInfoXML(const TLogRecord& Values, const QString& MyCall, int RadioNumber,
                             const QString& StationName, const QString& ID);
// The row of the active log with that KeyField, by field index; false when
// there is none.
bool ReadLogRow(TLogDataModule& Module, qint64 KeyField, TLogRecord& Values);
// The same in the log LogName over Connection (the calling thread's).
bool ReadLogRow(TSqlConnection& Connection, const QString& LogName, qint64 KeyField, TLogRecord& Values);
// Writes the listed fields (indexes 1..99) of Values into the row of
// KeyField; text is cut to each field's size.
void UpdateLogRow(TLogDataModule& Module, qint64 KeyField, const TLogRecord& Values, const QList<int>& Fields);
void UpdateLogRow(TSqlConnection& Connection, const QString& LogName, qint64 KeyField, const TLogRecord& Values,
                  const QList<int>& Fields);
// The ADIF record of the QSO with that KeyField in the active log, as the
// ADIF writer makes it for ExportType; empty when there is none.
QByteArray GetQSOAsADIFByKeyField(TLogDataModule& Module, qint64 KeyField, quint64 ExportType);
// Frequency in MHz as whole units of 10 Hz, halves to even.
qint64 FreqTo10Hz(double FreqMHz);
