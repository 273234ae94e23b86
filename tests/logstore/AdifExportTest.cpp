// The ADIF export of a real log: each record is made inside the log's query
// from the writer's own columns. It must write what the writer makes of the
// log's rows read one by one, for every kind of export and any order: kept
// fields, edited columns, values of another class and bytes that are not
// UTF-8 included, and count the rows the walk gives.

#include "Utils/ProgramSettings.h"
#include "logstore/ADIFExport.h"
#include "logstore/ImportEngines.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/logstore/OddADIFQSOs.h"
#include "tests/support/TestData.h"

#include <QCryptographicHash>
#include <QFile>

#include <initializer_list>

#include <gmock/gmock.h>

namespace {

class AdifExportTest : public TImportTest {
protected:
  void SetUp() override
  {
    TImportTest::SetUp();
    FModule->CreateTable("Main");
    ASSERT_TRUE(FModule->SetLogName("Main"));
    for (const char* file :
         {"adif/farmergreg_Log4OM.adi", "adif/farmergreg_lotwreport.adi", "adif/zelqo_every_kind_of_field.adi"}) {
      TImportRunOptions options;
      options.Type = importADIF;
      ASSERT_GT(RunImport(*FModule, TestDataFile(file), options, TImportProgress()).Counters.AddRecords, 0) << file;
    }
    // What a log meets after the import: QSOs edited since (their kept
    // fields outdated), texts in another class or not UTF-8, a statistics
    // row, kept fields damaged or gone.
    FModule->LogConnection.Execute(
        "UPDATE Main SET Operator = CASE WHEN KeyField % 3 = 0 THEN 'K1O''X' ELSE 'W2OP' END;"
        "UPDATE Main SET Name = CAST(X'4AFC7267656E' AS TEXT) WHERE KeyField % 7 = 0;"
        "UPDATE Main SET QTH = 'K\u00f6ln', Info = 'edited' WHERE KeyField % 5 = 0;"
        "UPDATE Main SET Distance = Distance + 17, TimeQSO = TimeQSO + 0.01 WHERE KeyField % 11 = 0;"
        "UPDATE Main SET WAZ = '7a', Distance = 'far', Name = X'4A6F65' WHERE KeyField % 13 = 0;"
        "UPDATE Main SET Freq = '14.074', QSLR = '1', QSLR_Legend = 'buro' WHERE KeyField % 17 = 0;"
        "UPDATE Main SET Mode = 'MFSK', SubMode = 'FT4' WHERE KeyField % 23 = 0;"
        "UPDATE Main SET Call = 'QSOSTATISTICS' WHERE KeyField = 29;"
        "UPDATE Main SET Country = 'DL', State = 'NW', County = 'K\u00f6ln' WHERE KeyField % 31 = 0;"
        "UPDATE Main SET Freq = 18.0, BandADIF = '17M' WHERE KeyField % 37 = 0;"
        "UPDATE Main SET ADIFExtra = ADIFExtra || '<app_x:3>abc<BROKEN:99>xy' WHERE KeyField % 47 = 0;"
        "UPDATE Main SET ADIFExtra = NULL WHERE KeyField % 53 = 0;"
        "UPDATE Main SET ADIFExtra = CAST(X'3C6E6F7465733A333EE4F6FC' AS TEXT) WHERE KeyField % 59 = 0;"
        "UPDATE Main SET Photo = 'p.jpg' WHERE KeyField % 9 = 0;");
  }

  // The records the writer makes of Query's rows read one by one, each
  // ended by CR LF.
  QByteArray RecordsOneByOne(const TExportQuery& Query, TADIFExportType Type, int& Rows)
  {
    TADIFWriter writer;
    QByteArray text;
    TSqlStatement rows = Query.Prepare(*FModule);
    Rows = 0;
    while (rows.Step()) {
      ++Rows;
      const QByteArrayView extra = Type == adifExportFile ? rows.ColumnBytes(FieldTagCount) : QByteArrayView();
      QByteArray record;
      if (writer.AppendADIFRecord(rows, Type, record, extra)) {
        text += record + "\r\n";
      }
    }
    return text;
  }

