#include "controls/gui/EditQZ.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/SetQSOEntryDateTimeForm.h"
#include "ui/gui/WindowRegistration.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace {

const QString LogBase = QStringLiteral("Station.qzd2");
const QString LogName = QStringLiteral("Main");

// The real main form over a data folder holding the log LogName, with the
// program's own windows registered.
class ProgramWindows : public TRecordedRun {
protected:
  void SetUp() override
  {
    TRecordedRun::SetUp();
    MakeLogDatabase(FData, LogBase, LogName);
    RegisterProgramWindows();
    FForm = std::make_unique<TMainForm>(Arguments({LogName, QStringLiteral("-Base=") + LogBase}),
                                        QStringLiteral(ZELQO_PROGRAM_DIR));
    ASSERT_FALSE(FForm->StartupFailed());
  }
  void TearDown() override
  {
    if (FForm) {
      FForm->close();
      FForm->FormDestroy();
      FForm.reset();
    }
    TRecordedRun::TearDown();
  }

  // The calls in the log table, read through a connection of its own.
  QStringList CallsOnDisk() const
  {
    TSqlConnection connection;
    EXPECT_TRUE(OpenADOConnection(connection, FData + QStringLiteral("/Log/") + LogBase));
    TSqlStatement query = connection.Prepare("SELECT Call FROM " + LogName + " ORDER BY KeyField");
    QStringList calls;
    while (query.Step()) {
      calls << query.ColumnText(0);
    }
    return calls;
  }

  // The calls the grid shows, in row order.
  static QStringList CallsInGrid(const TGridForm& Grid)
  {
    const QAbstractItemModel& model = *Grid.Model();
    int callColumn = -1;
    for (int column = 0; column < model.columnCount(); ++column) {
      if (model.headerData(column, Qt::Horizontal).toString() == QStringLiteral("Call")) {
        callColumn = column;
      }
    }
    QStringList calls;
    for (int row = 0; callColumn >= 0 && row < model.rowCount(); ++row) {
      calls << model.index(row, callColumn).data().toString();
    }
    return calls;
  }

  bool MenuChecked(const QString& Name) const
  {
    const auto* item = FForm->findChild<QAction*>(Name);
    return item != nullptr && item->isChecked();
  }

  static void TypeCallAndEnter(const QString& Call)
  {
    TEditQZ* call = QSOEntryForm()->CallEdit;
    call->setFocus();
    QTest::keyClicks(call, Call);
    QTest::keyClick(call, Qt::Key_Return);
  }

  // Key presses as X11 delivers them under a Cyrillic layout: the key code
  // of the US key and the Cyrillic text.
  static void PressCyrillic(QWidget* Editor, const std::vector<std::pair<quint32, const char*>>& Keys)
  {
    Editor->setFocus();
    for (const auto& [code, text] : Keys) {
      const QString typed = QString::fromUtf8(text);
      QKeyEvent press(QEvent::KeyPress, typed.at(0).toUpper().unicode(), Qt::NoModifier, code, 0, 0, typed);
      QApplication::sendEvent(Editor, &press);
    }
  }

  std::unique_ptr<TMainForm> FForm;
};

}  // namespace

TEST_F(ProgramWindows, TheFirstViewOpensTheEntryAndTheGridWithLatinKeyFields)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(QSOEntryForm()->isVisible());
  EXPECT_TRUE(GridForm()->isVisible());
  EXPECT_TRUE(MenuChecked(QStringLiteral("QSOEntryMenu")));
  EXPECT_TRUE(MenuChecked(QStringLiteral("GridMenu")));
  EXPECT_FALSE(MenuChecked(QStringLiteral("CallsQueueMenu")));

  // Under a Cyrillic layout the call and locator fields get the Latin
  // characters of the keys pressed.
  TEditQZ* call = QSOEntryForm()->CallEdit;
  PressCyrillic(call, {{40, "в"}, {46, "д"}, {10, "1"}});
  EXPECT_EQ(call->Text(), QStringLiteral("DL1"));
  TEditQZ* locator = QSOEntryForm()->FindEditForLogField(efWWLoc);
  ASSERT_NE(locator, nullptr);
  PressCyrillic(locator, {{42, "п"}, {28, "е"}});
  EXPECT_EQ(locator->Text(), QStringLiteral("GT"));
  // The program's entry has the date/time dialog and the calls queue.
  EXPECT_TRUE(bool(QSOEntryForm()->ShowSetDateTimeDialog));
  EXPECT_TRUE(bool(QSOEntryForm()->TakeQueuedCall));
}

