#pragma once
// What the decoder links and the broadcast listener share with the program
// above them. They ask their questions (the open log, the QSO entry window)
// through TDigitalLinksPeer, handed in once, and tell what happened by the
// signals of TDigitalLinks, which the program connects. The program makes
// one TDigitalLinks; every link and listener is made with it and it
// outlives them. Main thread only.

#include "logstore/FieldTags.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class TLogDataModule;
class TQSOSave;

class TDigitalLinksPeer {
public:
  virtual ~TDigitalLinksPeer() = default;
  // The open log and its save path; null when none is open.
  virtual TLogDataModule* LogModule() const = 0;
  virtual TQSOSave* QSOSave() const = 0;
  // The QSO entry window is open; the log fields it shows, and the text of
  // one's entry line ("" when none shows it or the window is closed).
  virtual bool QSOEntryOpen() const = 0;
  virtual QStringList VisibleLogFields() const = 0;
  virtual QString EntryFieldText(const QString& FieldName) const = 0;
};

class TDigitalLinks : public QObject {
  Q_OBJECT
public:
  explicit TDigitalLinks(const TDigitalLinksPeer& Peer) : FPeer(Peer) {}

  const TDigitalLinksPeer& Peer() const { return FPeer; }
  // The QSO entry's text lines copied into Values, a new record of a link's
  // QSO (open window only; only text fields the entry shows filled).
  void CopyEntryLines(TLogRecord& Values) const;
  // Emits Message with Text at most once per 10 s for each Kind, so a flood
  // of bad datagrams never floods the messages window.
  void ReportProblem(const QString& Kind, const QString& Text);

signals:
  // One line in the messages window, and one in the start-up report.
  void Message(const QString& Text);
  void StartupMessage(const QString& Line);
  // The QSO entry (when open): a log field's line takes Text, the call
  // field takes Call, the entry saves its QSO.
  void EntryFieldReceived(const QString& FieldName, const QString& Text);
  void EntryCallReceived(const QString& Call);
  void EntrySaveRequested();
  // QSOs were merged into the open log: its grid shows them.
  void QSOsMerged();
  // A link runs (the menu item checked and the button down); its general
  // view is wanted once it is in use; it ended by itself.
  void LinkInUse();
  void LinkViewWanted();
  void LinkEnded();
  // The decodes window's caption.
  void DecodesCaptionChanged(const QString& Caption);
  // A broadcast's radio state: the active radio's transmit frequency, and
  // its mode by name at that frequency.
  void RadioFreqReceived(quint64 FreqHz);
  void RadioModeReceived(const QString& Mode);
  // A spot for the spot machine, and whether the spot windows show new
  // spots (off while a link logs its QSO).
  void SpotReceived(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                    const QString& Spotter, quint64 Freq);
  void ShowSpotsChanged(bool Show);

private:
  const TDigitalLinksPeer& FPeer;
  QHash<QString, qint64> FLastReports;
};
