#pragma once
// The log grid window on a small fixture log for the grid tests: an
// in-memory log database with the table Grid and the flag pictures, the
// window shown on it, the stored values read back, and a wait for rows a
// paint shows once their page has come, and the pop-up menu's actions.

#include "logstore/LogDataModule.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/support/TestEnvironment.h"
#include "ui/FlagImages.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridForm.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Serves the event loop until a paint of rows First .. Last finds them read
// (their pages come from the fetcher); false after Ms without them.
inline bool WaitForGridRows(const TLogGridModel& Model, int First, int Last, int Ms = 5000)
{
  QElapsedTimer waited;
  waited.start();
  while (!Model.RowsReady(First, Last)) {
    if (waited.elapsed() > Ms) {
      return false;
    }
    QTest::qWait(2);
  }
  return true;
}

// Finds an action of a pop-up menu by its caption, in any sub-menu.
inline QAction* MenuAction(QMenu* Menu, const QString& Caption)
{
  for (QAction* action : Menu->actions()) {
    if (action->text() == Caption) {
      return action;
    }
    if (action->menu()) {
      if (QAction* found = MenuAction(action->menu(), Caption)) {
        return found;
      }
    }
  }
  return nullptr;
}

class TLogGridFixture : public TLogStoreTest {
protected:
  // Adds Count QSOs to the table Grid, SetQSO(i) setting the values of QSO
  // i (with SetValue), and opens the grid window on the log.
  void OpenGrid(int Count, const std::function<void(int)>& SetQSO)
  {
    LoadFlagImages(TestProgramFolder());
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Grid");
    ASSERT_TRUE(FModule->SetLogName("Grid"));
    for (int i = 0; i < Count; ++i) {
      ResetInsertParameters();
      SetQSO(i);
      FModule->ExecuteInsertLogCommand();
    }
    FModule->LogDataSetOpenAndSort(false);
    FForm = new TGridForm(*FModule, FView.get());
  }
  void TearDown() override
  {
    delete FForm.data();
    TLogStoreTest::TearDown();
  }

  // Values of a field by call, read from the database.
  QMap<QString, QVariant> Stored(const char* Field, const char* Table = "Grid")
  {
    QMap<QString, QVariant> values;
    TSqlStatement statement = FModule->LogConnection.Prepare(
        QStringLiteral("SELECT Call, %1 FROM %2").arg(QLatin1String(Field), QLatin1String(Table)));
    while (statement.Step()) {
      values[statement.ColumnText(0)] = statement.ColumnValue(1);
    }
    return values;
  }

  // Triggers the action of the grid's pop-up menu with Caption.
  void Trigger(const QString& Caption)
  {
    QAction* action = MenuAction(FForm->MainPopupMenu(), Caption);
    ASSERT_NE(action, nullptr) << Caption.toStdString();
    action->trigger();
  }

  QPointer<TGridForm> FForm;
};
