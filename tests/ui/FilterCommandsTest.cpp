// The main window's filter commands on the real main form: "Set filter"
// opens the filter window "Find", whose filter narrows the log and checks
// the item and its tool button; "Clear filter" shows the whole log again.

#include "controls/gui/EditQZ.h"
#include "logstore/LogDataModule.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/MessagesList.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/FindForm.h"
#include "ui/gui/ShowMessagesForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolBar>

namespace {

class TFilterCommandsTest : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterFilterCommands();
  }
  void AddCall(const QString& Call, double Day)
  {
    TLogDataModule& module = *FForm->LogDataModule();
    ResetInsertParameters();
    module.InsertValues[size_t(GetFieldTagIndex("Call"))] = Call;
    module.InsertValues[size_t(GetFieldTagIndex("DateQSO"))] = Day;
    module.ExecuteInsertLogCommand();
  }
};

TEST_F(TFilterCommandsTest, SetFilterNarrowsTheLogAndClearFilterShowsItAll)
{
  Start();
  TLogDataModule& module = *FForm->LogDataModule();
  AddCall("UA1AAA", 45000);
  AddCall("DL1BBB", 45001);
  AddCall("UA9CCC", 45002);
  module.LogDataSetOpenAndSort(false);
  QAction* setFilter = FForm->findChild<QAction*>("SetFilterMenu");
  ASSERT_NE(setFilter, nullptr);
  EXPECT_TRUE(FForm->findChild<QToolBar*>("MainToolBar")->actions().contains(setFilter));

  setFilter->trigger();
  auto* find = qobject_cast<TFindForm*>(FForm->FormVariable("Find").data());
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  EXPECT_FALSE(setFilter->isChecked());  // no filter set yet

  find->CallEdit->setText("UA*");
  find->FilterButtonClick();
  EXPECT_EQ(module.RecordCount(), 2);
  EXPECT_TRUE(setFilter->isChecked());

  // Closing only hides the window; its state stays.
  find->close();
  EXPECT_EQ(FForm->FormVariable("Find"), find);
  EXPECT_EQ(find->CallEdit->text(), "UA*");

  FForm->findChild<QAction*>("ClearFilterMenu")->trigger();
  EXPECT_EQ(module.RecordCount(), 3);
  EXPECT_FALSE(setFilter->isChecked());

  // With no filter set there is nothing to clear, and the operator is told.
  PendingMessages().GetTextAndDelete();
  FForm->findChild<QAction*>("ClearFilterMenu")->trigger();
  QCoreApplication::sendPostedEvents();
  const QString messages =
      FForm->MessagesForm() ? FForm->MessagesForm()->MessagesMemo->Text() : PendingMessages().GetTextAndDelete();
  EXPECT_TRUE(messages.contains("No filter is set")) << messages.toStdString();
}

}  // namespace
