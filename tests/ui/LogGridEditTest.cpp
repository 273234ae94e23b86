// Editing QSOs in the log grid's cells on a real log: the two edit modes,
// the cells' editors with their key filters and pick lists, every change
// saved through the log's QSO save and refused whole when it is bad; and
// the grid's drawing items (lines, indicator, record numbers, selection) and
// the photo window of "Insert picture for QSO", each kept in the view.

#include "Utils/TranslateKeyToLatin.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "tests/ui/LogGridFixture.h"
#include "ui/DisplayFormats.h"
#include "ui/LogGridEdit.h"
#include "ui/gui/QSOPictureForms.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

TEST(GridEditLogicTest, WhatEachModeOpensAndWhichKeysACellTakes)
{
  struct TCase {
    const char* Field;
    bool InTable;
    bool QSLOnly;
    bool Neither;
  };
  // Table edit; QSL status edit alone; both items off.
  const TCase cases[] = {
      {"Call", true, false, false},      {"Freq", true, false, false},   {"DateQSO", true, false, false},
      {"QSLR", true, true, false},       {"HamlogS", true, true, false}, {"QSLRequest", true, false, false},
      {"KeyField", false, false, false}, {"Photo", false, false, false}, {"FlagNumer", false, false, false},
  };
  for (const TCase& test : cases) {
    const QString field = QLatin1String(test.Field);
    EXPECT_EQ(IsGridFieldEditable(field, {true, false}), test.InTable) << test.Field;
    EXPECT_EQ(IsGridFieldEditable(field, {false, true}), test.QSLOnly) << test.Field;
    EXPECT_EQ(IsGridFieldEditable(field, {false, false}), test.Neither) << test.Field;
  }
  const std::pair<const char*, int> keyModes[] = {{"Call", lkmCall},     {"P150C", lkmCall},    {"IOTA", lkmIOTA},
                                                  {"MyState", lkmState}, {"WWLoc", lkmLocator}, {"Name", -1}};
  for (const auto& [field, mode] : keyModes) {
    EXPECT_EQ(GridLatinKeyMode(QLatin1String(field)), mode) << field;
  }
  for (const QChar key : QStringLiteral("0123456789,\b")) {
    EXPECT_TRUE(GridFreqKeyAccepted(key, u',')) << int(key.unicode());
  }
  for (const QChar key : QStringLiteral(".a -+e")) {
    EXPECT_FALSE(GridFreqKeyAccepted(key, u',')) << int(key.unicode());
  }
}

namespace {

struct TEditQSO {
  const char* Call;
  int WAZ;
  double Freq;
  const char* Band;
};
const TEditQSO EditQSOs[] = {{"UA1ABC", 16, 7.01, "40M"}, {"K1ABC", 5, 14.02, "20M"}, {"DL1ABC", 14, 3.51, "80M"}};

class LogGridEditTest : public TLogGridFixture {
protected:
  void SetUp() override
  {
    TLogGridFixture::SetUp();
    OpenGrid(int(std::size(EditQSOs)), [this](int I) {
      SetValue(*FModule, "Call", QLatin1String(EditQSOs[I].Call));
      SetValue(*FModule, "DateQSO", 45000 + I);
      // Minutes as stored: fractions of a day that are not exact.
      SetValue(*FModule, "TimeQSO", (719 + I) / 1440.0);
      SetValue(*FModule, "WAZ", EditQSOs[I].WAZ);
      SetValue(*FModule, "Freq", EditQSOs[I].Freq);
      SetValue(*FModule, "BandADIF", QLatin1String(EditQSOs[I].Band));
    });
    ASSERT_TRUE(FForm);
    FSave = std::make_unique<TQSOSave>(*FModule, TQSOSaveSettings());
    QObject::connect(FSave.get(), &TQSOSave::TotalQSOChanged, [this] { ++FSaves; });
    FSave->AttachDataSetHandlers();
    FForm->SetQSOSaveOf([this] { return FSave.get(); });
    FForm->resize(900, 400);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
    TestMessages().Clear();
  }
  void TearDown() override
  {
    delete FForm.data();
    FSave.reset();
    TLogGridFixture::TearDown();
  }

