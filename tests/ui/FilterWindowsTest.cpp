// The windows around the log's filter and sort: the grid settings dialog on
// a real table view, the view templates under a real data folder, the
// expanded sort and the field search on a fixture log, and the filter
// window's frames and file round trip.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "tests/support/ModalDialogs.h"
#include "tests/ui/LogGridFixture.h"
#include "ui/ViewTemplates.h"
#include "ui/gui/EditViewListForm.h"
#include "ui/gui/ExpandedSortForm.h"
#include "ui/gui/FindForm.h"
#include "ui/gui/GridSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// A table view of three columns Call, Mode, Band named like the log grid.
struct TSmallGrid {
  TSmallGrid()
  {
    Model.setHorizontalHeaderLabels({"Call", "Mode", "Band"});
    Model.appendRow({new QStandardItem("UA1AAA"), new QStandardItem("CW"), new QStandardItem("20M")});
    View.setModel(&Model);
    View.setObjectName("GridLog");
  }
  QStringList VisualFields() const
  {
    QStringList fields;
    for (int i = 0; i < Model.columnCount(); ++i) {
      fields << Model.headerData(View.horizontalHeader()->logicalIndex(i), Qt::Horizontal).toString();
    }
    return fields;
  }
  QStandardItemModel Model;
  QTableView View;
};

class TFilterWindowsTest : public TLogGridFixture {
protected:
  // Five QSOs in date order: calls and modes out of order.
  void FillSortFixture(int I)
  {
    static const char* const calls[] = {"UA3CCC", "DL1AAA", "UA3CCC", "DL1AAA", "UA1BBB"};
    static const char* const modes[] = {"SSB", "SSB", "CW", "CW", "FT8"};
    SetValue(*FModule, "Call", calls[I]);
    SetValue(*FModule, "Mode", modes[I]);
    SetValue(*FModule, "DateQSO", 45000.0 + I);
  }
};

TEST_F(TFilterWindowsTest, GridSettingsMoveColumnsAndKeepThemPerSuffix)
{
  TSmallGrid grid;
  grid.View.setColumnHidden(1, true);
  WhenModalShown<TGridSettingsForm>([](TGridSettingsForm& Dialog) {
    // The third line dragged onto the first moves the third column to the front.
    Dialog.MoveLine(2, 0);
    EXPECT_EQ(Dialog.FieldsListBox->item(0)->text(), "Band");
    // Check marks still follow the columns at the same places.
    EXPECT_EQ(Dialog.FieldsListBox->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Dialog.FieldsListBox->item(1)->checkState(), Qt::Checked);
    Dialog.accept();
  });
  ShowGridSettingsForm(grid.View, "_Prev", FView.get());
  EXPECT_EQ(grid.VisualFields(), QStringList({"Band", "Call", "Mode"}));
  EXPECT_EQ(FView->ReadString("GridLog_Prev", "Column0_FieldName", ""), "Band");
  EXPECT_FALSE(FView->SectionExists("GridLog"));

  // A layout saved to a file loads into another grid in the saved order.
  TSmallGrid other;
  const QString file = FDir.path() + "/layout.ini";
  TGridSettingsForm(grid.View, nullptr, "GridLog").SaveToFile(file);
  TGridSettingsForm(other.View, nullptr, "GridLog").LoadFromFile(file);
  EXPECT_EQ(other.VisualFields(), grid.VisualFields());
}

TEST_F(TFilterWindowsTest, AutoWidthsAreCutAtTheMaximum)
{
  TSmallGrid grid;
  grid.Model.setItem(0, 0, new QStandardItem(QString(200, 'W')));
  TGridSettingsForm dialog(grid.View, nullptr, "GridLog");
  dialog.MaxColWidthEdit->setValue(60);
  ASSERT_TRUE(dialog.AutoColWidth());
  EXPECT_EQ(grid.View.columnWidth(0), 60);
  EXPECT_LT(grid.View.columnWidth(1), 60);
}

class TViewTemplatesTest : public TFilterWindowsTest {
protected:
  void SetUp() override
  {
    TFilterWindowsTest::SetUp();
    SetDataFolder(FDir.path());
    QDir().mkpath(GeneralViewsPath() + "/Contest");
    QFile extra(GeneralViewsPath() + "/Contest/extra.txt");
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
  }
  void TearDown() override
  {
    SetDataFolder(QString());
    TFilterWindowsTest::TearDown();
  }
};

TEST_F(TViewTemplatesTest, SavingOverAnExistingTemplateKeepsItsOtherFiles)
{
  FView->WriteString("GridForm", "Marker", "new");
  TEditViewListForm dialog(*FSettings, *FView, {});
  EXPECT_TRUE(dialog.SaveCurrentViewAs("Contest"));
  EXPECT_EQ(TQZIniFile(ViewTemplateFile("Contest")).ReadString("GridForm", "Marker", ""), "new");
  EXPECT_TRUE(QFile::exists(GeneralViewsPath() + "/Contest/extra.txt"));
  EXPECT_EQ(FSettings->ReadString("MainSetup", "ViewSetupFile", ""), "Contest");

  // A typed name never becomes a path outside the templates.
  for (const char* name : {"../escape", "a/b", "..", "", " lead"}) {
    SCOPED_TRACE(name);
    TestMessages().Clear();
    EXPECT_FALSE(dialog.SaveCurrentViewAs(name));
    EXPECT_EQ(TestMessages().Count(), 1u);
  }
  EXPECT_FALSE(QFile::exists(GeneralViewsPath() + "/../escape"));
}

