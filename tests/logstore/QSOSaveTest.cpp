/*
 * Tests the saving, editing, scrolling and deleting of a QSO against a real log table. Most tests
 * fill a record, pass it to PostQSO and read the row back by its key, so the checks see what was
 * stored and not what was handed in. The save reports its follow-up work through signals, which
 * the fixture turns into short texts in one list, so a single comparison pins both content and
 * order. A second fixture puts the cursor on a stored row and changes fields through the dataset,
 * where the attached handlers react at once. Station data, solar indices and the application state
 * are global, so tests that change them put them back.
 */
#include "logstore/QSOSave.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "Utils/UTCTime.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "platform/DateTime.h"
#include "refdata/SolarIndex.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/UdpReceiver.h"

#include <QRegularExpression>

#include <gmock/gmock.h>

#include <cmath>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Returns a reference, so the same call reads a field and assigns to it. The index goes straight
// into the subscript, so Name has to be a known field tag.
QVariant& At(TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

// Gives each test an open Log1, a set of answers it can steer and loaded country tables, which the
// country, zone and flag checks depend on.
class QSOSaveTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    // The base has to come first: the steps below already use its module and log.
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    FModule->SetQuestions(&FAnswers);
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  }
  void TearDown() override
  {
    // FAnswers is a member of this class and is destroyed before the members of the base, so the
    // module has to let go of the pointer here.
    FModule->SetQuestions(nullptr);
    FreeCountryTables();
    TLogStoreTest::TearDown();
  }

  // What Save emits after a save goes into FCalls, in the order emitted.
  void Record(TQSOSave& Save)
  {
    QObject::connect(&Save, &TQSOSave::CountryCounted,
                     [this](const QString& Key, const QString& Band, double, bool Confirmed, const QString& Mode) {
                       // The three texts are filled in by one call, so a percent sign inside a key
                       // is not taken for a place marker; the flag then fills %4 as 0 or 1.
                       FCalls << QStringLiteral("country %1 %2 %3 %4").arg(Key, Band, Mode).arg(Confirmed);
                     });
    QObject::connect(&Save, &TQSOSave::DupeCounted,
                     [this](const QString& Key, const QString& Band, double, bool, const QString& Mode) {
                       FCalls << QStringLiteral("dupe %1 %2 %3").arg(Key, Band, Mode);
                     });
    QObject::connect(&Save, &TQSOSave::SpotColoursChanged,
                     [this](const QString& Country) { FCalls << "spots " + Country; });
    // Only the message type and whether an ADIF record is inside are kept, so the expected lists
    // don't depend on the record's full text.
    QObject::connect(&Save, &TQSOSave::LogNetworkMessage, [this](int Type, const QByteArray& Text) {
      FCalls << QStringLiteral("net %1 %2").arg(Type).arg(Text.contains("<CALL:") ? "adif" : "empty");
    });
    // The row key is dropped, as it says nothing about the order; the type number tells the
    // uploads apart.
    QObject::connect(&Save, &TQSOSave::UploadRequested,
                     [this](qint64, quint64 Type) { FCalls << QStringLiteral("upload %1").arg(Type); });
    QObject::connect(&Save, &TQSOSave::TotalQSOChanged, [this] { FCalls << "total"; });
    QObject::connect(&Save, &TQSOSave::PluginNotify,
                     [this](int Code) { FCalls << QStringLiteral("plugin %1").arg(Code); });
  }
  // The same with the cursor and delete steps.
  void RecordCursor(TQSOSave& Save)
  {
    // Both groups write to the same list, so the order between save steps and cursor steps can be
    // compared too.
    Record(Save);
    QObject::connect(&Save, &TQSOSave::GridScrollBarChanged, [this](int Min, int Max, int Pos) {
      FCalls << QStringLiteral("scroll %1 %2 %3").arg(Min).arg(Max).arg(Pos);
    });
    QObject::connect(&Save, &TQSOSave::CursorCallChanged, [this](const QString& Call) { FCalls << "manager " + Call; });
    QObject::connect(&Save, &TQSOSave::StatisticsRecalculationAsked, [this] { FCalls << "recalculate"; });
    QObject::connect(&Save, &TQSOSave::SelectedCountChanged, [this] { FCalls << "selected"; });
    QObject::connect(&Save, &TQSOSave::ContestRecalculationAsked, [this] { FCalls << "contest"; });
  }

  // Answers as the test sets them; the grid's answer is recorded.
  class TAnswers : public TNoLogStoreAnswers {
  public:
    explicit TAnswers(QStringList& Calls) : FCalls(Calls) {}
    bool ContestWindowOpen() override { return ContestOpen; }
    QString FreqText(double FreqMHz) override
    {
      // Example: 14.025 MHz becomes "14025.0" in kHz, with one decimal. FreqOfText is the way
      // back, "7025.5" giving 7.0255 MHz, so both have to switch on the same flag.
      return KHzTexts ? QString::number(FreqMHz * 1000, 'f', 1) : TNoLogStoreAnswers::FreqText(FreqMHz);
    }
    double FreqOfText(const QString& Text) override
    {
      return KHzTexts ? Text.toDouble() / 1000 : TNoLogStoreAnswers::FreqOfText(Text);
    }
    bool CountryNamesShown() override { return KHzTexts; }
    bool LogGridTakesCursor(int Action) override
    {
      // An inactive grid refuses the cursor and leaves no entry, so lists expected by tests
      // without a grid contain no "grid" line.
      if (!GridActive) {
        return false;
      }
      FCalls << QStringLiteral("grid %1").arg(Action);
      return true;
    }
    bool ContestOpen = false;
    // Frequencies in kHz and country names, as a grid may show them.
    bool KHzTexts = false;
    bool GridActive = false;

  private:
    QStringList& FCalls;
  };

  // Builds the record through the save's own defaults, not by hand: 14025000 Hz becomes 14.025 MHz
  // on 20M. Nothing is stored yet, so a test can still change any field before PostQSO.
  TLogRecord NewQSO(const QString& Call)
  {
    TLogRecord values;
    TNewQSOSource source;
    source.TxFreqHz = 14025000;
    source.RxFreqHz = 14025000;
    source.Mode = "CW";
    source.DefaultReport = "599";
    TQSOSave::LogDataSetNewRecord(values, source);
    At(values, "Call") = Call;
    return values;
  }

  // Reads the row from the log again, so values that were only changed in memory don't pass. A
  // failed read marks the test as failed but still returns a record.
  TLogRecord StoredRow(qint64 Key)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values;
  }

  QStringList FCalls;
  // Keeps a reference to FCalls, which therefore has to be declared before it.
  TAnswers FAnswers{FCalls};
  // Tests that need other settings change them before they build their TQSOSave from it.
  TQSOSaveSettings FSaveSettings;
};