  // The records of an exported file: what follows its header.
  QByteArray ExportedRecords(const TExportQuery& Query, TADIFExportType Type)
  {
    const QString file = FDir.path() + "/export.adi";
    EXPECT_TRUE(ExportLogToADIF(*FModule, file, Query, false, Type));
    QFile exported(file);
    EXPECT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    const qsizetype header = text.indexOf("<EOH>\r\n\r\n");
    EXPECT_GE(header, 0);
    return text.mid(header + 9);
  }
};

TEST_F(AdifExportTest, EveryExportWritesTheRecordsOfItsRowsInTheirOrder)
{
  FSettings->WriteString("eQSL", "Login", "ME");
  FSettings->WriteString("eQSL", "Password", "secret");
  SetMainIniFile(FSettings.get());
  const struct {
    QStringList Sort;
    bool Ascending;
  } sorts[] = {{{}, true}, {{"Name", "Call"}, false}, {{"Freq"}, true}, {{"Photo"}, true}};
  for (const auto& sort : sorts) {
    FModule->Sort.Fields = sort.Sort;
    FModule->Sort.ASC = sort.Ascending;
    for (TADIFExportType type :
         std::initializer_list<TADIFExportType>{adifExportInternal, adifExportFile, adifExportLoTW, adifExportEQSL,
                                                adifExportQRZCOM, adifExportMultiple + 12}) {
      const TExportQuery query = LogViewQuery(*FModule, QString());
      int rows = 0;
      const QByteArray expected = RecordsOneByOne(query, type, rows);
      EXPECT_EQ(ExportedRecords(query, type).toStdString(), expected.toStdString())
          << sort.Sort.join(',').toStdString() << " " << type;
      EXPECT_EQ(query.RowCount(*FModule), rows);
      EXPECT_GT(expected.count("<EOR>"), sort.Sort == QStringList{"Photo"} ? 10 : 500);
    }
  }
  SetMainIniFile(nullptr);
}

// The files an export writes of the real log, with the odd rows added and
// their kept ADIF text, stay the bytes they were when pinned: their records
// by SHA-256, for each kind of export.
TEST_F(AdifExportTest, ExportedFilesAreThePinnedBytes)
{
  FSettings->WriteString("eQSL", "Login", "ME");
  FSettings->WriteString("eQSL", "Password", "secret");
  SetMainIniFile(FSettings.get());
  for (const TOddADIFQSO& qso : OddADIFQSOs()) {
    FModule->InsertValues = qso.Row;
    FModule->InsertValues[0] = QVariant();
    const qint64 key = FModule->ExecuteInsertLogCommand();
    TSqlStatement kept = FModule->LogConnection.Prepare("UPDATE Main SET ADIFExtra = ? WHERE KeyField = ?");
    if (qso.Kept.isEmpty()) {
      kept.BindNull(1);
    } else {
      kept.BindText(1, qso.Kept.constData(), qso.Kept.size());
    }
    kept.Bind(2, key);
    kept.Step();
  }
  const std::pair<TADIFExportType, const char*> pinned[] = {
      {adifExportFile, "d12a4137cfb6dd1b065a901e7d61136c2a4ba239f03e72d703fa9609f99c015a"},
      {adifExportInternal, "84cdb0ef3ac79a2a0c5e021b4599f95e1eaea44711c6f7e59a6c318bdd955079"},
      {adifExportLoTW, "84cdb0ef3ac79a2a0c5e021b4599f95e1eaea44711c6f7e59a6c318bdd955079"},
      {adifExportEQSL, "70e27821cfe5925161427faded60729f92e6f11ea568690f59caf8c2e2c40b12"},
  };
  const TExportQuery query = LogViewQuery(*FModule, QString());
  for (const auto& [type, sha256] : pinned) {
    const QByteArray records = ExportedRecords(query, type);
    EXPECT_EQ(QCryptographicHash::hash(records, QCryptographicHash::Sha256).toHex().toStdString(), sha256) << type;
  }
  SetMainIniFile(nullptr);
}

// The choice of the export dialog narrows the rows, and the row count
// follows it.
TEST_F(AdifExportTest, AChoiceOfQSOsIsWrittenAndCountedAsChosen)
{
  TExportChoice choice;
  choice.AllOperators = false;
  choice.Operators = {"K1O'X"};
  const TExportQuery query = ExportQuery(*FModule, choice);
  int rows = 0;
  const QByteArray expected = RecordsOneByOne(query, adifExportFile, rows);
  EXPECT_EQ(ExportedRecords(query, adifExportFile).toStdString(), expected.toStdString());
  EXPECT_EQ(query.RowCount(*FModule), rows);
  EXPECT_EQ(rows, FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Main WHERE Operator = 'K1O''X'").toInt());
}

}  // namespace
