// The ADIF 3.1.6 band and mode enumerations, as the ADIF Workgroup publishes
// them, against our band plan, mode table and sub-mode list as the program
// loads them when a log database opens: every ADIF band must be ours with its
// edges, every ADIF mode and mode/sub-mode pair must be known, and every mode
// we log must be written as a valid ADIF mode (and sub-mode) and read back.

#include "station/bandplan/BandModeFiles.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/support/TestData.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

struct TADIFModes {
  QSet<QString> Modes;            // modes to write
  QSet<QString> ImportOnlyModes;  // modes of older files
  QSet<QString> Pairs;            // "MODE/SUBMODE"
};

TADIFModes ReadADIFModes()
{
  TADIFModes modes;
  for (const QStringList& row : ReadTestTable(QStringLiteral("adif/ADIF_316_modes_submodes.tsv"))) {
    if (row.size() < 4) {
      ADD_FAILURE() << row.join(' ').toStdString();
      continue;
    }
    if (row[0] == QLatin1String("SUBMODE")) {
      modes.Pairs.insert(row[2] + QLatin1Char('/') + row[1]);
    } else if (row[3] == QLatin1String("true")) {
      modes.ImportOnlyModes.insert(row[1]);
    } else {
      modes.Modes.insert(row[1]);
    }
  }
  return modes;
}

QSet<QString> OurSubModePairs()
{
  std::vector<TSubModeRow> rows;
  EXPECT_TRUE(ReadSubModeRows(QStringLiteral(ZELQO_SOURCE_DIR "/data/DATA/SubModes.txt"), rows));
  QSet<QString> pairs;
  for (const TSubModeRow& row : rows) {
    pairs.insert(row.Mode + QLatin1Char('/') + row.SubMode);
  }
  return pairs;
}

class BandModeTablesTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    // Opening the log database builds and loads the band and mode tables
    // from the shipped files.
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
  }
};

TEST_F(BandModeTablesTest, EveryADIFBandIsOursWithItsEdgesToTheKilohertz)
{
  const std::vector<QStringList> bands = ReadTestTable(QStringLiteral("adif/ADIF_316_bands.tsv"));
  ASSERT_EQ(bands.size(), 33u);
  QStringList adifNames;
  for (const QStringList& band : bands) {
    const QString name = band[0].toUpper();
    const double low = band[1].toDouble();
    const double high = band[2].toDouble();
    adifNames << name;
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(IsBandADIF(name));
    // The band plan holds whole kHz: its edges may lie outside the ADIF
    // edges by less than one kHz (135.7 kHz is 135 kHz), never inside them.
    double ourLow = 0;
    double ourHigh = 0;
    GetBandLimits(name, ourLow, ourHigh);
    EXPECT_LE(ourLow, low + 1e-9);
    EXPECT_GT(ourLow, low - 0.001);
    EXPECT_GE(ourHigh, high - 1e-9);
    EXPECT_LT(ourHigh, high + 0.001);
    // A frequency of the band, at its lower edge and in its middle, is
    // logged on that band.
    EXPECT_EQ(GetBandADIFFromFreq(low), name);
    EXPECT_EQ(GetBandADIFFromFreq((low + high) / 2), name);
  }
  // And every band of ours is one that ADIF knows.
  QStringList ours;
  FillBandADIFList(ours, true);
  for (const QString& name : ours) {
    EXPECT_TRUE(adifNames.contains(name)) << name.toStdString();
  }
}

TEST_F(BandModeTablesTest, EveryADIFModeAndSubModeIsKnown)
{
  const TADIFModes adif = ReadADIFModes();
  ASSERT_FALSE(adif.Modes.isEmpty());
  for (const QString& mode : adif.Modes) {
    EXPECT_TRUE(IsKnownMode(mode, false, true)) << mode.toStdString();
  }
  const QSet<QString> pairs = OurSubModePairs();
  for (const QString& pair : adif.Pairs) {
    EXPECT_TRUE(pairs.contains(pair)) << pair.toStdString();
  }
  for (const QString& pair : pairs) {
    EXPECT_TRUE(adif.Pairs.contains(pair)) << pair.toStdString();
  }
  // A mode that older files still carry is one of the sub-modes.
  QSet<QString> subModes;
  for (const QString& pair : pairs) {
    subModes.insert(pair.section(QLatin1Char('/'), 1));
  }
  for (const QString& mode : adif.ImportOnlyModes) {
    EXPECT_TRUE(subModes.contains(mode)) << mode.toStdString();
  }
}

TEST_F(BandModeTablesTest, OurModesAreWrittenAsADIFModesAndReadBack)
{
  const TADIFModes adif = ReadADIFModes();
  QStringList modes;
  FillModeList(modes, true);
  ASSERT_FALSE(modes.isEmpty());
  for (const QString& mode : modes) {
    SCOPED_TRACE(mode.toStdString());
    QByteArray adifMode;
    QByteArray adifSubMode;
    LogModeToADIFMode(mode, QString(), adifMode, adifSubMode);
    EXPECT_TRUE(adif.Modes.contains(QString::fromLatin1(adifMode)));
    if (adifSubMode.isEmpty()) {
      continue;
    }
    // FT4 and its kind are sub-modes in ADIF and come back as our mode.
    EXPECT_TRUE(adif.Pairs.contains(QString::fromLatin1(adifMode + '/' + adifSubMode)));
    QString logMode;
    QString logSubMode;
    EXPECT_TRUE(ADIFModeToLogMode(adifMode, adifSubMode, logMode, logSubMode));
    EXPECT_EQ(logMode, mode);
    EXPECT_EQ(logSubMode, QString());
  }
  // A sub-mode that is no mode of ours stays as ADIF gives it.
  QString logMode;
  QString logSubMode;
  EXPECT_FALSE(ADIFModeToLogMode("PSK", "PSK31", logMode, logSubMode));
}

}  // namespace