TEST_F(QSOSaveTest, NewQSOGetsDefaultsAndIsNormalisedBeforeInsert)
{
  // Global station data that the save copies into the row; it is cleared at the end so that later
  // tests don't inherit the operator.
  MyData.FOperator = "DL1OP";
  TLogRecord values = NewQSO(QString());
  EXPECT_EQ(At(values, "BandADIF").toString(), "20M");
  EXPECT_EQ(At(values, "RSTS").toString(), "599");
  EXPECT_EQ(At(values, "Color").toInt(), 0xFFFFFF);
  EXPECT_EQ(At(values, "Distance").toDouble(), -1);
  At(values, "Mode") = QString();
  At(values, "Via") = "  DL1ABC ";
  At(values, "TimeQSO") = 45000.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0;  // with a date part and seconds

  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  const qint64 key = save.PostQSO(values, true);
  TLogRecord stored = StoredRow(key);
  EXPECT_EQ(At(stored, "Call").toString(), "?????");
  EXPECT_EQ(At(stored, "Mode").toString(), "???");
  EXPECT_EQ(At(stored, "Via").toString(), "DL1ABC");
  // 1440 minutes make a day, so 12:34 is 754. Kept seconds would give about 754.93 and a kept date
  // part a number in the millions; both would fail.
  EXPECT_NEAR(At(stored, "TimeQSO").toDouble() * 1440, 12 * 60 + 34, 1e-6);
  EXPECT_DOUBLE_EQ(At(stored, "Freq").toDouble(), 14.025);
  // BandType holds 14 for the whole 20M band, while Freq keeps the exact 14.025.
  EXPECT_DOUBLE_EQ(At(stored, "BandType").toDouble(), 14);
  EXPECT_EQ(At(stored, "BandADIF_Rx").toString(), "20M");
  EXPECT_EQ(At(stored, "Operator").toString(), "DL1OP");
  EXPECT_EQ(At(stored, "Color").toInt(), 0xFFFFFF);
  MyData.FOperator.clear();
}

