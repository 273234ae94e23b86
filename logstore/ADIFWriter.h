#pragma once
// The ADIF writer: the header of an ADIF file and one ADIF record per QSO,
// built from a log row (values by field index, or the current row of a log
// query) as the log field table says which columns go to which ADIF names for
// which target. The caller walks the rows and writes the file. Main thread
// only, like the reader.

#include "logstore/FieldTags.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class TLogDataSet;
class TSqlStatement;
class TSqlValues;
struct TADIFWriterFields;

// The target of a written record: single bits. Any value of 4 or more counts
// as an online service; above adifExportMultiple it stands for several.
using TADIFExportType = quint64;
enum : TADIFExportType {
  adifExportInternal = 1,
  adifExportFile = 2,
  adifExportLoTW = 4,
  adifExportEQSL = 8,
  adifExportClublog = 16,
  adifExportHamlog = 32,
  adifExportHRDlog = 64,
  adifExportQRZCOM = 128,
  adifExportMultiple = 0x10000000,
};

// What a record needs besides its row.
struct TADIFWriterSettings {
  // The own station's country and its state/county separator (MY_CNTY).
  QString MyCountry;
  QString MyCountySeparator;
  // The eQSL message template ([eQSL] QSLMSG of the QSL-service settings),
  // written into every record of an eQSL upload.
  QString EQSLMessage;
  // The DXCC code of an entity's main prefix (below 1 when none) and the
  // text between state and county of that entity. Unset: the country tables
  // and the registered reference-data service.
  std::function<qint32(const QString& MainPref)> ADIFCodeOfMainPrefix;
  std::function<QString(const QString& MainPref)> StateCountySeparator;
};

// The settings of the own-station record (MyData); no eQSL message.
TADIFWriterSettings DefaultADIFWriterSettings();

// The user-defined fields of the records a file holds: their definitions,
// which the import keeps beside the fields' values (the USERDEFn fields of
// the source's header), one per field name in the order first met.
class TADIFUserFields {
public:
  // The definitions among the fields kept as ADIF text of one QSO.
  void Add(QByteArrayView Extra);
  bool IsEmpty() const { return FNames.isEmpty(); }
  // "<USERDEF1:length:type>definition" CR LF and so on, numbered from 1.
  QByteArray HeaderText() const;

private:
  QList<QByteArray> FNames;
  // Type indicator and definition.
  QList<std::pair<QByteArray, QByteArray>> FDefinitions;
};

// Writes records one after the other; keeps the last entity looked up, as
// consecutive QSOs are often with one entity.
class TADIFWriter {
public:
  explicit TADIFWriter(TADIFWriterSettings Settings = DefaultADIFWriterSettings());
  ~TADIFWriter();
  TADIFWriter(const TADIFWriter&) = delete;
  TADIFWriter& operator=(const TADIFWriter&) = delete;

  // Appends the record of Row, ended by "<EOR>", to Text. A row that stores
  // the log's statistics is no QSO: nothing is appended and false returned.
  // Extra, the row's fields kept as ADIF text (the ADIFExtra column), is
  // written verbatim after the row's own fields, which leave out every
  // column whose ADIF name Extra holds.
  bool AppendADIFRecord(const TLogRecord& Row, TADIFExportType ExportType, QByteArray& Text, QByteArrayView Extra = {});
  // The same for the current row of Query, a query that selects the log's
  // fields in field order (LogSelectString, a filter, a sort): the export's
  // walk over a log, without making a record of values per row.
  bool AppendADIFRecord(const TSqlStatement& Query, TADIFExportType ExportType, QByteArray& Text,
                        QByteArrayView Extra = {});
  // The same for the arguments of a row function (TSqlRowFunction) called
  // with SelectedColumns: the export's walk, which reads each row's values
  // inside the query.
  bool AppendADIFRecord(const TSqlValues& Values, TADIFExportType ExportType, QByteArray& Text,
                        QByteArrayView Extra = {});
  // The definitions of the user-defined fields of the records written so
  // far, which their file's header gives.
  const TADIFUserFields& UserFields() const { return FUserFields; }
  // The log columns a record reads (the fields it may write and those its
  // rules look at), in field order, quoted and joined by ",", and their
  // number.
  QString SelectedColumns() const;
  int SelectedColumnCount() const;

private:
  template <typename TRow>
  bool AppendRecord(const TRow& Row, TADIFExportType ExportType, QByteArray& Text, QByteArrayView Extra);
  // Rule: how the field's value is built (the writer's own codes).
  using TWriteRuleCode = unsigned char;
  template <typename TRow>
  QByteArrayView GetADIFFieldText(int Index, TWriteRuleCode Rule, const TRow& Row, char* Number);
  template <typename TRow>
  bool IsStatisticRow(const TRow& Row);
  template <typename TRow>
  void LookUpCountry(const TRow& Row);
  template <typename TRow>
  void LookUpMode(const TRow& Row);
  // A band column's value as a frequency's rule needs it: whether it is
  // empty, its stand-in frequency and the entry of its ADIF limits (-1:
  // none).
  struct TBandSeen {
    bool Empty = true;
    double StandIn = 0;
    int Limits = -1;
  };
  // The band of the band column Index.
  template <typename TRow>
  const TBandSeen& LookUpBand(const TRow& Row, int Index);
  // The eQSL message of a QSO as 8-bit text.
  QByteArray EQSLMessage(QString Name, const QString& Band, const QString& Mode) const;

