// The upload window on a fixture log against the loopback fake of the
// services (tests/online/qsl_peer.py): which QSOs are chosen, which are
// marked sent, and the dated files of the upload history.

#include "online/gui/UploadToServiceForm.h"

#include "Utils/ProgramSettings.h"
#include "Utils/ProgramVersion.h"
#include "Utils/ProtectedData.h"
#include "logstore/QSOSave.h"
#include "logstore/gui/ImportForm.h"
#include "online/QSLServiceBackEnds.h"
#include "online/QSLServices.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/SendToThread.h"
#include "platform/DateTime.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/online/QSLPeer.h"
#include "tests/support/RecordingMessageSink.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QJsonObject>
#include <QRadioButton>

#include <gmock/gmock.h>

class UploadToServiceForm : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(Peer.Listening);
    ReadProgramVersion();
    SetDataFolder(FDir.path() + u'/');
    SetMainIniFile(FSettings.get());
    FSettings->WriteString(QStringLiteral("eQSL"), QStringLiteral("ServiceAddress"), Peer.Base());
    FSettings->WriteString(QStringLiteral("eQSL"), QStringLiteral("Login"), QStringLiteral("K9EQ"));
    WriteProtectedString(*FSettings, QStringLiteral("eQSL"), QStringLiteral("Password"), QStringLiteral("secret"));
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable(QStringLiteral("Log1"));
    ASSERT_TRUE(FModule->SetLogName(QStringLiteral("Log1")));
    for (const char* call : {"K1AA", "K1BB", "K1CC"}) {
      AddQSO(*FModule, {QLatin1String(call), 45000, 0.5, QStringLiteral("CW"), QString(), QString()});
    }
  }
  void TearDown() override
  {
    SetQSLDownloadLog(nullptr);
    SetSendToThreadLog(nullptr);
    QSLServiceFactory() = CreateQSLService;
    SetMainIniFile(nullptr);
    TLogStoreTest::TearDown();
  }

  TServiceUploadResult Upload(bool Manual = false, bool All = false)
  {
    TUploadToServiceForm form(*FModule, false, qslEQSL);
    form.ManuallyUploadCheckBox->setChecked(Manual);
    form.AllQSORadioButton->setChecked(All);
    form.UploadButtonClick();
    return form.Results.value(0);
  }
  int SentCount()
  {
    return int(
        FModule->LogConnection.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Log1 WHERE eQSLS <> 0")).toLongLong());
  }

  TQSLPeer Peer;
};

TEST_F(UploadToServiceForm, OnlyAnAcknowledgedUploadMarksTheUnsentQSOs)
{
  const QString upload = QStringLiteral("/qslcard/ImportADIF.cfm");
  Peer.SetAnswer(upload, 200, "<BODY>Error: No match on eQSL_User/eQSL_Pswd</BODY>");
  TServiceUploadResult result = Upload();
  EXPECT_TRUE(QFileInfo::exists(result.FileName));
  EXPECT_FALSE(result.Sent);
  EXPECT_EQ(SentCount(), 0);

  Peer.SetAnswer(upload, 200, "<BODY>Result: 3 out of 3 records added</BODY>");
  result = Upload();
  EXPECT_TRUE(result.Sent);
  EXPECT_EQ(result.Marked, 3);
  EXPECT_EQ(SentCount(), 3);
  EXPECT_TRUE(result.FileName.startsWith(FDir.path() + QStringLiteral("/eQSLUploads/")));

  // Nothing unsent is left: no file, no request.
  const qsizetype requests = Peer.Requests().size();
  result = Upload();
  EXPECT_TRUE(result.FileName.isEmpty());
  EXPECT_EQ(Peer.Requests().size(), requests);
}

TEST_F(UploadToServiceForm, AManualUploadOnlyMakesTheFileAndFilesOfOneSecondStayApart)
{
  const TServiceUploadResult first = Upload(true, true);
  const TServiceUploadResult second = Upload(true, true);
  EXPECT_EQ(Peer.Requests().size(), 0);
  EXPECT_EQ(SentCount(), 0);
  ASSERT_TRUE(QFileInfo::exists(first.FileName));
  ASSERT_TRUE(QFileInfo::exists(second.FileName));
  EXPECT_NE(first.FileName, second.FileName);
  const QString stem = first.FileName.chopped(4);
  if (second.FileName.startsWith(stem)) {
    EXPECT_EQ(second.FileName, stem + QStringLiteral("_1.adi"));
  }
}