TEST_F(QSOSaveTest, ANewQSOTakesTheSolarIndicesWhenKnownAndLeavesThemEmptyBefore)
{
  // The indices are shared by the whole process. They are reset first so that values from an
  // earlier test can't fill the record, and again at the end for the tests that follow.
  ResetSolarIndex();
  TLogRecord before = NewQSO(QStringLiteral("K1ABC"));
  for (const char* field : {"Aindex", "Kindex", "SFIindex"}) {
    // Unknown has to be null and not 0, because 0 is a valid A or K index.
    EXPECT_TRUE(At(before, field).isNull()) << field;
  }
  SetSolarIndex(150, 5, QStringLiteral("WWV"), 2.5);
  TLogRecord after = NewQSO(QStringLiteral("K1ABC"));
  EXPECT_EQ(At(after, "SFIindex").toInt(), 150);
  EXPECT_EQ(At(after, "Aindex").toInt(), 5);
  // K rounded to the nearest integer, halves to even.
  EXPECT_EQ(At(after, "Kindex").toInt(), 2);
  ResetSolarIndex();
}

TEST_F(QSOSaveTest, ASubModeGivenAsModeIsSavedUnderItsMode)
{
  TLogRecord values = NewQSO(QStringLiteral("K1ABC"));
  // The test puts the submode into the Mode field; the save has to move it to SubMode and write
  // the mode it belongs to, SSB, in its place.
  At(values, "Mode") = "USB";
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord stored = StoredRow(save.PostQSO(values, true));
  EXPECT_EQ(At(stored, "Mode").toString(), "SSB");
  EXPECT_EQ(At(stored, "SubMode").toString(), "USB");
}

TEST_F(QSOSaveTest, BandAndFrequencyOfANewQSO)
{
  struct TCase {
    QString Band;
    double Freq;
    double FreqRx;
    QString StoredBand;
    double StoredFreq;
    double StoredBandType;
    QString StoredBandRx;
    bool Warning;
  };
  // A given band wins over the frequency: 7.05 MHz on 20M is stored unchanged, yet BandType stays
  // 14. Without a band, 14.074 MHz gives 20M on both the sending and the receiving side. With
  // neither, nothing is made up and the zeros stay.
  const TCase cases[] = {
      {"20M", 0, 0, "20M", 14, 14, "", false},      // the band gives the frequency
      {"20M", 7.05, 0, "20M", 7.05, 14, "", true},  // saved, with a warning
      {"", 14.074, 14.074, "20M", 14.074, 14, "20M", false},
      {"", 0, 0, "", 0, 0, "", false},
  };
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Band.toStdString() + " " + std::to_string(c.Freq));
    // Without this the warning raised by the second case would still be there for the third and
    // fourth, which expect none.
    TestMessages().Clear();
    TLogRecord values = NewQSO("K1ABC");
    At(values, "BandADIF") = c.Band;
    At(values, "Freq") = c.Freq;
    At(values, "Freq_Rx") = c.FreqRx;
    // NewQSO starts from a receive frequency of its own, so the receive band is emptied to make
    // sure a stored one was derived from Freq_Rx.
    At(values, "BandADIF_Rx") = QString();
    TLogRecord stored = StoredRow(save.PostQSO(values, true));
    EXPECT_EQ(At(stored, "BandADIF").toString(), c.StoredBand);
    EXPECT_DOUBLE_EQ(At(stored, "Freq").toDouble(), c.StoredFreq);
    EXPECT_DOUBLE_EQ(At(stored, "BandType").toDouble(), c.StoredBandType);
    EXPECT_EQ(At(stored, "BandADIF_Rx").toString(), c.StoredBandRx);
    EXPECT_EQ(TestMessages().AllText().contains("Freq not equal BandADIF!"), c.Warning);
  }
}

TEST_F(QSOSaveTest, AfterSaveActionsRunInOrderForNewAndEditedQSO)
{
  FSaveSettings.AutoSendEQSL = true;
  FSaveSettings.AutoSendClublog = true;
  FSaveSettings.AutoSendHRDlog = true;
  FSaveSettings.AutoSendQRZCOM = true;
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord values = NewQSO("K1ABC");
  const qint64 key = save.PostQSO(values, true);
  // Plugin code 5 opens the sequence and code 4 closes it. Both statistics are counted before the
  // spots are recoloured, and the network message goes out before the four uploads.
  EXPECT_THAT(FCalls, ElementsAre("plugin 5", "country K 20M CW 0", "dupe K1ABC 20M CW", "spots K", "net 3 adif",
                                  "upload 8", "upload 64", "upload 16", "upload 128", "total", "plugin 4"));
  EXPECT_EQ(save.DataSetState, dssBrowse);
  // The save is the log's last activity.
  EXPECT_TRUE(FModule->LogBase.ActivityTimerActive());

  // An edit sends no uploads, only the log network's refresh request.
  FCalls.clear();
  // The edit starts from the stored row, so it carries the key and the values the first save
  // normalised.
  TLogRecord edited = StoredRow(key);
  At(edited, "Name") = "Bob";
  At(edited, "QSLR") = true;
  save.PostQSO(edited, false);
  // The last figure of the country entry is now 1, because the QSLR flag set above confirms the
  // QSO.
  EXPECT_THAT(FCalls, ElementsAre("plugin 5", "country K 20M CW 1", "dupe K1ABC 20M CW", "spots K", "net 2 empty",
                                  "total", "plugin 4"));
  TLogRecord stored = StoredRow(key);
  EXPECT_EQ(At(stored, "Name").toString(), "Bob");
  // One row proves that the edit updated the record and didn't insert a second one.
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toInt(), 1);
}