  QModelIndex At(const char* Call, const char* Field) const
  {
    TLogGridModel* model = FForm->Model();
    const int call = model->ColumnOfField("Call");
    for (int row = 0; row < model->rowCount(); ++row) {
      if (model->data(model->index(row, call)).toString() == QLatin1String(Call)) {
        return model->index(row, model->ColumnOfField(QLatin1String(Field)));
      }
    }
    return {};
  }
  void Check(const char* ItemName, bool On)
  {
    QAction* item = FForm->MenuItem(QLatin1String(ItemName));
    ASSERT_NE(item, nullptr) << ItemName;
    item->setChecked(On);
  }
  // The editor the grid opened on Index (its current cell).
  QWidget* OpenEditor(const QModelIndex& Index)
  {
    QTableView* grid = FForm->GridLog();
    grid->setFocus();
    // The current cell's editor opens by itself.
    grid->setCurrentIndex(Index);
    QWidget* editor = QApplication::focusWidget();
    return editor != nullptr && grid->viewport()->isAncestorOf(editor) ? editor : nullptr;
  }
  bool WaitForSaves(int Count)
  {
    return QTest::qWaitFor([this, Count] { return FSaves >= Count; }, 5000);
  }

  std::unique_ptr<TQSOSave> FSave;
  int FSaves = 0;
};

}  // namespace

TEST_F(LogGridEditTest, ACallTypedInTheTableIsSavedThroughTheQSOSave)
{
  EXPECT_FALSE(FForm->Model()->flags(At("K1ABC", "Call")) & Qt::ItemIsEditable);
  FForm->HotKeys(110);
  EXPECT_TRUE(FForm->MenuItem("EditTableStatusMenu")->isChecked());
  EXPECT_EQ(FView->ReadBool("GridForm", "EditTableStatusMenu_Checked", false), true);
  EXPECT_EQ(FForm->GridLog()->currentIndex().column(), FForm->Model()->ColumnOfField("Call"));
  EXPECT_EQ(FForm->GridLog()->selectionBehavior(), QAbstractItemView::SelectItems);

  auto* editor = qobject_cast<QLineEdit*>(OpenEditor(At("K1ABC", "Call")));
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  // The call's key filter: Latin capitals, Ctrl chords type nothing.
  QTest::keyClicks(editor, "w1aw");
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), "W1AW");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_TRUE(WaitForSaves(1)) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(Stored("Call").contains("W1AW"));
  EXPECT_FALSE(Stored("Call").contains("K1ABC"));
  EXPECT_DOUBLE_EQ(Stored("Freq")["W1AW"].toDouble(), 14.02);
  // The grid shows the saved QSO and stays on it.
  EXPECT_EQ(FForm->Model()->data(At("W1AW", "Call")).toString(), "W1AW");
  EXPECT_EQ(FForm->CurrentKey(), FForm->Model()->KeyOfRow(At("W1AW", "Call").row()));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(LogGridEditTest, AFrequencyTakesOnlyDigitsAndItsBandComesWithIt)
{
  Check("EditTableStatusMenu", true);
  auto* combo = qobject_cast<QComboBox*>(OpenEditor(At("UA1ABC", "Freq")));
  ASSERT_NE(combo, nullptr);
  // The pick list holds the bands' frequencies as frequency text.
  EXPECT_GE(combo->findText(FromFreqToVisibleStr(14)), 0);
  const QString point(DisplayFormats().DecimalSeparator);
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "14x" + point + "2a5 0");
  EXPECT_EQ(combo->lineEdit()->text(), "14" + point + "250");
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(WaitForSaves(1));
  EXPECT_DOUBLE_EQ(Stored("Freq")["UA1ABC"].toDouble(), 14.25);
  EXPECT_EQ(Stored("BandADIF")["UA1ABC"].toString(), "20M");

  // The band and mode columns pick from the band plan and the mode table.
  auto* bands = qobject_cast<QComboBox*>(OpenEditor(At("DL1ABC", "BandADIF")));
  ASSERT_NE(bands, nullptr);
  EXPECT_GE(bands->findText("160M"), 0);
  EXPECT_TRUE(GridPickList("Mode").contains("CW"));
}

