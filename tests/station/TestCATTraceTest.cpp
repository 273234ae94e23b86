// The CAT test window with the serial CAT engine on a socat pty pair and the
// rig fake (tests/peers) speaking the shipped FT-991 file: the engine's
// traffic and readings reach the trace, and closing offers it under the
// rig description's name and copies it where the save dialog says.

#include "station/Rig.h"
#include "station/TestCAT.h"
#include "station/gui/TestCATForm.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 10000;

QByteArray Trace()
{
  QFile file(TestCATFileName());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TestCATTraceTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    TRig::SetRigsFolder(TestProgramFolder() + QStringLiteral("/Rigs"));
    ASSERT_TRUE(Pair.Ready());
    Fake = std::make_unique<TPeerProcess>(QStringLiteral(ZELQO_RIG_FAKE),
                                          QStringList{Pair.EndB(), TRig::RigsFolder() + QStringLiteral("/FT-991.ini")});
    ASSERT_FALSE(Fake->WaitForLine("READY", WaitMs).isNull());
    auto settings = BackEndFile(QStringLiteral("Rig"));
    settings->WriteString("RIGSetup", "Radio", "FT-991");
    settings->WriteString("RIGSetup", "COMPort", Pair.EndA());
    settings->WriteInteger("RIGSetup", "BaudRate", br19200);
    settings->WriteInteger("RIGSetup", "StatusCommandPollInterval", 10);
    settings->SaveAnyWay();
    View->WriteInteger("CATSetup", "CATType", ctRovAD);
  }

  void TearDown() override
  {
    delete Form.data();
    FreeTrx();
    TRig::SetRigsFolder(QString());
    Fake.reset();
    RadioTest::TearDown();
  }

  TPtyPair Pair;
  std::unique_ptr<TPeerProcess> Fake;
  QPointer<TTestCATForm> Form;
};

}  // namespace

TEST_F(TestCATTraceTest, EngineTrafficIsTracedAndSavedUnderTheRigName)
{
  Form = new TTestCATForm;
  Form->show();
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData& radio = *Trx()->GetData(1);
  radio.RestoreData();
  radio.OpenRadio();
  ASSERT_EQ(radio.CATType, ctRovAD);
  ASSERT_TRUE(WaitForCondition(WaitMs, [] {
    const QByteArray trace = Trace();
    return trace.contains("***Write***") && trace.contains("***Read***") && trace.contains("Params changed");
  }));
  // The fake radio starts on 14025000 Hz.
  ASSERT_TRUE(WaitForCondition(WaitMs, [&radio] { return radio.TrxFreqRx() == 14025000; }));
  radio.SetTrxFreqRx(14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [] { return Trace().contains("Set PMFREQA = 14074000"); }));

  const QString target = DataDir.path() + QStringLiteral("/sent-along.dat");
  QString offered;
  WhenDialogShown<QFileDialog>([this] { return Form->SaveDialog->isVisible() ? Form->SaveDialog : nullptr; },
                               [&](QFileDialog& Dialog) {
                                 offered = QFileInfo(Dialog.selectedFiles().value(0)).fileName();
                                 Dialog.selectFile(target);
                                 static_cast<QDialog&>(Dialog).accept();
                               });
  Form->close();
  EXPECT_EQ(offered, QStringLiteral("FT-991.dat"));
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("Set PMFREQA = 14074000"));
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return Form.isNull(); }));
  // With the window gone, the engine traces no more.
  EXPECT_FALSE(QFileInfo::exists(TestCATFileName()));
  radio.SetTrxFreqRx(7074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&radio] { return radio.TrxFreqRx() == 7074000; }));
  EXPECT_FALSE(QFileInfo::exists(TestCATFileName()));
}