// An edited text longer than its field is cut as an inserted one is: a
// character of two UTF-16 units at the edge goes whole, never half.
TEST_F(QSOSaveTest, EditedTextIsCutWithoutSplittingACharacter)
{
  // Four bytes in UTF-8, but a pair of two units in a QString, which is how the field length is
  // counted here.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord values = NewQSO("K1ABC");
  const qint64 key = save.PostQSO(values, true);
  TLogRecord edited = StoredRow(key);
  At(edited, "Name") = QString(254, 'Q') + emoji;  // 256 units for a field of 255
  At(edited, "QTH") = QString(253, 'Q') + emoji;   // 255 units: fits
  save.PostQSO(edited, false);
  TLogRecord stored = StoredRow(key);
  // A plain cut at 255 units would leave 254 letters and the first half of the pair. The whole
  // pair is dropped instead, so the text ends up one unit shorter than the field allows.
  EXPECT_EQ(At(stored, "Name").toString(), QString(254, 'Q'));
  EXPECT_EQ(At(stored, "QTH").toString(), QString(253, 'Q') + emoji);
}

TEST_F(QSOSaveTest, CountryDataOfTheCallAndAllSpotsWhileTheContestWindowIsOpen)
{
  FAnswers.ContestOpen = true;
  // The distance is computed from the station's own position (Paris).
  MyData.HomeCoordinate = {48.9, 2.3};
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord values = NewQSO("DL1ABC");
  TLogRecord stored = StoredRow(save.PostQSO(values, true));
  MyData.HomeCoordinate = {};
  EXPECT_EQ(At(stored, "Country").toString(), "DL");
  EXPECT_EQ(At(stored, "Continent").toString(), "EU");
  EXPECT_EQ(At(stored, "WAZ").toInt(), 14);
  EXPECT_EQ(At(stored, "FlagNumer").toInt(), 230);
  // A new record starts with a distance of -1, so a positive value shows that it was computed
  // during the save.
  EXPECT_GT(At(stored, "Distance").toDouble(), 0);
  // With the contest window open the signal carries an empty country, which stands for all spots;
  // otherwise it names the one country, as in "spots K".
  EXPECT_TRUE(FCalls.contains("spots "));
}

TEST_F(QSOSaveTest, ContactDatagramsArriveEscapedAndInUtf8)
{
  // The receivers are created before the settings are filled in, because their port numbers go
  // into them.
  TUdpReceiver n1mm;
  TUdpReceiver adif;
  FSaveSettings.ContactSendN1MM = true;
  FSaveSettings.ContactPortN1MM = n1mm.Port();
  FSaveSettings.ContactSendADIF = true;
  FSaveSettings.ContactPortADIF = adif.Port();
  MyData.FCallsign = "DL1ABC";
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord values = NewQSO("K1ABC");
  // One name checks two things: the umlaut has to arrive as the UTF-8 bytes C3 BC, and the
  // ampersand and angle brackets as XML entities.
  At(values, "Name") = QString::fromUtf8("Jürgen & <Sons>");
  At(values, "ContestName") = "CQ-WW<1>";
  save.PostQSO(values, true);

  const QByteArray xml = n1mm.Receive();
  const QString text = QString::fromUtf8(xml);
  EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<contactinfo>\r\n"));
  EXPECT_THAT(xml.toStdString(), HasSubstr("<contestname>CQ-WW&lt;1&gt;</contestname>\r\n"));
  EXPECT_THAT(xml.toStdString(), HasSubstr("     <name>J\xC3\xBCrgen &amp; &lt;Sons&gt;</name>\r\n"));
  // Frequencies are sent in units of 10 Hz: 14.025 MHz is 1402500.
  EXPECT_THAT(xml.toStdString(), HasSubstr("     <txfreq>1402500</txfreq>\r\n"));
  EXPECT_THAT(xml.toStdString(), HasSubstr("     <mycall>DL1ABC</mycall>\r\n"));
  EXPECT_THAT(xml.toStdString(), HasSubstr("     <band>14</band>\r\n"));
  // No line break stands between these two elements; the test pins the text exactly as it is sent.
  EXPECT_THAT(xml.toStdString(), HasSubstr("     <IsRunQSO>0</IsRunQSO>     <StationName>"));
  EXPECT_TRUE(xml.endsWith("     <IsClaimedQso>0</IsClaimedQso>\r\n</contactinfo>"));
  // The ID is 32 upper-case hex digits without dashes or braces.
  EXPECT_TRUE(QRegularExpression("<ID>[0-9A-F]{32}</ID>").match(text).hasMatch());

  const QByteArray record = adif.Receive();
  EXPECT_THAT(record.toStdString(), HasSubstr("<CALL:5>K1ABC"));
  EXPECT_THAT(record.toStdString(), HasSubstr("<EOR>"));
  MyData.FCallsign.clear();
}