TEST_F(UploadToServiceForm, AnUnreachableServiceLeavesEveryQSOUnsent)
{
  FSettings->WriteString(QStringLiteral("eQSL"), QStringLiteral("ServiceAddress"),
                         QStringLiteral("http://127.0.0.1:%1").arg(FreeTcpPort()));
  const TServiceUploadResult result = Upload();
  EXPECT_FALSE(result.Sent);
  EXPECT_EQ(SentCount(), 0);
}

TEST_F(UploadToServiceForm, ALoTWDownloadMergesTheConfirmationsAndALoginPageDoesNot)
{
  FSettings->WriteString(QStringLiteral("LoTW"), QStringLiteral("ServiceAddress"), Peer.Base());
  FSettings->WriteString(QStringLiteral("LoTW"), QStringLiteral("Call"), QStringLiteral("K9LW"));
  WriteProtectedString(*FSettings, QStringLiteral("LoTW"), QStringLiteral("Password"), QStringLiteral("pw"));
  ResetInsertParameters();
  SetValue(*FModule, "Call", QStringLiteral("N5ILQ"));
  SetValue(*FModule, "DateQSO", DateToSerial(QDate(2022, 6, 2)));
  SetValue(*FModule, "TimeQSO", (18 * 60 + 20) / 1440.0);
  SetValue(*FModule, "Mode", QStringLiteral("CW"));
  SetValue(*FModule, "Freq", 14.061);
  SetValue(*FModule, "BandADIF", QStringLiteral("20M"));
  const qint64 key = FModule->ExecuteInsertLogCommand();
  // The log the confirmations go into: the test's own module.
  struct TModuleLog final : TQSLDownloadLog {
    explicit TModuleLog(TLogDataModule& Module) : FModule(Module) {}
    void Synchronize(const QString& File, quint64, bool) override
    {
      ImportFileWithImportType(FModule, File, synchLoTW, false);
    }
    void RecalculateStatistics() override {}
    TLogDataModule& FModule;
  } log(*FModule);
  SetQSLDownloadLog(&log);
  const auto confirmed = [this, key] {
    return FModule->LogConnection.QueryValue(QStringLiteral("SELECT LoTWR FROM Log1 WHERE KeyField = %1").arg(key))
        .toLongLong();
  };
  const QString target = FDir.path() + QStringLiteral("/LoTWdl.adi");
  const double since = LastDownloadFrom(qslLoTW);

  Peer.SetAnswer(QStringLiteral("/lotwuser/lotwreport.adi"), 200, "<html>Username/password incorrect</html>");
  EXPECT_FALSE(DownloadFromService(qslLoTW, target, since, true, false).Saved);
  EXPECT_EQ(confirmed(), 0);
  EXPECT_EQ(LastDownloadFrom(qslLoTW), since);

  QFile report(QStringLiteral(ZELQO_SOURCE_DIR "/tests/data/adif/farmergreg_lotwreport.adi"));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  Peer.SetAnswer(QStringLiteral("/lotwuser/lotwreport.adi"), 200, report.readAll());
  EXPECT_TRUE(DownloadFromService(qslLoTW, target, since, true, false).Synchronized);
  EXPECT_NE(confirmed(), 0);
  EXPECT_GT(LastDownloadFrom(qslLoTW), since);
  SetQSLDownloadLog(nullptr);
}

