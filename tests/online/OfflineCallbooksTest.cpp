// The CD-ROM callbooks with fake libraries in place of QRZCall.dll and
// raccd32a.dll: loading as the settings say, the QRZ and RAC records, the
// RAC database check, and the failures of this system, where neither
// library exists.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "online/OfflineCallbooks.h"
#include "online/gui/QRZCallbookForm.h"
#include "platform/OfflineCallbookLibrary.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// What the fakes were asked and what they answer.
struct TFakeCallbooks {
  int QRZLoads = 0;
  int RACLoads = 0;
  std::vector<std::u16string> QRZAsked;  // call and folder of each search
  std::vector<std::string> RACAsked;     // call and path of each search
  std::u16string QRZRecord;              // empty: the call is not found
  QByteArray RACRecord;
  quint16 RACError = 0;
  quint16 CheckError1 = 0;
  quint16 CheckError2 = 0;
  std::string CheckedPath;
  std::string QRZFailure;  // not empty: the search throws this
};

class TFakeQRZ : public TQRZCallLibrary {
public:
  explicit TFakeQRZ(TFakeCallbooks& Fake) : F(Fake) {}
  int SearchCall(const char16_t* Call, const char16_t* Folder, const char16_t* IndexFile, char16_t* Record) override
  {
    F.QRZAsked.push_back(std::u16string(Call) + u"|" + Folder + u"|" + IndexFile);
    if (!F.QRZFailure.empty()) {
      throw std::runtime_error(F.QRZFailure);
    }
    if (F.QRZRecord.empty()) {
      return 0;
    }
    std::memcpy(Record, F.QRZRecord.data(), std::min<size_t>(F.QRZRecord.size() * 2, QRZRecordBytes));
    return 1;
  }
  TFakeCallbooks& F;
};

class TFakeRAC : public TRACCallLibrary {
public:
  explicit TFakeRAC(TFakeCallbooks& Fake) : F(Fake) {}
  void GetVersionNr(quint16& Version) override { Version = 312; }
  void CheckDatabaseFormat(quint16& Error1, quint16& Error2, const char* Path) override
  {
    F.CheckedPath = Path;
    Error1 = F.CheckError1;
    Error2 = F.CheckError2;
  }
  void GetCallInfo(quint16& Error, char* Record, const char* Call, const char* Path) override
  {
    F.RACAsked.push_back(std::string(Call) + "|" + Path);
    std::memcpy(Record, F.RACRecord.constData(), size_t(std::min<qsizetype>(F.RACRecord.size(), RACRecordBytes)));
    Error = F.RACError;
  }
  TFakeCallbooks& F;
};