TEST_F(QSOSaveTest, EditSendsNoContactDatagram)
{
  TUdpReceiver n1mm;
  FSaveSettings.ContactSendN1MM = true;
  FSaveSettings.ContactPortN1MM = n1mm.Port();
  FSaveSettings.ContactSendADIF = false;
  TQSOSave save(*FModule, FSaveSettings);
  Record(save);
  TLogRecord values = NewQSO("K1ABC");
  const qint64 key = save.PostQSO(values, true);
  // Takes the insert's datagram off the socket, so the later check sees only what the edit sends.
  // It also proves that the receiver works; otherwise its silence after the edit would mean
  // nothing.
  ASSERT_FALSE(n1mm.Receive().isEmpty());
  TLogRecord edited = StoredRow(key);
  save.PostQSO(edited, false);
  EXPECT_TRUE(n1mm.Receive(300).isEmpty());
}

TEST_F(QSOSaveTest, SettingsDefaultToLocalHostAndNeverAnEmptyAddress)
{
  // Read before anything is written, so these are the built-in defaults. The same settings object
  // serves for both arguments.
  TQSOSaveSettings defaults = ReadQSOSaveSettings(*FSettings, *FSettings);
  EXPECT_EQ(defaults.ContactAddressN1MM, "127.0.0.1");
  EXPECT_EQ(defaults.ContactPortN1MM, 12060);
  EXPECT_EQ(defaults.ContactPortADIF, 2237);
  EXPECT_FALSE(defaults.ContactSendN1MM);

  // An address stored as empty has to read as the local host, just like a missing one, while a
  // real address is passed through unchanged.
  FSettings->WriteString("BroadcastData", "ContactAddress_Send_ADIF", "");
  FSettings->WriteString("BroadcastData", "ContactAddress_Send_N1MM", "192.168.1.5");
  FSettings->WriteBool("BroadcastData", "Contact_Send_ADIF", true);
  FSettings->WriteBool("QRZCOM", "AutoSend", true);
  TQSOSaveSettings read = ReadQSOSaveSettings(*FSettings, *FSettings);
  EXPECT_EQ(read.ContactAddressADIF, "127.0.0.1");
  EXPECT_EQ(read.ContactAddressN1MM, "192.168.1.5");
  EXPECT_TRUE(read.ContactSendADIF);
  EXPECT_TRUE(read.AutoSendQRZCOM);
  // Only the QRZCOM switch was written; eQSL staying off shows that the two are read from separate
  // entries.
  EXPECT_FALSE(read.AutoSendEQSL);
}

// The log dataset with the save's handlers attached, over a stored QSO.
class QSOSaveDataSetTest : public QSOSaveTest {
protected:
  void SetUp() override
  {
    QSOSaveTest::SetUp();
    FSave = std::make_unique<TQSOSave>(*FModule, FSaveSettings);
    // The QSO is posted before the dataset is opened, so that the dataset contains it. Locate then
    // makes it the current record, which is the one Field reads and changes.
    FSave->AttachDataSetHandlers();
    TLogRecord values = NewQSO("K1ABC");
    FKey = FSave->PostQSO(values, true);
    FModule->LogDataSetOpenAndSort(false);
    ASSERT_TRUE(FModule->Locate(FKey));
  }
  void TearDown() override
  {
    // The save goes while the module still exists, since its handlers are attached to the module's
    // dataset. AppState is global and one test sets it to running.
    FSave.reset();
    AppState = asCreated;
    QSOSaveTest::TearDown();
  }
  // The result of FindField is dereferenced directly, so Name has to be a column of the dataset;
  // calculated ones such as QSL_R count too.
  TLogField& Field(const char* Name) { return *FModule->LogDataSet.FindField(QLatin1String(Name)); }

