#include "tables/VolgaTableModel.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/tables/TableTestSupport.h"
#include "tests/tables/VolgaTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class VolgaTableModel : public ::testing::Test {
protected:
  void SetUp() override
  {
    Table = MakeLogTable();
    const std::vector<std::pair<QString, int>> Rows = {{"K1ZZ", 2}, {"DL1ABC", 3}, {"EA2X", 1}, {"W1AW", 5}};
    for (const auto& [Call, N] : Rows) {
      AddRow(*Table, Call, N);
    }
    Table->CommitUpdates();
    Table->SetIndexFieldNames("Call");
    Table->SetFilter("N >= 2");
    Table->SetFiltered(true);
    Table->FieldByName("Id")->SetVisible(false);
  }
  QString Cell(const QAbstractItemModel& Model, int Row, int Column)
  {
    return Model.data(Model.index(Row, Column)).toString();
  }
  // Types Text into the cell's editor and commits it with Return.
  void EditCell(QTableView& View, int Row, int Column, const QString& Text)
  {
    const QModelIndex Index = View.model()->index(Row, Column);
    View.setCurrentIndex(Index);
    View.edit(Index);
    QLineEdit* Editor = nullptr;
    for (QLineEdit* Candidate : View.viewport()->findChildren<QLineEdit*>()) {
      if (Candidate->isVisible()) {
        Editor = Candidate;
      }
    }
    ASSERT_NE(Editor, nullptr);
    Editor->setText(Text);
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Editor, &Press);
    QCoreApplication::processEvents();
  }
  TCLocaleGuard Locale;
  std::unique_ptr<TVolgaTable> Table;
};

TEST_F(VolgaTableModel, ViewShowsFilteredSortedRowsAndPostsEdits)
{
  TVolgaTableModel Model(Table.get());
  QTableView View;
  View.setModel(&Model);
  View.resize(600, 300);
  View.show();
  QCoreApplication::processEvents();

  ASSERT_EQ(Model.rowCount(), 3);
  ASSERT_EQ(Model.columnCount(), 6);
  EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), "Call");
  EXPECT_EQ(Cell(Model, 0, 0) + "," + Cell(Model, 1, 0) + "," + Cell(Model, 2, 0), "DL1ABC,K1ZZ,W1AW");
  EXPECT_EQ(Cell(Model, 2, 2), "5");
  EXPECT_TRUE(Model.flags(Model.index(0, 2)).testFlag(Qt::ItemIsEditable));

  EditCell(View, 1, 1, "Bob");
  Table->SetRecNo(2);
  EXPECT_EQ(Table->FieldByName("Name")->AsString(), "Bob");
  EXPECT_EQ(Table->State(), dsBrowse) << "the edit was posted";
  EXPECT_EQ(Table->NeedToSaveCount(), 1);
  EXPECT_EQ(Cell(Model, 1, 1), "Bob");

  // A refused value is reported and leaves the record as it was.
  Table->SetUniqueFieldNames("Call");
  Table->SetCheckKeyViolation(true);
  EditCell(View, 2, 0, "K1ZZ");
  EXPECT_EQ(TestMessages().AllText().contains("Error saving record: Key violation"), true);
  EXPECT_EQ(Cell(Model, 2, 0), "W1AW");
  EXPECT_EQ(Table->State(), dsBrowse);

  // Changes made through the dataset reach the view.
  AddRow(*Table, "AA1A", 9);
  EXPECT_EQ(Model.rowCount(), 4);
  Table->SetFiltered(false);
  EXPECT_EQ(Model.rowCount(), 5);
  Table->Close();
  EXPECT_EQ(Model.rowCount(), 0);
  EXPECT_EQ(Model.columnCount(), 0);
}

}  // namespace