// A value the field does not take, an emptied call and a write the database
// refuses each leave the QSO as it was stored, with a message saying why.
TEST_F(LogGridEditTest, ABadValueIsRefusedWithAMessageAndTheRowStaysAsStored)
{
  FModule->LogConnection.Execute(
      "CREATE TRIGGER NoName BEFORE UPDATE ON Grid WHEN NEW.Name = 'REFUSED' "
      "BEGIN SELECT RAISE(ABORT, 'name refused'); END;");
  Check("EditTableStatusMenu", true);
  struct TCase {
    const char* Field;
    QVariant Value;
    const char* Message;
  };
  const TCase cases[] = {
      {"WAZ", QStringLiteral("abc"), "'abc' is not a valid integer value"},
      {"Call", QStringLiteral(" "), "a QSO needs a call"},
      {"Name", QStringLiteral("REFUSED"), "name refused"},
  };
  TLogGridModel* model = FForm->Model();
  for (const TCase& test : cases) {
    TestMessages().Clear();
    const QMap<QString, QVariant> before = Stored(test.Field);
    ASSERT_TRUE(model->setData(At("DL1ABC", test.Field), test.Value));
    ASSERT_TRUE(QTest::qWaitFor([] { return TestMessages().Count() > 0; }, 5000)) << test.Field;
    EXPECT_TRUE(TestMessages().AllText().contains("The QSO was not saved: "));
    EXPECT_TRUE(TestMessages().AllText().contains(QLatin1String(test.Message)))
        << TestMessages().AllText().toStdString();
    EXPECT_EQ(Stored(test.Field), before) << test.Field;
    EXPECT_EQ(FSaves, 0);
    // The grid and the log's record show the stored QSO again.
    EXPECT_EQ(model->data(At("DL1ABC", "WAZ")).toString(), "14");
    EXPECT_EQ(FModule->LogDataSet.FindField("Call")->Value().toString(), "DL1ABC");
  }
  TestMessages().Clear();
}

