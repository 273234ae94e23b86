#pragma once
// Saving one QSO of the active log: the defaults of a new QSO, the
// normalisation before it is written, the write itself (insert or update by
// KeyField) and the chain of after-save actions in their fixed order. The
// actions of higher layers (statistics, spots, log network, uploads, grid,
// plug-ins, activity timer) come in through TQSOSaveHooks; an empty hook is
// skipped. The two contact datagrams are sent here, synchronously, on the
// main thread; a send failure never undoes the save.

#include "logstore/LogDataModule.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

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
};

// Reads the settings: MainSettings for [ColorOfCountryStatus] and
// [BroadcastData], ServiceSettings for the services' "AutoSend". An empty
// address reads as the default 127.0.0.1, so a datagram never goes to no
// host.
TQSOSaveSettings ReadQSOSaveSettings(TQZIniFile& MainSettings, TQZIniFile& ServiceSettings);

struct TQSOSaveHooks {
  // Country and dupe statistics: Key, band, date, confirmed, mode.
  using TStatisticAdd =
      std::function<void(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode)>;
  TStatisticAdd AddCountryStatistic;
  TStatisticAdd AddDupeStatistic;
  // The QSL status rules: is this QSO confirmed.
  std::function<bool(const TLogRecord& Values)> GetReseiveQSLStatus;
  std::function<bool()> ContestWindowOpen;
  // Recolour the spots of Country; an empty Country recolours all spots.
  std::function<void(const QString& Country)> RecalcColorForSpots;
  // The log network: type 2 (refresh request, no text) or 3 (new QSO).
  std::function<void(int MessageType, const QByteArray& Text)> SendLogNetworkMessage;
  std::function<void(qint64 KeyField, quint64 ExportType)> StartSendToThread;
  // The ADIF record of a logged QSO as the system's own datagrams carry it.
  std::function<QByteArray(qint64 KeyField)> GetQSOAsADIFByKeyField;
  // The log grid's QSO count.
  std::function<void()> TotalQSOWrite;
  std::function<void(int Code)> NotifyPlugins;
  // Country fields derived from the received contest number.
  std::function<void(TLogRecord& Values)> GetInfoFromReceiveContestNr;
  // Remember this save as the last activity and start the activity timer.
  std::function<void()> StartActivityTimer;
  // The active radio: 1 or 2.
  std::function<int()> ActiveRadioNumber;
};

// Where the defaults of a new QSO come from (the radio, the digital-mode
// window or the linked decoder, the solar data).
struct TNewQSOSource {
  double TxFreqHz = 0;
  double RxFreqHz = 0;
  QString Mode;
  QString SubMode;
  QString DefaultReport;
  qint32 AIndex = 0;
  double KIndex = 0;
  qint32 SFIIndex = 0;
};

// Plug-in notification codes.
enum TPluginNotify { pnCursorMoved = 3, pnAfterPost = 4, pnBeforePost = 5 };

// Kind of the last post, carried from before to after the save.
enum TDataSetState { dssBrowse, dssEdit, dssInsert };

class TQSOSave {
public:
  TQSOSave(TLogDataModule& Module, const TQSOSaveSettings& Settings, const TQSOSaveHooks& Hooks);

  // The defaults of a new QSO into Values (fields 1..99).
  static void LogDataSetNewRecord(TLogRecord& Values, const TNewQSOSource& Source);
  // Normalises and completes Values before they are written.
  void LogDataSetBeforePost(TLogRecord& Values, bool Inserting);
  // Before-post, write, after-post. A new QSO (Inserting) gets its KeyField
  // in Values; an edit updates the row of Values' KeyField. TSqlError when
  // the write fails (nothing after it runs then).
  qint64 PostQSO(TLogRecord& Values, bool Inserting);
  // The after-save chain for the QSO just written.
  void LogDataSetAfterPost(const TLogRecord& Values);

  TDataSetState DataSetState = dssBrowse;

private:
  void WriteQSO(TLogRecord& Values, bool Inserting);
  void AfterInsert(const TLogRecord& Values);
  void SendContactDatagram(const QString& Host, quint16 Port, const QByteArray& Data);

  TLogDataModule& FModule;
  TQSOSaveSettings FSettings;
  TQSOSaveHooks FHooks;
};

// The N1MM-format contactinfo XML of a QSO: values XML-escaped, the whole
// text UTF-8 as its declaration says.
QByteArray GetContactInfoXML(const TLogRecord& Values, const QString& MyCall, int RadioNumber,
                             const QString& StationName, const QString& ID);
// The row of the active log with that KeyField, by field index; false when
// there is none.
bool ReadLogRow(TLogDataModule& Module, qint64 KeyField, TLogRecord& Values);
// Writes the listed fields (indexes 1..99) of Values into the row of
// KeyField; text is cut to each field's size.
void UpdateLogRow(TLogDataModule& Module, qint64 KeyField, const TLogRecord& Values, const QList<int>& Fields);
// The ADIF record of the QSO with that KeyField in the active log, as the
// ADIF writer makes it for ExportType; empty when there is none. The default
// of TQSOSaveHooks::GetQSOAsADIFByKeyField (with the system's own type).
QByteArray GetQSOAsADIFByKeyField(TLogDataModule& Module, qint64 KeyField, quint64 ExportType);
// Frequency in MHz as whole units of 10 Hz, halves to even.
qint64 FreqTo10Hz(double FreqMHz);
