#pragma once
// The corrections of many QSOs of the active log that the main window runs
// by hot key or menu: the call data (hot key 11), the QSO times (16: cut to
// whole minutes, 19: moved by minutes), the frequency from the ADIF band
// (25), the ADIF band from the frequency (26), state and county (27) and the
// RDA districts. Each runs as one transaction on the log connection: a break
// asked by Progress keeps the QSOs done so far (they are committed), an
// error changes nothing (rolled back; TSqlError passes to the caller).
// While one changes most of many QSOs, the indexes over the columns it
// writes are dropped and made anew before the commit, in the same
// transaction. Values are bound, never written into SQL. Main thread only
// (the log connection's thread); the caller shows the progress and keeps
// the windows alive from Progress.

#include "Utils/GlobalVariable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class TLogDataModule;

// Done of Total QSOs; false asks to break off.
using TBatchProgress = std::function<bool(int Done, int Total)>;

struct TBatchResult {
  int Done = 0;     // QSOs looked at
  int Changed = 0;  // QSOs written
  bool Broken = false;
};

// What a correction did, for the operator: "Find RDA: 3 of 10 QSOs
// changed." and, when it was broken off, that the QSOs done are kept.
QString BatchResultText(const QString& Title, const TBatchResult& Result);

// 16 "Round time to sec": every QSO's time cut to whole minutes.
TBatchResult RoundTimeToMinute(TLogDataModule& Module, const TBatchProgress& Progress = {});
// 19: date and time of every (or every selected) QSO moved by Minutes.
TBatchResult CorrectTimeOfQSOs(TLogDataModule& Module, bool OnlySelected, int Minutes,
                               const TBatchProgress& Progress = {});
// 25 "Correct Freq from ADIF Band": Freq and BandType from BandADIF; a QSO
// whose band is unknown keeps its frequency.
TBatchResult CorrectFreqFromBandADIF(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress = {});
// 26 "Correct ADIF Band from Freq": BandADIF from Freq (or the nearest
// band); a QSO without a frequency keeps its band.
TBatchResult CorrectBandADIFFromFreq(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress = {});
// 27 "Correct RDA": state and county split again for the call, or the
// state of the call's country data when it is empty.
TBatchResult CorrectStateCounty(TLogDataModule& Module, bool OnlySelected, const TBatchProgress& Progress = {});
// 11 "Recalc data for calls": country data, band, distance from Home and
// the copied receive and end fields.
TBatchResult RecalcDataForCalls(TLogDataModule& Module, bool OnlySelected, const TGeoPosition& Home,
                                const TBatchProgress& Progress = {});
// "Find RDA": the RDA district of GetRDA for the QSOs of Russia (UA, UA2,
// UA9, R1FJ, R1MV) without a county.
TBatchResult InsertRDAForQSOs(TLogDataModule& Module, bool OnlySelected,
                              const std::function<QString(const QString& Call)>& GetRDA,
                              const TBatchProgress& Progress = {});

// The fields a callbook gives for a call, by log field name; a field it did
// not give is absent or empty.
using TCallbookFields = std::map<QString, QString>;
// False when the callbook knows nothing of the call.
using TCallbookLookup = std::function<bool(const QString& Call, TCallbookFields& Fields)>;
// The fields the internal callbook fills, and those of the online callbooks.
const QStringList& InternalCallbookFields();
const QStringList& OnlineCallbookFields();
// Fills the QSOs Keys from Lookup: each of FieldNames that the callbook
// gives goes into a QSO whose field is empty, or with Replace into any.
TBatchResult FillQSOsFromCallbook(TLogDataModule& Module, const std::vector<qint64>& Keys,
                                  const QStringList& FieldNames, const TCallbookLookup& Lookup, bool Replace,
                                  const TBatchProgress& Progress = {});

// The six-character locator a GPS fix gives the station, or an empty text
// while the fix lies within 0.02 degrees of the station's position (small
// wandering of the receiver leaves the locator alone).
QString GPSFixLocator(double Lat, double Lon, const TGeoPosition& Home);