TEST_F(LogGridEditTest, DatesAndTimesAreEditedAsSuchAndAnUnchangedCellSavesNothing)
{
  Check("EditTableStatusMenu", true);
  TLogGridModel* model = FForm->Model();
  // An editor that closes with the value it opened with (as on every move
  // through the cells) saves nothing.
  for (const char* call : {"UA1ABC", "DL1ABC"}) {
    for (const char* field : {"Call", "WAZ", "DateQSO", "TimeQSO", "Freq", "QSLR_Date", "Name"}) {
      const QModelIndex cell = At(call, field);
      EXPECT_FALSE(model->setData(cell, model->data(cell, Qt::EditRole))) << call << " " << field;
    }
  }
  // So does a time editor that shows the stored minute.
  QWidget* time = OpenEditor(At("UA1ABC", "TimeQSO"));
  ASSERT_NE(qobject_cast<QTimeEdit*>(time), nullptr);
  EXPECT_EQ(qobject_cast<QTimeEdit*>(time)->text(), "11:59");
  QTest::keyClick(time, Qt::Key_Return);
  QTest::qWait(50);
  EXPECT_EQ(FSaves, 0);
  ASSERT_TRUE(model->setData(At("K1ABC", "DateQSO"), QDate(2026, 12, 1)));
  ASSERT_TRUE(WaitForSaves(1));
  ASSERT_TRUE(model->setData(At("K1ABC", "TimeQSO"), QTime(10, 5)));
  ASSERT_TRUE(WaitForSaves(2));
  EXPECT_DOUBLE_EQ(Stored("DateQSO")["K1ABC"].toDouble(), DateToSerial(QDate(2026, 12, 1)));
  EXPECT_NEAR(Stored("TimeQSO")["K1ABC"].toDouble(), 605 / 1440.0, 1e-9);
  EXPECT_EQ(model->data(At("K1ABC", "TimeQSO"), Qt::EditRole).toTime(), QTime(10, 5));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(LogGridEditTest, QSLFlagsAreCheckedInPlaceWhileOnlyTheQSLStatusIsEditable)
{
  QTableView* grid = FForm->GridLog();
  const QModelIndex qslr = At("UA1ABC", "QSLR");
  grid->scrollTo(qslr);
  ASSERT_TRUE(WaitForGridRows(*FForm->Model(), 0, 2));
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  const Qt::ItemFlags flags = FForm->Model()->flags(qslr);
  EXPECT_TRUE(flags & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(flags & Qt::ItemIsEditable);
  // A click on the cell's check mark (left in the cell, after the margin).
  const QRect cell = grid->visualRect(qslr);
  const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
  const int width = grid->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, grid);
  const QPoint mark(cell.left() + margin + width / 2, cell.center().y());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mark);
  ASSERT_TRUE(WaitForSaves(1));
  EXPECT_EQ(Stored("QSLR")["UA1ABC"].toInt(), 1);
  // The QSO save's field handling dates the card.
  EXPECT_DOUBLE_EQ(Stored("QSLR_Date")["UA1ABC"].toDouble(), DateToSerial(QDateTime::currentDateTimeUtc().date()));

  Check("EditQSLStatusMenu", false);
  EXPECT_EQ(FView->ReadBool("GridForm", "EditQSLStatusMenu_Checked", true), false);
  EXPECT_FALSE(FForm->Model()->flags(qslr) & Qt::ItemIsUserCheckable);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(qslr).topLeft() + (mark - cell.topLeft()));
  QTest::qWait(50);
  EXPECT_EQ(Stored("QSLR")["UA1ABC"].toInt(), 1);
  EXPECT_EQ(FSaves, 1);
}