TEST_F(UploadToServiceForm, QSOsSavedInQuickSuccessionAllReachEQSLInOrder)
{
  FSettings->WriteBool(QStringLiteral("eQSL"), QStringLiteral("AutoSend"), true);
  Peer.SetAnswer(QStringLiteral("/qslcard/ImportADIF.cfm"), 200, "<BODY>Result: 1 out of 1 records added</BODY>", 0.3);
  // The senders read and mark the test's own module.
  struct TModuleLog final : TSendToThreadLog {
    explicit TModuleLog(TLogDataModule& Module) : FModule(Module) {}
    QByteArray GetQSOAsADIF(qint64 KeyField, quint64 Service) override
    {
      return GetQSOAsADIFByKeyField(FModule, KeyField, Service);
    }
    void MarkSent(qint64 KeyField, const QString& Field) override
    {
      FModule.LogConnection.Execute(
          QStringLiteral("UPDATE Log1 SET %1 = -1 WHERE KeyField = %2").arg(Field).arg(KeyField));
    }
    void AddMessage(const QString&) override {}
    TLogDataModule& FModule;
  } senders(*FModule);
  SetSendToThreadLog(&senders);
  TQSOSave save(*FModule, ReadQSOSaveSettings(*FSettings, *FSettings));
  QObject::connect(&save, &TQSOSave::UploadRequested, StartSendToThread);
  FModule->LogConnection.Execute(QStringLiteral("DELETE FROM Log1"));
  for (const char* call : {"DL1AAA", "DL2BBB"}) {
    TLogRecord values;
    TNewQSOSource source;
    source.TxFreqHz = source.RxFreqHz = 14025000;
    source.Mode = QStringLiteral("CW");
    TQSOSave::LogDataSetNewRecord(values, source);
    values[size_t(GetFieldTagIndex(QStringLiteral("Call")))] = QLatin1String(call);
    save.PostQSO(values, true);
  }
  WaitForSendToThreads();
  SetSendToThreadLog(nullptr);
  const QJsonArray requests = Peer.Requests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_THAT(requests[0].toObject()[QStringLiteral("body")].toString().toStdString(), testing::HasSubstr("DL1AAA"));
  EXPECT_THAT(requests[1].toObject()[QStringLiteral("body")].toString().toStdString(), testing::HasSubstr("DL2BBB"));
  EXPECT_EQ(SentCount(), 2);
}

// A service of the test's own, under eQSL's id and sent field: it notes the
// calls of every file it is given and answers as Upload says.
class TFakeService : public TQSLServiceBackEnd {
public:
  explicit TFakeService(std::function<bool(const QByteArray& File)> Upload)
      : TQSLServiceBackEnd(qslEQSL, {"Fake", "Fake", "Fake", "Fake", "eQSLS"}, {.UploadFile = true, .SendFile = true}),
        FUpload(std::move(Upload))
  {
  }
  bool UploadFile(const QString& FileName, QString& Answer, bool) const override
  {
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) && FUpload(file.readAll());
  }

private:
  std::function<bool(const QByteArray& File)> FUpload;
};

TEST_F(UploadToServiceForm, AnyServiceGetsTheFileThroughItsInterfaceAndAThrownFailureKeepsItsCause)
{
  QList<QByteArray> files;
  bool fails = false;
  QSLServiceFactory() = [&](quint64 Id) -> std::unique_ptr<TQSLServiceBackEnd> {
    if (Id != qslEQSL) {
      return CreateQSLService(Id);
    }
    return std::make_unique<TFakeService>([&](const QByteArray& File) {
      files << File;
      if (fails) {
        throw std::runtime_error("disk full");
      }
      return true;
    });
  };
  TServiceUploadResult result = Upload();
  ASSERT_EQ(files.size(), 1);
  for (const char* call : {"K1AA", "K1BB", "K1CC"}) {
    EXPECT_TRUE(files[0].contains(call)) << call;
  }
  EXPECT_TRUE(result.FileName.startsWith(FDir.path() + QStringLiteral("/FakeUploads/")));
  EXPECT_EQ(result.Marked, 3);
  EXPECT_EQ(SentCount(), 3);
  EXPECT_EQ(Peer.Requests().size(), 0);

  fails = true;
  AddQSO(*FModule, {QStringLiteral("K1DD"), 45001, 0.5, QStringLiteral("CW"), QString(), QString()});
  result = Upload();
  EXPECT_FALSE(result.Sent);
  EXPECT_EQ(SentCount(), 3);
  ASSERT_EQ(files.size(), 2);
  EXPECT_TRUE(files[1].contains("K1DD"));
  EXPECT_FALSE(files[1].contains("K1AA"));  // only the unsent QSO
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Error upload to Fake!\r\ndisk full"));
}