TEST_F(TViewTemplatesTest, DeletingAsksFirst)
{
  TEditViewListForm dialog(*FSettings, *FView, {});
  ASSERT_EQ(dialog.ViewList->count(), 2);  // "<Default view>", "Contest"
  dialog.ViewList->setCurrentRow(1);
  TestMessages().QueueAnswers({idNo});
  dialog.DeleteSelected();
  EXPECT_TRUE(QDir(GeneralViewsPath() + "/Contest").exists());
  EXPECT_EQ(dialog.ViewList->count(), 2);
  TestMessages().QueueAnswers({idYes});
  dialog.DeleteSelected();
  EXPECT_FALSE(QDir(GeneralViewsPath() + "/Contest").exists());
  // Line 0 has no folder: only the line goes.
  dialog.ViewList->setCurrentRow(0);
  TestMessages().QueueAnswers({idYes});
  dialog.DeleteSelected();
  EXPECT_EQ(dialog.ViewList->count(), 0);
  EXPECT_TRUE(QDir(GeneralViewsPath()).exists());
}

TEST_F(TFilterWindowsTest, ExpandedSortByCallThenMode)
{
  OpenGrid(5, [this](int I) { FillSortFixture(I); });
  auto* dialog = new TExpandedSortForm(*FModule, {"Mode", "Call", "DateQSO"});
  EXPECT_EQ(dialog->AvailableFieldsList->item(0)->text(), "Call");
  TestMessages().Clear();
  dialog->SortButtonClick();
  EXPECT_EQ(TestMessages().AllText().count("Sort fields not selected!"), 1);
  dialog->AvailableFieldsList->setCurrentRow(0);  // Call
  dialog->MoveToSortOrder();
  dialog->AvailableFieldsList->setCurrentRow(1);  // Mode (DateQSO, Mode left)
  dialog->MoveToSortOrder();
  dialog->SortButtonClick();
  QStringList rows;
  const int call = GetFieldTagIndex("Call");
  const int mode = GetFieldTagIndex("Mode");
  for (const TLogRecord& record : FModule->Rows.FetchRows(0, FModule->RecordCount())) {
    rows << record[size_t(call)].toString() + " " + record[size_t(mode)].toString();
  }
  EXPECT_EQ(rows, QStringList({"DL1AAA CW", "DL1AAA SSB", "UA1BBB FT8", "UA3CCC CW", "UA3CCC SSB"}));
  delete dialog;
}

TEST_F(TFilterWindowsTest, FieldSearchMovesToTheQSOOrSaysNotFound)
{
  OpenGrid(5, [this](int I) { FillSortFixture(I); });
  int moves = 0;
  TAdvSForm dialog(*FModule, [&moves] { ++moves; });
  dialog.FieldComboBox->setCurrentText("Call");
  TestMessages().Clear();
  QTest::keyClicks(dialog.StringSearchEdit, "UA");
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_EQ(FModule->LogDataSet.FindField("Call")->Value().toString(), "UA3CCC");
  QTest::keyClick(dialog.StringSearchEdit, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(FModule->LogDataSet.FindField("Call")->Value().toString(), "UA3CCC");
  EXPECT_EQ(FModule->RecNo(), 2);
  QTest::keyClick(dialog.StringSearchEdit, 'X');
  EXPECT_EQ(TestMessages().AllText().count("Record not found!"), 1);
  EXPECT_EQ(moves, 3);
}

TEST_F(TFilterWindowsTest, FilterWindowFramesAndFileRoundTrip)
{
  OpenGrid(5, [this](int I) { FillSortFixture(I); });
  TFindForm form(*FModule, FDir.path(), FView.get());
  TFindFrame* frame = form.Frame(0);
  EXPECT_FALSE(frame->ValueEdit->isEnabled());
  frame->CustomFieldCheckBox->setChecked(true);
  EXPECT_TRUE(frame->ValueEdit->isEnabled());
  EXPECT_FALSE(frame->CustomWHERECommandEdit->isEnabled());
  frame->CustomCommandCheckBox->setChecked(true);
  EXPECT_FALSE(frame->ValueEdit->isEnabled());
  EXPECT_TRUE(frame->CustomWHERECommandEdit->isEnabled());
  frame->EmptyCheckbox->setChecked(true);
  EXPECT_TRUE(frame->ValueEdit->isEnabled() == false);
  EXPECT_FALSE(frame->CustomCommandCheckBox->isEnabled());
  frame->NotEmptyCheckbox->setChecked(true);
  EXPECT_FALSE(frame->EmptyCheckbox->isChecked());

  // Set filter with a call pattern narrows the log; the window's state
  // goes through a filter file unchanged.
  form.CallEdit->setText("UA*");
  frame->CustomFieldCheckBox->setChecked(false);
  form.FilterButtonClick();
  EXPECT_EQ(FModule->RecordCount(), 3);
  const QString file = FDir.path() + "/f.fl";
  form.SaveFilterToFile(file);
  form.ClearFormClick();
  EXPECT_TRUE(form.CallEdit->text().isEmpty());
  form.LoadFilterFromFile(file);
  EXPECT_EQ(form.CallEdit->text(), "UA*");
}

}  // namespace
