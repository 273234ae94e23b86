// What the log side and the decodes window take from the hooks: a new QSO
// the program's solar indices, the decodes window the worked/confirmed hint
// over its service-user columns.

#include "digital/gui/JTActiveCallsForm.h"
#include "logstore/FieldTags.h"
#include "logstore/QSOSave.h"
#include "refdata/SolarIndex.h"
#include "tests/digital/JTActiveCallsFixture.h"
#include "tests/spots/RecordingDXCCHint.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

#include <gtest/gtest.h>

// The log fields of the open program must be known.
void ExpectNewQSOHasSolarIndex(int SFI, int A, int K)
{
  TLogRecord values;
  TQSOSave::LogDataSetNewRecord(values, TNewQSOSource());
  auto value = [&values](const char* Field) { return values[size_t(GetFieldTagIndex(QLatin1String(Field)))].toInt(); };
  EXPECT_EQ(value("SFIindex"), SFI);
  EXPECT_EQ(value("Aindex"), A);
  EXPECT_EQ(value("Kindex"), K);
}

namespace {

// ---------------------------------------------------------------- decodes hints

class DecodesHints : public TJTActiveCallsTest {
protected:
  void SetUp() override
  {
    TJTActiveCallsTest::SetUp();
    // The form gets its settings from this pointer to the fixture's FSettings, so it is set before
    // the form is built and taken back in TearDown only after the form is gone.
    SetViewIniFile(FSettings.get());
    FStations[QStringLiteral("W1LOT")] = {0x2000, QStringLiteral("NA"), true};
    MakeLink(epWSJT);
    FForm = std::make_unique<TJTActiveCallsForm>(FLookups, nullptr, nullptr, &FHint);
    FForm->show();
    // The decode puts W1LOT in the grid, which gives MoveOver a row 0 to point at.
    Decode(QStringLiteral("CQ W1LOT FN31"), 3);
  }
  void TearDown() override
  {
    FForm.reset();
    SetViewIniFile(nullptr);
    TJTActiveCallsTest::TearDown();
  }
  void MoveOver(int Column)
  {
    QTableView* grid = FForm->Grid();
    // A hidden column has an empty visual rectangle, so without this the computed point would not
    // lie in the column.
    grid->setColumnHidden(Column, false);
    const QPointF at = grid->visualRect(grid->model()->index(0, Column)).center();
    // The event goes straight to the viewport with both its local and its global position, so the
    // test does not depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
  }

  TRecordingDXCCHint FHint;
  std::unique_ptr<TJTActiveCallsForm> FForm;
  // This is a reference into FHint, so it must be declared after it; clearing it between moves
  // leaves only the hints of the last move.
  QStringList& FHints = FHint.Hints;
};

TEST_F(DecodesHints, TheWorkedConfirmedHintFollowsTheMouseOverAUserColumnWhenAsked)
{
  QAction* item = FForm->findChild<QAction*>(QStringLiteral("ShowWkdCfmHintsMenu"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_TRUE(FForm->findChild<QAction*>(QStringLiteral("ShowHintsMenu"))->isEnabled());
  MoveOver(jccLoTWUser);
  // With the item unchecked, moving over the user column only closes the hint; once checked, the
  // same move asks for W1LOT, and jccDB, which is no user column, closes it again.
  EXPECT_EQ(FHints, QStringList{QStringLiteral("closed")});
  item->setChecked(true);
  FHints.clear();
  MoveOver(jccLoTWUser);
  EXPECT_EQ(FHints, QStringList{QStringLiteral("W1LOT")});
  FHints.clear();
  MoveOver(jccDB);
  EXPECT_EQ(FHints, QStringList{QStringLiteral("closed")});
}

}  // namespace
