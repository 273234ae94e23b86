// The CAT test window offscreen with the radio pair: a radio's change shown
// in its own labels only, the trace file kept whole by its mutex while two
// engine threads write, closing with and without a trace (the save dialog
// answered by the test), and a closing radio freeing the window.

#include "station/TestCAT.h"
#include "station/gui/TestCATForm.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <thread>

#include <gtest/gtest.h>

namespace {

class TestCATFormTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    CreateTrx([](TTrxData*, quint32) {});
    for (int number = 1; number <= 2; ++number) {
      View->WriteInteger(RadioCATSection(number), "ModeFrom", mfRadio);
      TTrxData& radio = *Trx()->GetData(number);
      radio.RestoreData();
      radio.OpenRadio();
    }
    Form = new TTestCATForm;
    Form->show();
  }

  void TearDown() override
  {
    delete Form.data();
    FreeTrx();
    RadioTest::TearDown();
  }

  QString LabelText(const QString& Name) const
  {
    const auto* label = Form->findChild<QLabel*>(Name);
    return label ? label->text() : QStringLiteral("<missing>");
  }

  // Closes the window; a dialog it opens fails the test and is closed.
  void CloseExpectingNoDialog()
  {
    QTimer::singleShot(0, [] {
      if (QApplication::activeModalWidget() != nullptr) {
        ADD_FAILURE() << "closing opened a dialog";
        CloseModalWindows();
      }
    });
    Form->close();
    QCoreApplication::processEvents();
  }

  QPointer<TTestCATForm> Form;
};

}  // namespace

TEST_F(TestCATFormTest, RadioChangeShowsInItsOwnLabels)
{
  const QStringList first = {"Freq =",   "FreqA = ", "FreqB = ",     "Mode = ", "VFO = ",
                             "Split = ", "Rit = ",   "RitOffset = ", "Xit = ",  "XitOffset = "};
  const QStringList names = {"FreqLabel",  "FreqALabel", "FreqBLabel",     "ModeLabel", "VFOLabel",
                             "SplitLabel", "RitLabel",   "RitOffsetLabel", "XitLabel",  "XitOffsetLabel"};
  TTrxData& radio2 = *Trx()->GetData(2);
  radio2.SetTrxMode(ParamBit(pmCW_U));
  radio2.SetTrxFreqRx(14074000);
  // A radio without CAT reports one frequency for all three and no VFO.
  const QStringList shown = {"Freq = 14074000", "FreqA = 14074000", "FreqB = 14074000", "Mode =  / CW_U",
                             "VFO = UNKNOWN",   "Split = False",    "Rit = False",      "RitOffset = 0",
                             "Xit = False",     "XitOffset = 0"};
  for (int i = 0; i < names.size(); ++i) {
    EXPECT_EQ(LabelText(names[i] + "_2"), shown[i]);
    EXPECT_EQ(LabelText(names[i] + "_1"), first[i]);
  }
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Test CAT window"));
  EXPECT_EQ(Form->objectName(), QStringLiteral("TestCATForm"));
  // Every caption shows whole.
  Form->adjustSize();
  for (const QLabel* label : Form->findChildren<QLabel*>()) {
    EXPECT_GE(label->width(), label->sizeHint().width()) << qPrintable(label->objectName());
  }
}

TEST_F(TestCATFormTest, TwoEnginesTracingKeepEveryEntryWhole)
{
  constexpr int Entries = 200;
  const auto engine = [this](char Mark) {
    for (int i = 0; i < Entries; ++i) {
      Form->WritetoTestTile(QString(500, QLatin1Char(Mark)) + QLatin1Char('\n'));
    }
  };
  std::thread first(engine, 'a');
  std::thread second(engine, 'b');
  first.join();
  second.join();
  QFile trace(TestCATFileName());
  ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = trace.readAll().split('\n');
  ASSERT_EQ(lines.size(), 2 * Entries + 1);
  for (const QByteArray& line : lines.mid(0, 2 * Entries)) {
    EXPECT_TRUE(line == QByteArray(500, 'a') || line == QByteArray(500, 'b'));
  }
}

TEST_F(TestCATFormTest, ClosingWithoutTraceAsksNothing)
{
  CloseExpectingNoDialog();
  EXPECT_TRUE(WaitForCondition(5000, [this] { return Form.isNull(); }));
  EXPECT_EQ(TestCATForm(), nullptr);
}

TEST_F(TestCATFormTest, ClosingAfterTraceOffersItAndNextWindowStartsEmpty)
{
  Form->WritetoTestTile(QStringLiteral("12:00:00 ***Write***: \nFA;\n\n"));
  const QString target = DataDir.path() + QStringLiteral("/MyRig.dat");
  QString offered;
  WhenDialogShown<QFileDialog>([this] { return Form->SaveDialog->isVisible() ? Form->SaveDialog : nullptr; },
                               [&](QFileDialog& Dialog) {
                                 offered = QFileInfo(Dialog.selectedFiles().value(0)).fileName();
                                 Dialog.selectFile(target);
                                 static_cast<QDialog&>(Dialog).accept();
                               });
  Form->close();
  EXPECT_EQ(offered, QStringLiteral("None.dat"));  // a radio without CAT has no rig file
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("12:00:00 ***Write***: \nFA;\n\n"));
  EXPECT_TRUE(WaitForCondition(5000, [this] { return Form.isNull(); }));
  EXPECT_FALSE(QFileInfo::exists(TestCATFileName()));

  Form = new TTestCATForm;
  CloseExpectingNoDialog();
}

TEST_F(TestCATFormTest, ClosingARadioFreesTheWindow)
{
  Trx()->GetData(2)->CloseRadio();
  EXPECT_TRUE(Form.isNull());
  EXPECT_EQ(TestCATForm(), nullptr);
}