TEST_F(ProgramWindows, AnEnteredCallIsInTheLogTableAndInTheGridAtOnce)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(CallsInGrid(*GridForm()).isEmpty());
  QSOEntryForm()->EnterSaveQSOMenu = true;

  TypeCallAndEnter(QStringLiteral("DL1ABC"));

  EXPECT_EQ(CallsOnDisk(), QStringList{QStringLiteral("DL1ABC")});
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});
  EXPECT_EQ(GridForm()->CurrentKey(), FForm->LogDataModule()->Rows.KeyAt(0));
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QString());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(ProgramWindows, TheWindowsMenuReopensTheGridAndTheQueueFeedsTheEmptiedCall)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  QSOEntryForm()->EnterSaveQSOMenu = true;
  TypeCallAndEnter(QStringLiteral("DL1ABC"));

  // The menu item closes the open grid, the next click opens a new one that
  // shows the log.
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(GridForm(), nullptr);
  EXPECT_FALSE(MenuChecked(QStringLiteral("GridMenu")));
  FForm->WindowMenuClick(QStringLiteral("GridMenu"));
  ASSERT_NE(GridForm(), nullptr);
  EXPECT_TRUE(MenuChecked(QStringLiteral("GridMenu")));
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});

  // Queued calls come into the call field as it empties after a save; the
  // call just logged leaves the queue.
  FForm->WindowMenuClick(QStringLiteral("CallsQueueMenu"));
  TCallsQueueForm* queue = CallsQueueForm();
  ASSERT_NE(queue, nullptr);
  for (const char* call : {"DL2XYZ", "DL3QQQ", "OK1AA"}) {
    queue->CallEdit->setText(QString::fromLatin1(call));
    queue->InsertButtonClick();
  }
  TypeCallAndEnter(QStringLiteral("DL2XYZ"));
  EXPECT_EQ(CallsOnDisk(), (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("DL2XYZ")}));
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QStringLiteral("DL3QQQ"));
  EXPECT_EQ(queue->Calls(), QStringList{QStringLiteral("OK1AA")});
  EXPECT_EQ(CallsInGrid(*GridForm()), (QStringList{QStringLiteral("DL1ABC"), QStringLiteral("DL2XYZ")}));
}

TEST_F(ProgramWindows, TheDateTimeDialogBeforeASaveSetsTheQSOsTimeOrCancelsTheSave)
{
  ASSERT_NE(QSOEntryForm(), nullptr);
  QSOEntryForm()->EnterSaveQSOMenu = true;
  QSOEntryForm()->SetDateTimeQSOMenu = true;
  // Answers the dialog once it runs: Cancel first, then a chosen time.
  const auto answerDialog = [](bool Accept) {
    QTimer::singleShot(0, [Accept] {
      auto* dialog = dynamic_cast<TSetQSOEntryDateTimeForm*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (!Accept) {
        dialog->reject();
        return;
      }
      dialog->DateBeginEdit->setDate(QDate(2024, 3, 5));
      dialog->TimeBeginEdit->setTime(QTime(12, 34));
      dialog->OKButton->click();
    });
  };

  answerDialog(false);
  TypeCallAndEnter(QStringLiteral("DL1ABC"));
  EXPECT_TRUE(CallsOnDisk().isEmpty());
  EXPECT_EQ(QSOEntryForm()->CallEdit->Text(), QStringLiteral("DL1ABC"));

  answerDialog(true);
  QTest::keyClick(QSOEntryForm()->CallEdit, Qt::Key_Return);
  ASSERT_EQ(CallsOnDisk(), QStringList{QStringLiteral("DL1ABC")});
  TSqlConnection connection;
  ASSERT_TRUE(OpenADOConnection(connection, FData + QStringLiteral("/Log/") + LogBase));
  TSqlStatement query = connection.Prepare("SELECT DateQSO, TimeQSO FROM " + LogName);
  ASSERT_TRUE(query.Step());
  EXPECT_DOUBLE_EQ(query.ColumnValue(0).toDouble(), DateToSerial(QDate(2024, 3, 5)));
  EXPECT_NEAR(query.ColumnValue(1).toDouble(), TimeToSerial(QTime(12, 34)), 1e-6);
  EXPECT_EQ(CallsInGrid(*GridForm()), QStringList{QStringLiteral("DL1ABC")});
}