TEST_F(LogGridEditTest, LinesIndicatorAndNumbersFollowTheirItemsAndAreKept)
{
  QTableView* grid = FForm->GridLog();
  ASSERT_TRUE(WaitForGridRows(*FForm->Model(), 0, 2));
  // Defaults: no lines, record numbers shown, no indicator.
  EXPECT_FALSE(grid->showGrid());
  EXPECT_TRUE(grid->verticalHeader()->isVisible());
  EXPECT_EQ(FForm->Model()->headerData(1, Qt::Vertical).toString(), "2");

  // A cell's right and bottom edge pixel: the line's colour only with that
  // item checked.
  const auto edges = [grid](const QModelIndex& Index) {
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(Index);
    return std::make_pair(image.pixelColor(cell.right() + 1, cell.center().y()),
                          image.pixelColor(cell.center().x(), cell.bottom() + 1));
  };
  const QModelIndex name = At("K1ABC", "Name");
  grid->scrollTo(name);
  QStyleOptionViewItem option;
  option.initFrom(grid);
  const QColor lineColour =
      QColor::fromRgba(QRgb(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
  Check("ColumnMenu", true);
  auto [right, bottom] = edges(name);
  EXPECT_EQ(right, lineColour);
  EXPECT_NE(bottom, lineColour);
  Check("ColumnMenu", false);
  Check("RowMenu", true);
  std::tie(right, bottom) = edges(name);
  EXPECT_NE(right, lineColour);
  EXPECT_EQ(bottom, lineColour);

  // The indicator's mark widens the column of numbers.
  const int numbersWidth = grid->verticalHeader()->width();
  Check("ShowIndicatorMenu", true);
  EXPECT_GT(grid->verticalHeader()->width(), numbersWidth);
  Check("ShowIndicatorMenu", false);
  Check("ShowQSONumberMenu", false);
  EXPECT_FALSE(grid->verticalHeader()->isVisible());
  Check("ShowIndicatorMenu", true);
  EXPECT_TRUE(grid->verticalHeader()->isVisible());
  EXPECT_EQ(FForm->Model()->headerData(1, Qt::Vertical).toString(), "");
  Check("AlwaysShowSelectionMenu", true);

  // A new window takes every item from the view.
  delete FForm.data();
  FForm = new TGridForm(*FModule, FView.get());
  for (const auto& [item, on] :
       {std::pair{"RowMenu", true}, std::pair{"ColumnMenu", false}, std::pair{"ShowQSONumberMenu", false},
        std::pair{"ShowIndicatorMenu", true}, std::pair{"AlwaysShowSelectionMenu", true}}) {
    EXPECT_EQ(FForm->MenuItem(QLatin1String(item))->isChecked(), on) << item;
    EXPECT_EQ(FView->ReadBool("GridForm", QLatin1String(item) + "_Checked", !on), on) << item;
  }
  EXPECT_TRUE(FForm->GridLog()->showGrid());
}

// Without "Always show selection" a selected cell looks like any other while
// the grid has no focus; with it, it keeps the highlight.
TEST_F(LogGridEditTest, TheSelectionShowsWithoutFocusOnlyWhenAlwaysShown)
{
  QTableView* grid = FForm->GridLog();
  ASSERT_TRUE(WaitForGridRows(*FForm->Model(), 0, 2));
  grid->clearFocus();
  const QModelIndex cell = At("K1ABC", "Name");
  const auto paint = [grid, &cell]() {
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.widget = grid;
    option.rect = QRect(0, 0, 40, 16);
    option.state |= QStyle::State_Selected;
    QImage image(40, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    grid->itemDelegate()->paint(&painter, option, cell);
    return image.pixelColor(20, 8);
  };
  EXPECT_EQ(paint(), QColor(Qt::white));
  Check("AlwaysShowSelectionMenu", true);
  EXPECT_NE(paint(), QColor(Qt::white));
}

TEST_F(LogGridEditTest, InsertPictureOpensThePhotoWindowThatStoresAPictureWithTheQSO)
{
  FForm->GoToKey(FForm->Model()->KeyOfRow(At("K1ABC", "Call").row()));
  FForm->MenuItem("InsertPictureForQSOMenu")->trigger();
  auto* photo = dynamic_cast<TPhotoForm*>(FForm->PhotoForm());
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(photo->isVisible());
  EXPECT_TRUE(FView->ReadBool("GridForm", "InsertPictureForQSOMenu_Checked", false));

  QImage card(8, 6, QImage::Format_RGB32);
  card.fill(Qt::blue);
  const QString file = FDir.path() + "/card.png";
  ASSERT_TRUE(card.save(file));
  photo->ShowPicture(FForm->CurrentKey());
  photo->SaveOnlyLinkCheckBox->setChecked(false);
  photo->LoadFromFile(file);
  photo->SaveButtonClick();
  EXPECT_FALSE(Stored("Photo")["K1ABC"].toString().isEmpty());
  EXPECT_TRUE(Stored("Photo")["UA1ABC"].toString().isEmpty());
  emit FForm->MainPopupMenu()->aboutToShow();
  EXPECT_EQ(FForm->MenuItem("InsertPictureForQSOMenu")->text(), "Show picture for QSO");

  // Closing the window by hand unchecks the item; checked, the next grid
  // opens it at once.
  photo->close();
  EXPECT_FALSE(FForm->MenuItem("InsertPictureForQSOMenu")->isChecked());
  FForm->MenuItem("InsertPictureForQSOMenu")->trigger();
  delete FForm.data();
  FForm = new TGridForm(*FModule, FView.get());
  ASSERT_NE(FForm->PhotoForm(), nullptr);
  EXPECT_TRUE(FForm->PhotoForm()->isVisible());
}