  std::unique_ptr<TQSOSave> FSave;
  qint64 FKey = 0;
};

TEST_F(QSOSaveDataSetTest, ACallChangeSetsCountryDataAndTheHandSetCountryOnlyTheFlag)
{
  Field("State").SetValue(QString());
  // Setting the field is enough to run the handler; nothing has to be posted for the country
  // fields to change.
  Field("Call").SetValue("DL1ABC");
  EXPECT_EQ(Field("Country").Value().toString(), "DL");
  EXPECT_EQ(Field("Continent").Value().toString(), "EU");
  EXPECT_EQ(Field("WAZ").Value().toInt(), 14);
  EXPECT_EQ(Field("FlagNumer").Value().toInt(), 230);

  // A country set by hand stays; the flag follows the country's prefix.
  Field(CountryByHandField).SetValue(true);
  Field("Country").SetValue("K");
  Field("Call").SetValue("F5XYZ");
  EXPECT_EQ(Field("Country").Value().toString(), "K");
  // EU fits both DL and F5XYZ but not K, so the continent is not taken from the country set by
  // hand.
  EXPECT_EQ(Field("Continent").Value().toString(), "EU");
  EXPECT_NE(Field("FlagNumer").Value().toInt(), 230);

  // During a bulk change the handler is off.
  Field(CountryByHandField).SetValue(false);
  FModule->DisableLogFunction(false);
  Field("Call").SetValue("DL1ABC");
  FModule->EnableLogFunction();
  // The by-hand mark is off again, so only the disabled handler can have kept K here; otherwise
  // the call would have set DL.
  EXPECT_EQ(Field("Country").Value().toString(), "K");
}

TEST_F(QSOSaveDataSetTest, QSLFlagsSetTodayOrClearDateAndLegend)
{
  Field("QSLR").SetValue(true);
  // Today means the UTC date, stored as a date serial without a time.
  EXPECT_EQ(Field("QSLR_Date").Value().toDouble(), DateToSerial(NowUTC().date()));
  Field("QSLR_Legend").SetValue("BURO");
  Field("QSLR").SetValue(false);
  // The date is cleared to null, not to zero, and the legend to an empty text, so nothing of a
  // withdrawn QSL stays behind.
  EXPECT_TRUE(Field("QSLR_Date").IsNull());
  EXPECT_EQ(Field("QSLR_Legend").Value().toString(), "");
  // Sent works the same; a date change touches nothing else.
  Field("QSLS_Legend").SetValue("D");
  Field("QSLS_Date").SetValue(45000.0);
  EXPECT_EQ(Field("QSLS_Legend").Value().toString(), "D");
  Field("QSLS").SetValue(false);
  EXPECT_TRUE(Field("QSLS_Date").IsNull());
  EXPECT_EQ(Field("QSLS_Legend").Value().toString(), "");
}

TEST_F(QSOSaveDataSetTest, CalculatedQSLColumnsAndMembership)
{
  Field("QSLR").SetValue(true);
  Field("QSLR_Legend").SetValue("buro");
  Field("LoTWR").SetValue(true);
  Field("HamlogR").SetValue(true);
  EXPECT_EQ(Field("QSL_R").Value().toString(), "BLH");
  Field("QSLR_Legend").SetValue("via manager");
  // A legend that is neither empty nor a known route gives no paper letter at all, although the
  // paper flag is still set; an empty one gives "P", as in the first case below.
  EXPECT_EQ(Field("QSL_R").Value().toString(), "LH");
  Field("eQSLS").SetValue(true);
  EXPECT_EQ(Field("QSL_S").Value().toString(), "E");
  // Membership only where a grid shows the column.
  EXPECT_EQ(Field("MemberOf").Value().toString(), "");

  struct TCase {
    bool Paper;
    const char* Legend;
    const char* Letters;
  } cases[] = {{true, "", "P"},  {true, "B", "B"},      {true, "Direct", "D"},
               {true, "g", "G"}, {true, "GLOBAL", "G"}, {false, "BURO", ""}};
  // The four electronic flags are off, so the letter comes from the legend alone. Case doesn't
  // matter, and a full word counts like its first letter; without the paper flag even "BURO" gives
  // nothing.
  for (const TCase& c : cases) {
    EXPECT_EQ(QSLLetters(c.Paper, c.Legend, false, false, false, false), c.Letters) << c.Legend;
  }
  // With every electronic flag set the letters have a fixed order, L, E, C, H; the paper letter,
  // when there is one, stands before them.
  EXPECT_EQ(QSLLetters(false, "", true, true, true, true), "LECH");
}

