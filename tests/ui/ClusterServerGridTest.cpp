// The cluster server grid as the operator fills a new row with the keyboard.

#include "spots/gui/TelnetAddressForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tab in the cluster server grid walks Name, Address, Port of one row,
// whatever the sort by name does with the row after each cell.
TEST(ClusterServerGrid, TabWalksTheCellsOfTheNewRow)
{
  TTelnetAddressForm form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.findChild<QPushButton*>(QStringLiteral("InsertButton"))->click();
  for (const char* cell : {"ZZNODE", "node.example.org", "7300"}) {
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr) << cell;
    QTest::keyClicks(editor, QLatin1String(cell));
    QTest::keyClick(editor, Qt::Key_Tab);
  }
  auto* grid = form.findChild<QTableView*>(QStringLiteral("DBGrid"));
  ASSERT_NE(grid, nullptr);
  const QAbstractItemModel* model = grid->model();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("ZZNODE"));
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("node.example.org"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("7300"));
}

}  // namespace