  TADIFWriterSettings FSettings;
  std::unique_ptr<TADIFWriterFields> FFields;
  QByteArray FADIFMode;
  QByteArray FADIFSubMode;
  // The bytes of the last main prefix looked up, its code and separator.
  std::string FLastMainPref;
  qint32 FADIFCode = -1;
  QString FCountySeparator;
  bool FCountryKnown = false;
  // The values looked up are kept up to this many of each kind, so that a
  // log of endless made-up values does not grow them without end.
  static constexpr qsizetype MaxValuesSeen = 4096;
  // Every main prefix looked up, with its code and separator: a log holds
  // few entities, and QSOs with them come in any order.
  QHash<QByteArray, std::pair<qint32, QString>> FCountriesSeen;
  // The bytes of the last log mode and sub-mode converted: consecutive QSOs
  // share them.
  std::string FLastMode;
  std::string FLastSubMode;
  bool FModeKnown = false;
  // Every log mode and sub-mode converted, with their ADIF mode and
  // sub-mode.
  QHash<std::pair<QByteArray, QByteArray>, std::pair<QByteArray, QByteArray>> FModesSeen;
  // The last date written and its text.
  double FLastDate = -1;
  QByteArray FLastDateText;
  // The 8-bit text of the column being read, reused from field to field,
  // a second one for the sub-mode read beside the mode, and the county
  // being written.
  std::string FText8;
  std::string FSubModeText8;
  QByteArray FCounty;
  // Every band column's bytes seen, the last band beyond them, and the text
  // of a band being read.
  QHash<QByteArray, TBandSeen> FBandsSeen;
  TBandSeen FBandUnseen;
  std::string FBandText8;
  // The buffer the record is built in, which only grows.
  std::string FRecord;
  TADIFUserFields FUserFields;
};

// The ADIF version of the header: the fields and enumerations the writer
// writes are those of this version.
inline constexpr const char* ADIFVersionWritten = "3.1.6";

// The header lines, each ended by CR LF, with the definitions of the user
// fields the records carry.
void GetADIFHeader(QByteArray& Text, const TADIFUserFields& UserFields = TADIFUserFields());

// The record of Row (or of the dataset's current record); false and an empty
// Text for a statistics row.
bool GetADIFRecord(const TLogRecord& Row, QByteArray& Text, TADIFExportType ExportType,
                   const TADIFWriterSettings& Settings = DefaultADIFWriterSettings());
bool GetADIFRecord(const TLogDataSet& DataSet, QByteArray& Text, TADIFExportType ExportType,
                   const TADIFWriterSettings& Settings = DefaultADIFWriterSettings());

// "YYYYMMDD" (empty for a date below 1) and "HHMMSS" of day serials.
void DateToADIF(double Date, QByteArray& Text);
void TimeToADIF(double Time, QByteArray& Text);
// A frequency in MHz with "." and as many decimals as the value has, no
// trailing zeros ("14.025", "7"); empty for a value that is not a number.
void FreqToADIF(double Freq, QByteArray& Text);

// "LoTW", "eQSL", "Clublog", "Hamlog", "HRDlognet", "QRZCOM" for 4..128,
// "MultipleServices" above adifExportMultiple, else empty.
void GetQSLServiceName(TADIFExportType ExportType, QString& Text);
// The log column of a sent upload: "LoTWS", "eQSLS", "ClublogS", "HamlogS"
// for 4, 8, 16, 32; else empty.
void GetQSLServiceSentField(TADIFExportType ExportType, QString& Text);