TEST_F(QSOSaveDataSetTest, DisplayTextsOfDatesDistancesAndCountries)
{
  Field("DateQSO").SetValue(DateToSerial(QDate(2024, 3, 5)));
  EXPECT_EQ(Field("DateQSO").DisplayText(), "05.03.2024");
  // Serial 1 is 31 December 1899, which counts as no date and is shown as blank.
  Field("DateQSO").SetValue(1.0);
  EXPECT_EQ(Field("DateQSO").DisplayText(), "");
  Field("TimeQSO").SetValue((12 * 60 + 34) / 1440.0);
  EXPECT_EQ(Field("TimeQSO").DisplayText(), "12:34");
  Field("Distance").SetValue(-1.0);
  EXPECT_EQ(Field("Distance").DisplayText(), "");
  Field("Distance").SetValue(1234.56);
  // 1234.56 is rounded to one decimal. The expected text is built with QLocale because the
  // separators depend on the machine's locale.
  EXPECT_EQ(Field("Distance").DisplayText(), QLocale().toString(1234.6, 'f', 1) + " km.");

  Field("Country").SetValue("DL");
  EXPECT_EQ(Field("Country").DisplayText(), "DL");
  FSave.reset();  // the handlers go with the save
  // The answers are switched while no save is attached, so the new one starts out with kHz texts
  // and country names.
  FAnswers.KHzTexts = true;
  FSave = std::make_unique<TQSOSave>(*FModule, FSaveSettings);
  FSave->AttachDataSetHandlers();
  Field("Country").SetValue("DL");
  EXPECT_EQ(Field("Country").DisplayText(), "Fed. Rep. of Germany");
  // SetText takes what a user would type: 7025.5 kHz is stored as 7.0255 MHz and shown in kHz
  // again.
  Field("Freq").SetText("7025.5");
  EXPECT_DOUBLE_EQ(Field("Freq").Value().toDouble(), 7.0255);
  EXPECT_EQ(Field("Freq").DisplayText(), "7025.5");
}

TEST_F(QSOSaveDataSetTest, ScrollAndDeleteRunTheirActionsInOrder)
{
  TLogRecord second = NewQSO("DL1ABC");
  const qint64 secondKey = FSave->PostQSO(second, true);
  // The dataset is opened again so that it holds both rows, K1ABC first and DL1ABC second.
  FModule->LogDataSetOpenAndSort(false);
  AppState = asRunning;
  FAnswers.GridActive = true;
  FAnswers.ContestOpen = true;
  // The assignment builds the new save before it destroys the old one, so the handlers are
  // attached only afterwards, when the old save is gone.
  FSave = std::make_unique<TQSOSave>(*FModule, FSaveSettings);
  RecordCursor(*FSave);
  FSave->AttachDataSetHandlers();

  FCalls.clear();
  ASSERT_TRUE(FSave->ScrollTo(0));
  // Rows are counted from 0 for ScrollTo but from 1 for the scroll bar: row 0 of two is reported
  // as minimum 1, maximum 2, position 1.
  EXPECT_THAT(FCalls, ElementsAre("grid 1", "total", "scroll 1 2 1", "manager K1ABC", "plugin 3"));
  EXPECT_EQ(FSave->CurrentRecCountryData.MainPref, "K");
  EXPECT_EQ(FModule->EndSelRecNo, 0);

  FCalls.clear();
  TestMessages().Clear();
  // The answer has to be queued before the delete, which asks whether to rebuild the statistics;
  // Yes is what leads to "recalculate" in the list below.
  TestMessages().QueueAnswers({idYes});
  ASSERT_TRUE(FSave->DeleteQSO(FKey));
  EXPECT_EQ(TestMessages().Messages().at(0).Caption, "DXCC Statistic");
  // The deletion is passed on as an edit of the record now under the cursor.
  EXPECT_THAT(FCalls, ElementsAre("grid 0", "plugin 3", "recalculate", "selected", "country DL 20M CW 0",
                                  "dupe DL1ABC 20M CW", "spots ", "net 2 empty", "total", "plugin 4", "contest"));
  EXPECT_EQ(FModule->RecordCount(), 1);
  EXPECT_EQ(FModule->LogDataSet.FindField("KeyField")->Value().toLongLong(), secondKey);
  // The row is already gone, so a second delete of the same key reports failure.
  EXPECT_FALSE(FSave->DeleteQSO(FKey));
}