class OfflineCallbooksTest : public testing::Test {
protected:
  void SetUp() override
  {
    FIni = std::make_unique<TQZIniFile>(FDir.filePath("zelqo.ini"));
    SetMainIniFile(FIni.get());
    TestMessages().Clear();
  }
  void TearDown() override
  {
    FreeOfflineCallbooks();
    OfflineCallbookLoaders() = FSystemLoaders;
    SetMainIniFile(nullptr);
  }
  void UseFakes()
  {
    OfflineCallbookLoaders().LoadQRZCall = [this] {
      ++FFake.QRZLoads;
      return std::make_unique<TFakeQRZ>(FFake);
    };
    OfflineCallbookLoaders().LoadRAC = [this] {
      ++FFake.RACLoads;
      return std::make_unique<TFakeRAC>(FFake);
    };
  }
  // Both callbooks on; the QRZ folder holds CALLBKC.IDX when asked to.
  void Enable(bool WithIndex, const QString& RACPath = "E:")
  {
    FIni->WriteBool("CallBook", "InsertDataFromQRZCallbook", true);
    FIni->WriteString("CallBook", "QRZPath", FDir.path());
    FIni->WriteBool("CallBook", "InsertDataFromRACCallbook", true);
    FIni->WriteString("CallBook", "RACPath", RACPath);
    if (WithIndex) {
      QFile index(FDir.filePath("CALLBKC.IDX"));
      ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    }
    InitOfflineCallbooks();
  }
  QStringList MessageTexts() const
  {
    QStringList texts;
    for (const TRecordedMessage& m : TestMessages().Messages()) {
      texts << m.Caption + ": " + m.Text.section("\n", -1).trimmed();
    }
    return texts;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TQZIniFile> FIni;
  const TOfflineCallbookLoaders FSystemLoaders = OfflineCallbookLoaders();
  TFakeCallbooks FFake;
};

TEST(ParseQRZCallbookRecord, TakesFieldsByPositionOrOnlyTheFormerCall)
{
  const TQRZCallbookRecord full =
      ParseQRZCallbookRecord("W1AW,SMITH,x,JOHN,5,6,7,8,225 MAIN ST,NEWINGTON,11,06111,13,WA1XYZ,15");
  EXPECT_EQ((QStringList{full.LastName, full.FirstName, full.Street, full.City, full.Zip, full.FormerCall}),
            (QStringList{"SMITH", "JOHN", "225 MAIN ST", "NEWINGTON", "06111", "WA1XYZ"}));
  // A second field with a digit points to a newer call.
  const TQRZCallbookRecord pointer = ParseQRZCallbookRecord("KA1ABC,W1AW,SMITH,JOHN,,,,,STREET,CITY");
  EXPECT_EQ((QStringList{pointer.LastName, pointer.FirstName, pointer.City, pointer.FormerCall}),
            (QStringList{"", "", "", "W1AW"}));
  const TQRZCallbookRecord shortRecord = ParseQRZCallbookRecord("W1AW,SMITH");
  EXPECT_EQ(shortRecord.LastName, "SMITH");
  EXPECT_EQ(shortRecord.City, "");
}

TEST_F(OfflineCallbooksTest, AMissingIndexLoadsNeitherLibrary)
{
  UseFakes();
  Enable(false);
  EXPECT_EQ(FFake.QRZLoads + FFake.RACLoads, 0);
  EXPECT_EQ(MessageTexts(), QStringList{"Error: CALLBKC.IDX not found!"});
}

TEST_F(OfflineCallbooksTest, OnThisSystemTheLibrariesAreMissing)
{
  Enable(true);
  EXPECT_EQ(MessageTexts(), (QStringList{"Error: DLL QRZCall.dll not found!", "Error: DLL raccd32a.dll not found!"}));
  TestMessages().Clear();
  FIni->WriteString("CallBook", "RACPath", "");
  FIni->WriteBool("CallBook", "InsertDataFromQRZCallbook", false);
  InitOfflineCallbooks();
  EXPECT_EQ(MessageTexts(), QStringList{"Error: Path to RAC CallBook  not found!"});
  TestMessages().Clear();
  EXPECT_FALSE(CheckRACCallbookDatabase("E:"));
  EXPECT_EQ(MessageTexts(), QStringList{"Error: DLL raccd32a.dll not found!"});
  // Nothing is loaded, so a look-up asks nothing and changes nothing.
  QString name;
  QString qth;
  FindInOfflineCallbooks("W1AW", name, qth);
  EXPECT_EQ(name + qth, "");
}

TEST_F(OfflineCallbooksTest, TheQRZRecordFillsWhatIsEmptyAndTheWindowShowsIt)
{
  UseFakes();
  Enable(true);
  auto* form = new TQRZCallbookForm(nullptr);
  FFake.QRZRecord = u"W1AW,SMITH,x,JOHN,5,6,7,8,225 MAIN ST,NEWINGTON,11,06111,13,WA1XYZ";
  QString name;
  QString qth = "Hartford";
  FindInQRZCallbook("W1AW", name, qth);
  EXPECT_EQ(name, "JOHN");
  EXPECT_EQ(qth, "Hartford");
  ASSERT_EQ(FFake.QRZAsked.size(), 1u);
  EXPECT_EQ(QString::fromStdU16String(FFake.QRZAsked[0]), "W1AW|" + FDir.path() + "\\|CALLBKC.IDX");
  EXPECT_EQ(
      (QStringList{form->CallLabel->text(), form->LNLabel->text(), form->CityLabel->text(), form->ExLabel->text()}),
      (QStringList{"W1AW", "SMITH", "NEWINGTON", "WA1XYZ"}));

  // A pointer to a newer call fills only the former call.
  FFake.QRZRecord = u"KA1ABC,W1AW";
  name.clear();
  qth.clear();
  FindInQRZCallbook("KA1ABC", name, qth);
  EXPECT_EQ(name + qth, "");
  EXPECT_EQ(form->ExLabel->text(), "W1AW");
  EXPECT_EQ(form->LNLabel->text(), "");

  FFake.QRZRecord.clear();
  FindInQRZCallbook("N0CALL", name, qth);
  EXPECT_EQ(form->CallLabel->text(), "Not in base!");
  delete form;
  EXPECT_FALSE(QRZCallbookView().ShowCall);
}

TEST_F(OfflineCallbooksTest, AFailingLibraryIsReportedWithItsCause)
{
  UseFakes();
  OfflineCallbookLoaders().LoadRAC = []() -> std::unique_ptr<TRACCallLibrary> {
    throw std::runtime_error("raccd32a.dll is damaged");
  };
  Enable(true);
  EXPECT_EQ(MessageTexts(), QStringList{"Error: raccd32a.dll is damaged"});
  EXPECT_TRUE(TestMessages().AllText().contains("Error open QRZCallbook!\r\nraccd32a.dll is damaged"));

  TestMessages().Clear();
  FFake.QRZFailure = "CALLBKC.IDX is cut off";
  QString name;
  QString qth;
  FindInQRZCallbook("W1AW", name, qth);
  EXPECT_EQ(MessageTexts(), QStringList{"Error!: CALLBKC.IDX is cut off"});
  EXPECT_TRUE(TestMessages().AllText().contains("Error with callbook!\r\nCALLBKC.IDX is cut off"));
  EXPECT_EQ(name + qth, "");
}

TEST_F(OfflineCallbooksTest, TheRACRecordGivesNameAndQTH)
{
  UseFakes();
  Enable(true, "/media/rac");
  FFake.QRZRecord.clear();  // not in the QRZ CD-ROM
  const struct {
    QByteArray Record;
    const char* Name;
    const char* QTH;
  } cases[] = {
      {QByteArray("\x01junk\x02JOHN SMITH, 12 MAIN ST, OTTAWA ON\x03more"), "JOHN", "OTTAWA ON"},
      {QByteArray("\x02JOHN,OTTAWA"), "JOHN", "OTTAWA"},  // no blank: the whole name part
      {QByteArray("no start byte"), "", ""},
  };
  for (const auto& c : cases) {
    FFake.RACRecord = c.Record;
    QString name;
    QString qth;
    FindInOfflineCallbooks("VE3ABC", name, qth);
    EXPECT_EQ(name, c.Name) << c.Record.constData();
    EXPECT_EQ(qth, c.QTH) << c.Record.constData();
  }
  EXPECT_EQ(FFake.RACAsked.back(), "VE3ABC|/media/rac\\");
  // An error code leaves both as they were.
  FFake.RACRecord = "\x02JOHN,OTTAWA";
  FFake.RACError = 3;
  QString name;
  QString qth;
  FindInRACCallbook("VE3ABC", name, qth);
  EXPECT_EQ(name + qth, "");
}

TEST_F(OfflineCallbooksTest, KnownDataOrOversizedCallsAndPathsAskNoLibrary)
{
  UseFakes();
  Enable(true);
  QString name = "John";
  QString qth = "Ottawa";
  FindInOfflineCallbooks("VE3ABC", name, qth);
  EXPECT_TRUE(FFake.QRZAsked.empty());
  EXPECT_TRUE(FFake.RACAsked.empty());
  // The RAC buffers hold 6 call and 80 path characters.
  name.clear();
  FindInRACCallbook("VE3ABCD", name, qth);
  FIni->WriteString("CallBook", "RACPath", QString(80, 'x'));
  FindInRACCallbook("VE3ABC", name, qth);
  EXPECT_TRUE(FFake.RACAsked.empty());
  FIni->WriteString("CallBook", "RACPath", QString(79, 'x'));
  FindInRACCallbook("VE3ABC", name, qth);
  EXPECT_EQ(FFake.RACAsked.size(), 1u);
}

TEST_F(OfflineCallbooksTest, CheckRACCallbookDatabaseTellsTheResult)
{
  UseFakes();
  const struct {
    quint16 Error1;
    quint16 Error2;
    bool Ok;
    const char* Caption;
    const char* LastLine;
  } cases[] = {
      {7, 0, false, "RAC DataBase wrong!", "DLL Error Code: 7"},
      {0, 2, false, "RAC DataBase wrong!", "CheckDatabaseFormat: DLL does not match with CD"},
      {0, 0, true, "RAC DataBase Checked!", "DataBase format: OK!"},
  };
  for (const auto& c : cases) {
    TestMessages().Clear();
    FFake.CheckError1 = c.Error1;
    FFake.CheckError2 = c.Error2;
    EXPECT_EQ(CheckRACCallbookDatabase("E:"), c.Ok);
    ASSERT_EQ(TestMessages().Count(), 1u);
    const TRecordedMessage message = TestMessages().Messages().front();
    EXPECT_EQ(message.Caption, c.Caption);
    EXPECT_TRUE(message.Text.endsWith(QStringLiteral("RAC DLL version: 312\r\n") + c.LastLine))
        << message.Text.toStdString();
  }
  EXPECT_EQ(FFake.CheckedPath, "E:\\");
}

}  // namespace
