// The state/county picker and the areas browser on the shipped reference
// database.

#include "Utils/IniFile.h"
#include "logstore/DataBaseModule.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/refdata/CountryTestData.h"
#include "ui/gui/AreasForm.h"
#include "ui/gui/StateCountyListForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StateCountyFormsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(CopyShippedDatabases(FDir.path() + "/DATA/"));
    FModule = std::make_unique<TDataBaseModule>(FDir.path());
    ASSERT_EQ(FModule->Tag, 0);
    SetDataBaseModule(FModule.get());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture("cty.dat"), 0}}).isEmpty());
  }
  void TearDown() override
  {
    FreeCountryTables();
    FModule.reset();
  }

  QTemporaryDir FDir;
  std::unique_ptr<TDataBaseModule> FModule;
};

// Runs Answer on the picker once it is shown; false when none was shown.
bool RunPicker(const QString& MainPref, const QString& State, QString& Code, int Kind,
               const std::function<void(TStateCountyListForm&)>& Answer)
{
  bool shown = false;
  QTimer::singleShot(0, [&] {
    if (auto* form = dynamic_cast<TStateCountyListForm*>(QApplication::activeModalWidget())) {
      shown = true;
      Answer(*form);
    }
  });
  SelectStateCountyCode(MainPref, State, Code, Kind);
  QApplication::processEvents();
  return shown;
}

}  // namespace

TEST_F(StateCountyFormsTest, PickerStartsAtTheCurrentCodeAndTakesTheChosenRow)
{
  QString code = "MA";
  QString title, current;
  ASSERT_TRUE(RunPicker("K", "", code, sckState, [&](TStateCountyListForm& form) {
    title = form.windowTitle();
    current = form.SelectedCode();
    form.StateCountyGrid->setCurrentCell(0, 0);
    form.OKButton->click();
  }));
  EXPECT_EQ(title, "States/Oblast/etc.");
  EXPECT_EQ(current, "MA");
  EXPECT_EQ(code, "AK");  // the first state by code

  // Cancel keeps the code; an unknown code starts at the first row.
  code = "ZZ";
  ASSERT_TRUE(RunPicker("K", "", code, sckState, [&](TStateCountyListForm& form) {
    current = form.SelectedCode();
    form.CancelButton->click();
  }));
  EXPECT_EQ(current, "AK");
  EXPECT_EQ(code, "ZZ");
}

TEST_F(StateCountyFormsTest, PickerListsTheCountiesOfAState)
{
  QString code;
  int rows = 0;
  QString title, header;
  ASSERT_TRUE(RunPicker("K", "DE", code, sckCounty, [&](TStateCountyListForm& form) {
    title = form.windowTitle();
    rows = form.StateCountyGrid->rowCount();
    header = form.StateCountyGrid->horizontalHeaderItem(0)->text() + "/" +
             form.StateCountyGrid->horizontalHeaderItem(1)->text();
    form.StateCountyGrid->setCurrentCell(2, 0);
    emit form.StateCountyGrid->cellDoubleClicked(2, 0);
  }));
  EXPECT_EQ(title, "County/RDA/etc.");
  EXPECT_EQ(header, "Code/Description");
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(code, "Sussex");
}

TEST_F(StateCountyFormsTest, PickerOpensNothingWithoutEntityOrState)
{
  QString code = "Kent";
  EXPECT_FALSE(RunPicker("K", "", code, sckCounty, [](TStateCountyListForm& form) { form.OKButton->click(); }));
  EXPECT_FALSE(RunPicker("", "DE", code, sckState, [](TStateCountyListForm& form) { form.OKButton->click(); }));
  EXPECT_EQ(code, "Kent");
}

TEST_F(StateCountyFormsTest, AreasWindowShowsStatesAndCountiesAndKeepsTheEntity)
{
  TQZIniFile settings(FDir.path() + "/main.ini");
  settings.WriteString("AreasForm", "Country", "United States");
  {
    TAreasForm form(&settings);
    form.show();
    EXPECT_EQ(form.CountryComboBox->currentText(), "United States");
    EXPECT_EQ(form.CountryComboBox->count(), 5);  // with Alaska and Hawaii; VE and VK have no name in the fixture
    ASSERT_EQ(form.PrimaryAreasGrid->rowCount(), 51);
    int ma = -1;
    for (int row = 0; row < form.PrimaryAreasGrid->rowCount(); ++row) {
      if (form.PrimaryAreasGrid->item(row, 1)->text() == "MA") {
        ma = row;
      }
    }
    ASSERT_GE(ma, 0);
    form.PrimaryAreasGrid->setCurrentCell(ma, 0);
    EXPECT_EQ(form.SecondaryAreasGrid->rowCount(), 14);

    form.CountryComboBox->setCurrentIndex(form.CountryComboBox->findText("", Qt::MatchExactly));
    EXPECT_EQ(form.PrimaryAreasGrid->rowCount(), 0);
    EXPECT_EQ(form.SecondaryAreasGrid->rowCount(), 0);
    form.CountryComboBox->setCurrentText("United States");
    form.close();
  }
  EXPECT_EQ(settings.ReadString("AreasForm", "Country", ""), "United States");
}