// The country and dupe statistics kept by the save and rebuilt after a delete.
TEST_F(QSOSaveTest, StatisticCountsWorkedAndConfirmedAfterSavesAndDeletes)
{
  // Both statistics are declared before the save, so they outlive the connections that write to
  // them.
  TStatistic country(CountryStatisticID, CountryStatisticName);
  TStatistic dupe(DupeQSOStatisticID, DupeQSOStatisticName);
  TQSOSave save(*FModule, FSaveSettings);
  QObject::connect(&save, &TQSOSave::CountryCounted,
                   [&](const QString& Key, const QString& Band, double Date, bool Cfm, const QString& Mode) {
                     country.Add(Key, Band, Date, Cfm, Mode);
                   });
  QObject::connect(&save, &TQSOSave::DupeCounted,
                   [&](const QString& Key, const QString& Band, double Date, bool Cfm, const QString& Mode) {
                     dupe.Add(Key, Band, Date, Cfm, Mode);
                   });
  // The rebuild keeps a fixed frame: one preparing step, then each statistic in turn, then one
  // closing step.
  QObject::connect(&save, &TQSOSave::StatisticsRecalculationAsked, [&] {
    BeforeRecalculateStatistic(*FModule);
    OnRecalculateStatistic(*FModule, country);
    OnRecalculateStatistic(*FModule, dupe);
    AfterRecalculateStatistic(*FModule);
  });

  TLogRecord cw = NewQSO("DL1ABC");
  const qint64 cwKey = save.PostQSO(cw, true);
  TLogRecord ssb = NewQSO("DL2XYZ");
  At(ssb, "Mode") = "SSB";
  // Band and frequency are changed together; 40M with the default 14.025 MHz would not match and
  // would raise the band warning.
  At(ssb, "BandADIF") = "40M";
  At(ssb, "Freq") = 7.1;
  const qint64 ssbKey = save.PostQSO(ssb, true);
  EXPECT_EQ(country.GetStatus("DL", "20M", "CW"), 0x01F1);  // worked, not confirmed
  EXPECT_EQ(country.GetStatus("DL", "40M", "CW"), 0x03F1);  // band and mode seen, not together
  EXPECT_EQ(dupe.GetStatus("DL1ABC", "20M", "CW") & stNewCountry, 0);
  EXPECT_EQ(dupe.GetStatus("DL1ABC", "40M", "SSB") & stNewCountry, 0);  // call worked
  // DL1ABC was worked on 20M CW only, so the call is no longer new, but 40M SSB is still a new
  // band and mode for it.
  EXPECT_EQ(dupe.GetStatus("DL1ABC", "40M", "SSB") & stNewBandMode, stNewBandMode);

  // The paper QSL confirms the 20M CW entry.
  TLogRecord confirmed = StoredRow(cwKey);
  At(confirmed, "QSLR") = true;
  save.PostQSO(confirmed, false);
  EXPECT_EQ(country.GetStatus("DL", "20M", "CW"), stNotNeed);
  EXPECT_EQ(country.AreaStatistic("DL"), asCfm);

  // Deleting the confirmed QSO and recalculating leaves only the 40M SSB one.
  TestMessages().QueueAnswers({idYes});
  ASSERT_TRUE(save.DeleteQSO(cwKey));
  EXPECT_EQ(country.AreaStatistic("DL"), asWkd);
  // DL is still known from the 40M SSB QSO, so of the full set of bits only stNewCountry is
  // missing.
  EXPECT_EQ(country.GetStatus("DL", "20M", "CW"), 0x3FF1 & ~stNewCountry);
  EXPECT_EQ(country.GetStatus("DL", "40M", "SSB"), 0x01F1);
  EXPECT_EQ(dupe.AreaStatistic("DL1ABC"), asNew);
  // Only DL2XYZ is left: the rebuild dropped the key of the deleted call and didn't just lower a
  // count.
  EXPECT_EQ(dupe.KeyCount(), 1);

  // Answering No keeps the statistics as they were.
  TestMessages().QueueAnswers({idNo});
  ASSERT_TRUE(save.DeleteQSO(ssbKey));
  // The row itself is deleted, but without a rebuild its key stays in the statistic, so the count
  // is still 1.
  EXPECT_EQ(dupe.KeyCount(), 1);
}

TEST(QSOSaveFreq, TenHertzUnitsRoundHalvesToEven)
{
  EXPECT_EQ(FreqTo10Hz(14.025), 1402500);
  EXPECT_EQ(FreqTo10Hz(7.0000005), 700000);  // 700000.05 rounds down
  // One MHz is 100000 units. 0.000005 MHz is 0.5 and goes to 0, while 0.000015 MHz is 1.5 and goes
  // to 2; rounding halves up would give 1 for the first.
  EXPECT_EQ(FreqTo10Hz(0.000005), 0);        // a half rounds to even
  EXPECT_EQ(FreqTo10Hz(0.000015), 2);
}

}  // namespace
