#pragma once
// The solar-terrestrial indices (`TSolarIndex`: solar flux, A and K index,
// sunspot number), kept once for the whole program. They come from a public
// text report and an XML solar data page fetched every three hours by
// `TGetSolarIndexThread`, which tells of what it loaded by its signals, and
// from the cluster's WWV announcements. The record is written by that thread
// and read by windows, so every access goes through a lock and readers get
// a copy.

#include "Utils/ThreadHelper.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

struct TSolarIndex {
  qint32 FSFI = -1;
  qint32 FA = -1;
  double FK = -1;
  QDateTime FUpdated;  // local time of the last update; invalid before any
  QString FUpdatedBy;
  qint32 FSSN = -1;
};

// A copy of the record.
TSolarIndex SolarIndex();
// Back to the start values (tests, a new run).
void ResetSolarIndex();

// Stores the three values, the time and the source when all are known (not
// negative); otherwise changes nothing. Any thread.
void SetSolarIndex(int SFI, int A, const QString& UpdatedBy, double K);
// Stores a sunspot number that is not negative; false for a negative one.
bool SetSSN(int Value);

// "SFI=166 A=10 K=2" (each part only when known) with the hint "Updated:
// DD-MMM-YYYY at hh:mm\r\nUpdated by: ..."; no value known: "Solar indexes
// are not loaded!" and no hint.
void SolarIndexLabel(const TSolarIndex& Index, QString& Text, QString& Hint);

// Reads a solar report text: true with the three values when it matches
// "... Solar flux N ... A-index N ... was K.".
bool ParseSolarReport(const QString& Report, int& SFI, int& A, double& K);
// The sunspot number of the XML solar data page; -1 when missing or not a
// number.
int ParseSunspots(const QString& Xml);

// The addresses of the report and of the XML page (settings
// SolarIndex/ReportURL and SolarIndex/XmlURL of the main settings).
QString SolarReportURL();
QString SolarXmlURL();

class TGetSolarIndexThread : public QObject, public TThread {
  Q_OBJECT

public:
  TGetSolarIndexThread(const QString& ReportURL, const QString& XmlURL);
  ~TGetSolarIndexThread() override;

signals:
  // On the main thread: the report's values are in the record.
  void IndexLoaded();
  // On the main thread: the page's sunspot number is in the record.
  void SunspotsLoaded(int SSN);

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  const QString FReportURL;
  const QString FXmlURL;
  std::atomic<bool> FBreak{false};
};

// Starts a fetch from the set addresses unless one is still running (a
// finished one is freed first): the new thread, or null. Main thread.
TGetSolarIndexThread* StartGetSolarIndexThread();
TGetSolarIndexThread* GetSolarIndexThread();
void FreeGetSolarIndexThread();
