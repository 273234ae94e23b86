// The log grid window on a fixture log: what it shows (flags, QSL cells,
// colours), search and sort, and the commands that reach the database.

#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "platform/DateTime.h"
#include "tests/logstore/LogRowsHold.h"
#include "tests/ui/LogGridFixture.h"
#include "ui/DisplayFormats.h"
#include "ui/FlagImages.h"
#include "ui/GridHelpers.h"
#include "ui/LogGridCommands.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

struct TGridQSO {
  QString Call;
  double Date;
  int Flag;
  bool QSLR;
  bool QSLS;
  QString PrintQueue;
};

const TGridQSO GridQSOs[] = {
    {"UA1ABC", 45000, 54, true, false, ""},    {"DL/UA1ABC/P", 45001, 230, false, true, "Q"},
    {"UA1ABCD", 45002, 54, true, true, "P"},   {"K1UA1", 45003, 291, false, false, ""},
    {"UA1ABC/P", 45004, 54, false, false, ""}, {"O'BRIEN", 45005, 245, false, false, "N"},
};

}  // namespace

class LogGridTest : public TLogGridFixture {
protected:
  void SetUp() override
  {
    TLogGridFixture::SetUp();
    OpenGrid(int(std::size(GridQSOs)), [this](int I) {
      const TGridQSO& qso = GridQSOs[I];
      SetValue(*FModule, "Call", qso.Call);
      SetValue(*FModule, "DateQSO", qso.Date);
      SetValue(*FModule, "TimeQSO", 0.5);
      SetValue(*FModule, "FlagNumer", qso.Flag);
      SetValue(*FModule, "QSLR", qso.QSLR);
      SetValue(*FModule, "QSLS", qso.QSLS);
      SetValue(*FModule, "PrintQueue", qso.PrintQueue);
    });
    ASSERT_TRUE(FForm);
    FForm->resize(900, 400);
    FForm->show();
  }

  QStringList ShownCalls() const
  {
    QStringList calls;
    TLogGridModel* model = FForm->Model();
    const int column = model->ColumnOfField("Call");
    for (int row = 0; row < model->rowCount(); ++row) {
      calls << model->data(model->index(row, column)).toString();
    }
    return calls;
  }
  QVariant Cell(int Row, const char* Field, int Role) const
  {
    TLogGridModel* model = FForm->Model();
    return model->data(model->index(Row, model->ColumnOfField(Field)), Role);
  }
  void Search(const QString& Text)
  {
    FForm->SearchCallEdit()->clear();
    QTest::keyClicks(FForm->SearchCallEdit(), Text);
  }
};

TEST_F(LogGridTest, ShowsTheLogWithFlagsAndQSLCells)
{
  EXPECT_EQ(GridForm(), FForm.data());
  EXPECT_EQ(ShownCalls(), QStringList({"UA1ABC", "DL/UA1ABC/P", "UA1ABCD", "K1UA1", "UA1ABC/P", "O'BRIEN"}));
  EXPECT_EQ(Cell(0, "DateQSO", Qt::DisplayRole).toString(), "15-03-2023");
  EXPECT_EQ(Cell(0, "TimeQSO", Qt::DisplayRole).toString(), "12:00");
  // The format items change the columns at once.
  const TDisplayFormats kept = DisplayFormats();
  for (const char* item : {"yyyymmddMemu", "Format12_30_50Menu"}) {
    ApplyFormatItem(*FSettings, DisplayFormats(), QString::fromLatin1(item));
  }
  EXPECT_EQ(Cell(0, "DateQSO", Qt::DisplayRole).toString(), "2023.03.15");
  EXPECT_EQ(Cell(0, "TimeQSO", Qt::DisplayRole).toString(), "12 00 00");
  DisplayFormats() = kept;
  EXPECT_EQ(Cell(1, "FlagNumer", Qt::DecorationRole).value<QImage>(), FlagImages().Image(230));
  EXPECT_EQ(Cell(3, "FlagNumer", Qt::DecorationRole).value<QImage>(), FlagImages().Image(291));
  EXPECT_EQ(Cell(0, "QSLR", Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(Cell(0, "QSLS", Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(Cell(1, "PrintQueue", Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
  EXPECT_EQ(Cell(2, "PrintQueue", Qt::BackgroundRole).value<QColor>(), QColor(Qt::blue));
  // The window asked for the log's QSOs page by page, not all at once.
  EXPECT_GE(FForm->Model()->PagesRead(), 1);
  EXPECT_TRUE(FForm->StatusText(0).endsWith("Total QSO: 6"));
  EXPECT_TRUE(FForm->windowTitle().startsWith("Log: Grid, Base("));
}

// A column's kept colour fills its cells where the row has no colour of
// its own.
TEST_F(LogGridTest, AColumnsKeptColourFillsItsCells)
{
  QTableView* grid = FForm->GridLog();
  TLogGridModel* model = FForm->Model();
  auto* titles = qobject_cast<TGridTitleHeader*>(grid->horizontalHeader());
  ASSERT_NE(titles, nullptr);
  const int column = model->ColumnOfField("Call");
  TGridColumnLook look;
  look.Color = QColor(10, 200, 30);
  titles->SetColumnLook(column, look);
  FForm->resize(900, 400);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
  ASSERT_TRUE(WaitForGridRows(*model, 0, model->rowCount() - 1));
  const QImage cell = grid->viewport()->grab(grid->visualRect(model->index(3, column))).toImage();
  QHash<QRgb, int> counts;
  for (int y = 0; y < cell.height(); ++y) {
    for (int x = 0; x < cell.width(); ++x) {
      ++counts[cell.pixel(x, y)];
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  EXPECT_EQ(QColor(most.key()), *look.Color);
}

// Dates in the format yyyy-MM-dd show the same text the library's ISO form
// gives, from the first years to the last it writes, and none for the others.
TEST(LogValueTextTest, DatesAsIsoText)
{
  const TDisplayFormats kept = DisplayFormats();
  DisplayFormats().DateFormat = QStringLiteral("yyyy-MM-dd");
  const struct {
    double Serial;
    const char* Text;
  } cases[] = {{0, "1899-12-30"},       {45000.75, "2023-03-15"}, {-693593, "0001-01-01"},
               {-657434, "0100-01-01"}, {2958465, "9999-12-31"},  {2958466, ""},
               {-693960, ""},           {std::nan(""), ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(LogValueText(ftDate, c.Serial), QString::fromLatin1(c.Text)) << c.Serial;
    EXPECT_EQ(LogValueText(ftDate, c.Serial), SerialToDate(c.Serial).toString(Qt::ISODate)) << c.Serial;
  }
  EXPECT_EQ(LogValueText(ftDate, QVariant()), QString());
  DisplayFormats() = kept;
}

// The cell painter keeps no painter state from one cell to the next: a
// bold yellow print queue cell, a call cut at a narrow column's edge or a
// check mark before a cell leave it painted as it is on its own.
TEST_F(LogGridTest, ACellPaintsAlikeWhateverWasPaintedBeforeIt)
{
  QTableView* grid = FForm->GridLog();
  TLogGridModel* model = FForm->Model();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
  ASSERT_TRUE(WaitForGridRows(*model, 0, model->rowCount() - 1));
  const auto at = [model](int Row, const char* Field) { return model->index(Row, model->ColumnOfField(Field)); };
  const QModelIndex cells[] = {at(1, "PrintQueue"), at(0, "Call"), at(1, "Call"), at(2, "PrintQueue"),
                               at(3, "Call"),       at(0, "QSLR"), at(5, "Call"), at(4, "DateQSO")};
  const QSize size(40, grid->verticalHeader()->defaultSectionSize());
  // Each cell with the one-pixel grid lines below and to its right.
  const QSize withLines = size + QSize(1, 1);
  const auto paint = [grid](QPainter& Painter, const QModelIndex& Index, const QRect& Rect) {
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.widget = grid;
    option.font = grid->font();
    option.rect = Rect;
    grid->itemDelegate()->paint(&Painter, option, Index);
  };
  QImage together(withLines.width(), withLines.height() * int(std::size(cells)), QImage::Format_ARGB32_Premultiplied);
  together.fill(Qt::white);
  {
    QPainter painter(&together);
    for (int i = 0; i < int(std::size(cells)); ++i) {
      paint(painter, cells[i], QRect(QPoint(0, i * withLines.height()), size));
    }
  }
  for (int i = 0; i < int(std::size(cells)); ++i) {
    QImage alone(withLines, QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::white);
    {
      QPainter painter(&alone);
      paint(painter, cells[i], QRect(QPoint(), size));
    }
    EXPECT_EQ(together.copy(QRect(QPoint(0, i * withLines.height()), withLines)), alone) << "cell " << i;
  }
}

TEST_F(LogGridTest, QSLColoursFollowTheFlags)
{
  TLogGridColors& colors = FForm->Model()->Colors;
  colors.QSLColor = true;
  EXPECT_EQ(Cell(0, "Call", Qt::BackgroundRole).value<QColor>(), colors.RColor);
  EXPECT_EQ(Cell(1, "Call", Qt::BackgroundRole).value<QColor>(), colors.SColor);
  EXPECT_EQ(Cell(2, "Call", Qt::BackgroundRole).value<QColor>(), colors.RSColor);
  EXPECT_EQ(Cell(5, "Call", Qt::BackgroundRole).value<QColor>(), colors.NColor);
  // A LoTW confirmation colours the row only where the main settings count
  // LoTW and not only the paper flags do.
  FModule->LogConnection.Execute("UPDATE Grid SET LoTWR = 1 WHERE Call = 'K1UA1'");
  FModule->LogDataSetOpenAndSort(false);
  EXPECT_FALSE(Cell(3, "Call", Qt::BackgroundRole).isValid());
  FForm->Model()->QSLStatus.Received[1] = true;
  EXPECT_EQ(Cell(3, "Call", Qt::BackgroundRole).value<QColor>(), colors.RColor);
  colors.OnlyPaperQSL = true;
  EXPECT_FALSE(Cell(3, "Call", Qt::BackgroundRole).isValid());
  colors.Zebra = true;  // zebra rows leave out the QSL colours
  EXPECT_EQ(Cell(1, "Call", Qt::BackgroundRole).value<QColor>(), colors.ZebraColor);
  EXPECT_FALSE(Cell(2, "Call", Qt::BackgroundRole).isValid());
}

// The call cell of a QSO that LoTW and eQSL confirmed shows their colours
// as bands, LoTW on top; the options come from the view settings, and the
// menu items switch them and keep them there.
TEST_F(LogGridTest, CallCellShowsTheConfirmingServicesAsBands)
{
  FModule->LogConnection.Execute("UPDATE Grid SET LoTWR = 1, eQSLR = 1 WHERE Call = 'UA1ABC'");
  const QString section = "GridForm";
  for (const char* key : {"QSLColorMenu_Checked", "UseColorLoTWMenu_Checked", "UseColoreQSLMenu_Checked"}) {
    FView->WriteBool(section, key, true);
  }
  FView->WriteColor(section, "R_LoTW_Color", TColor(0x0000C0));  // $BBGGRR
  FView->WriteColor(section, "R_eQSL_Color", TColor(0xC08000));
  const QColor lotw(192, 0, 0);
  const QColor eqsl(0, 128, 192);
  delete FForm.data();
  FForm = new TGridForm(*FModule, FView.get());
  FForm->resize(900, 400);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
  QTableView* grid = FForm->GridLog();
  TLogGridModel* model = FForm->Model();
  ASSERT_TRUE(WaitForGridRows(*model, 0, model->rowCount() - 1));
  // The most frequent colour of each half of a cell (the text and a
  // selection frame are a few pixels only).
  const auto halves = [grid, model](int Row, const char* Field) {
    const QImage cell =
        grid->viewport()->grab(grid->visualRect(model->index(Row, model->ColumnOfField(Field)))).toImage();
    const auto mostOf = [&cell](int Top, int Bottom) {
      QMap<QRgb, int> counts;
      for (int y = Top; y < Bottom; ++y) {
        for (int x = 0; x < cell.width(); ++x) {
          ++counts[cell.pixel(x, y)];
        }
      }
      return QColor(std::max_element(counts.begin(), counts.end()).key());
    };
    return std::make_pair(mostOf(0, cell.height() / 2), mostOf(cell.height() / 2, cell.height()));
  };
  EXPECT_EQ(halves(0, "Call"), std::make_pair(lotw, eqsl));
  EXPECT_EQ(halves(2, "Call"), std::make_pair(model->Colors.RSColor, model->Colors.RSColor)) << "confirmed by none";

  Trigger("Use color for eQSL Cfm");
  EXPECT_FALSE(FView->ReadBool(section, "UseColoreQSLMenu_Checked", true));
  EXPECT_EQ(halves(0, "Call"), std::make_pair(lotw, lotw));
  Trigger("Color of QSL state");
  EXPECT_FALSE(FView->ReadBool(section, "QSLColorMenu_Checked", true));
  EXPECT_NE(halves(0, "Call").first, lotw);
}

// With pictures for the QSL status a True flag shows the received or sent
// picture instead of its check mark; a False flag keeps the check mark.
TEST_F(LogGridTest, QSLFlagsAsPictures)
{
  Trigger("Show picture for QSL status");
  EXPECT_TRUE(FView->ReadBool("GridForm", "QSLPictureMenu_Checked", false));
  EXPECT_EQ(Cell(0, "QSLR", TLogGridModel::QSLPictureRole).toInt(), qpReceived);
  EXPECT_EQ(Cell(1, "QSLS", TLogGridModel::QSLPictureRole).toInt(), qpSent);
  EXPECT_FALSE(Cell(1, "QSLR", TLogGridModel::QSLPictureRole).isValid());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
  QTableView* grid = FForm->GridLog();
  TLogGridModel* model = FForm->Model();
  const auto has = [grid, model](int Row, const char* Field, const QColor& Colour) {
    grid->scrollTo(model->index(Row, model->ColumnOfField(Field)));
    const QImage cell =
        grid->viewport()->grab(grid->visualRect(model->index(Row, model->ColumnOfField(Field)))).toImage();
    for (int y = 0; y < cell.height(); ++y) {
      for (int x = 0; x < cell.width(); ++x) {
        if (cell.pixelColor(x, y) == Colour) {
          return true;
        }
      }
    }
    return false;
  };
  const QColor envelope(255, 255, 224);
  EXPECT_TRUE(has(1, "QSLS", envelope));
  EXPECT_TRUE(has(2, "QSLS", envelope));
  EXPECT_FALSE(has(0, "QSLS", envelope));
  EXPECT_FALSE(has(0, "QSLR", envelope));
}

TEST_F(LogGridTest, SearchPanelChangesTheShownRows)
{
  FForm->ShowSearchPanel();
  Search("ua1");
  EXPECT_EQ(FForm->SearchCallEdit()->text(), "UA1");
  EXPECT_EQ(ShownCalls(), QStringList({"UA1ABC", "DL/UA1ABC/P", "UA1ABCD", "K1UA1", "UA1ABC/P"}));
  FForm->CallAtBeginCheckBox()->setChecked(true);
  EXPECT_FALSE(FForm->UseCallMaskCheckBox()->isChecked());
  EXPECT_EQ(ShownCalls(), QStringList({"UA1ABC", "UA1ABCD", "UA1ABC/P"}));
  FForm->CallAtBeginCheckBox()->setChecked(false);
  EXPECT_EQ(ShownCalls(), QStringList());
  Search("O'BRIEN");
  EXPECT_EQ(ShownCalls(), QStringList({"O'BRIEN"}));
  FForm->CloseSearchPanel();
  EXPECT_EQ(ShownCalls().size(), 6);
  EXPECT_TRUE(FModule->Filter.AdditionalFilters.empty());
}

TEST_F(LogGridTest, TheLogFilterAndTitleClicksShapeTheView)
{
  FModule->Filter.MainFilter.FilterStr = "QSLR = :R";
  FModule->Filter.MainFilter.Params = {TFilterParamData("R", ftBoolean, true)};
  FModule->LogDataSetOpenAndSort(false);
  EXPECT_EQ(ShownCalls(), QStringList({"UA1ABC", "UA1ABCD"}));
  FModule->Filter.ClearMainFilter();
  FForm->SortByColumn(FForm->Model()->ColumnOfField("Call"));
  EXPECT_EQ(ShownCalls(), QStringList({"DL/UA1ABC/P", "K1UA1", "O'BRIEN", "UA1ABC", "UA1ABC/P", "UA1ABCD"}));
  FForm->SortByColumn(FForm->Model()->ColumnOfField("Call"));
  EXPECT_EQ(ShownCalls().first(), "UA1ABCD");
  EXPECT_EQ(FForm->GridLog()->horizontalHeader()->sortIndicatorSection(), FForm->Model()->ColumnOfField("Call"));
}

TEST_F(LogGridTest, CallConditionsOfEveryKind)
{
  struct TCase {
    QString Call;
    TCallMaskType Kind;
    QStringList Found;
  };
  const TCase cases[] = {
      {"DL/UA1ABC/P", cmtExactMatchWithSlashes, {"UA1ABC", "DL/UA1ABC/P", "UA1ABC/P"}},
      {"UA1ABC", cmtExactMatch, {"UA1ABC"}},
      {"UA1", cmtAtBegin, {"UA1ABC", "UA1ABCD", "UA1ABC/P"}},
      {"K1UA1/P", cmtHomeCall, {"K1UA1"}},
      {"ABC/", cmtUseMask, {"DL/UA1ABC/P", "UA1ABC/P"}},
      {"UA%", cmtAtBegin, {}},  // wildcards of the text are literal
      {"", cmtUseMask, {"UA1ABC", "DL/UA1ABC/P", "UA1ABCD", "K1UA1", "UA1ABC/P", "O'BRIEN"}},
  };
  for (const TCase& test : cases) {
    auto filter = std::make_unique<TFilterData>(GetCallMaskCondition(test.Call, test.Kind));
    FModule->Filter.ClearAdditionalFilterStrings();
    FModule->Filter.AddAdditionalFilters(filter);
    FModule->LogDataSetOpenAndSort(false);
    EXPECT_EQ(ShownCalls(), test.Found) << test.Call.toStdString() << " kind " << test.Kind;
  }
}

TEST_F(LogGridTest, QSLMarksReachTheDatabase)
{
  FForm->GoToKey(FForm->Model()->KeyOfRow(3));  // K1UA1
  Trigger("QSL received and sent");
  Trigger("QSL to Print Queue");
  EXPECT_EQ(Stored("QSLR")["K1UA1"].toInt(), 1);
  EXPECT_EQ(Stored("QSLS")["K1UA1"].toInt(), 1);
  EXPECT_EQ(Stored("PrintQueue")["K1UA1"].toString(), "Q");
  EXPECT_EQ(Cell(3, "QSLS", Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(FModule->RecNo(), 3);

  Trigger("QSL received and sent for all QSO with current station");
  FForm->GoToKey(FForm->Model()->KeyOfRow(4));  // UA1ABC/P
  Trigger("Select/unselect QSO");
  FForm->GoToKey(FForm->Model()->KeyOfRow(5));  // O'BRIEN
  Trigger("Select/unselect QSO");
  EXPECT_EQ(FForm->CountSelectedQSO(), 2);
  Trigger("Set as QSL received via Direct");
  EXPECT_EQ(Stored("QSLR_Legend")["O'BRIEN"].toString(), "Direct");
  EXPECT_EQ(Stored("QSLR_Date")["UA1ABC/P"].toDouble(), TodayDateSerial());
  EXPECT_EQ(Stored("QSLR_Legend")["UA1ABC"].toString(), "");

  // Printed cards become sent ones; others keep their print state.
  Trigger("Set printed QSL as send");
  EXPECT_EQ(Stored("PrintQueue")["UA1ABCD"].toString(), "");
  EXPECT_EQ(Stored("QSLS_Date")["UA1ABCD"].toDouble(), TodayDateSerial());
  EXPECT_EQ(Stored("PrintQueue")["DL/UA1ABC/P"].toString(), "Q");
  EXPECT_EQ(Stored("PrintQueue")["O'BRIEN"].toString(), "N");
}

// A failing row stops a change of many QSOs and leaves every QSO as it was.
TEST_F(LogGridTest, AFailedBulkChangeLeavesTheLogAsItWas)
{
  FModule->LogConnection.Execute(
      "CREATE TRIGGER NoO BEFORE UPDATE OF SelectField ON Grid WHEN NEW.Call = 'O''BRIEN' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER NoDelete BEFORE DELETE ON Grid WHEN OLD.Call = 'K1UA1' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(SetAllSelected(*FModule, true), TSqlError);
  EXPECT_EQ(CountSelectedQSO(*FModule), 0);
  FModule->LogConnection.Execute("UPDATE Grid SET SelectField = 1 WHERE Call LIKE 'K%' OR Call LIKE 'UA%'");
  TQSOSave save(*FModule, TQSOSaveSettings());
  EXPECT_THROW(save.DeleteSelectedQSOs(), TSqlError);
  EXPECT_EQ(Stored("Call").size(), 6);
  EXPECT_THROW(SetSelectedQSOFields(*FModule, {{"NoSuchField", 1}}), TSqlError);
  EXPECT_EQ(FModule->LogConnection.InTransaction(), false);
}

TEST_F(LogGridTest, BookmarksAndStatusCounts)
{
  FForm->GoToKey(FForm->Model()->KeyOfRow(2));
  Trigger("BookMark 3");
  FForm->GoToKey(FForm->Model()->KeyOfRow(0));
  FForm->HotKeys(103);
  EXPECT_EQ(FForm->GridLog()->currentIndex().row(), 2);
  TestMessages().Clear();
  FForm->HotKeys(104);
  EXPECT_TRUE(TestMessages().AllText().contains("Wrong BookMark!"));
  TestMessages().Clear();
}

TEST(LogGridCommandsTest, QSLCardsAndStatusText)
{
  EXPECT_EQ(QSLCardCount({"A", "A", "A", "A", "B"}, 3), 3);
  EXPECT_EQ(QSLCardCount({}, 3), 0);
  EXPECT_EQ(QSLCardCount({"A", "A"}, 1), 2);
  EXPECT_EQ(SelectedStatusText(true, true, 5, 3), "Selected 5 QSOs / QSL Count: 3");
  EXPECT_EQ(SelectedStatusText(false, true, 5, 3), "QSL Count: 3");
  EXPECT_EQ(SelectedStatusText(true, false, 5, 3), "Selected 5 QSOs");
}

// The label program gets the form and the ADIF file as two arguments, with
// blanks, quotes and shell characters passed through untouched.
TEST(LogGridCommandsTest, LabelProgramGetsAnArgumentList)
{
  QTemporaryDir dir;
  const QString program = dir.filePath("fake label");
  const QString record = dir.filePath("args.txt");
  QFile script(program);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(
      QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'\n")
          .arg(record)
          .toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString form = dir.filePath("My \"form\"; $(touch x).lxq");
  ASSERT_TRUE(StartLabelProgram(program, form, dir.filePath("Temp/TmpPrint.adi")));
  for (int i = 0; i < 200 && !QFile::exists(record); ++i) {
    QTest::qWait(10);
  }
  QFile result(record);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(result.readAll()), form + "\n" + dir.filePath("Temp/TmpPrint.adi") + "\n");
  EXPECT_FALSE(QFile::exists(dir.filePath("x")));
  EXPECT_FALSE(StartLabelProgram(dir.filePath("missing"), form, "a.adi"));
}

TEST_F(LogGridTest, ColumnLayoutIsKept)
{
  QTableView& grid = *FForm->GridLog();
  QHeaderView* header = grid.horizontalHeader();
  const int call = FForm->Model()->ColumnOfField("Call");
  header->moveSection(header->visualIndex(call), 0);
  header->resizeSection(call, 123);
  header->setSectionHidden(FForm->Model()->ColumnOfField("Mode"), true);
  QFont font = grid.font();
  font.setPointSize(15);
  font.setBold(true);
  grid.setFont(font);
  QPalette palette = grid.palette();
  palette.setColor(QPalette::Base, QColor(10, 20, 30));
  grid.setPalette(palette);
  EXPECT_EQ(SaveGridLayout(grid, *FView, "Layout"), grid.fontMetrics().height());
  EXPECT_EQ(FView->ReadString("Layout", "Column0_FieldName", ""), "Call");
  FView->WriteString("Layout", "Column1_FieldName", "NoSuchField");

  TGridForm* second = new TGridForm(*FModule, nullptr);
  QTableView& other = *second->GridLog();
  const int secondDate = other.horizontalHeader()->logicalIndex(1);
  RestoreGridColumns(other, *FView, "Layout");
  EXPECT_EQ(other.horizontalHeader()->logicalIndex(0), call);
  EXPECT_EQ(other.horizontalHeader()->sectionSize(call), 123);
  EXPECT_TRUE(other.horizontalHeader()->isSectionHidden(second->Model()->ColumnOfField("Mode")));
  EXPECT_EQ(other.font().pointSize(), 15);
  EXPECT_TRUE(other.font().bold());
  EXPECT_EQ(other.palette().color(QPalette::Base), QColor(10, 20, 30));
  EXPECT_EQ(other.verticalHeader()->defaultSectionSize(), other.fontMetrics().height() + 4);
  EXPECT_NE(secondDate, -1);
  EXPECT_EQ(FindGridColumnByTitle(other, "Mode"), second->Model()->ColumnOfField("Mode"));
  EXPECT_EQ(FindGridColumnByTitle(other, "Nothing"), 0);
  delete second;
}

// A log of a few thousand QSOs, read in pages: the rows at the end, in both
// sort directions, after QSOs were added and removed, and pages read ahead
// on the fetcher's own connection agree with the database.
class LogGridPagingTest : public TLogStoreTest {
protected:
  static constexpr int KQSOs = 5000;

  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Paging");
    ASSERT_TRUE(FModule->SetLogName("Paging"));
    {
      TLogBulkInsert bulk(*FModule);
      for (int i = 0; i < KQSOs; ++i) {
        ResetInsertParameters();
        SetValue(*FModule, "Call", CallOf(i));
        SetValue(*FModule, "DateQSO", 45000.0 + i);
        SetValue(*FModule, "TimeQSO", 0.5);
        bulk.Insert();
      }
      bulk.Commit();
    }
    FModule->LogDataSetOpenAndSort(false);
    FModel = std::make_unique<TLogGridModel>(FModule->Rows);
    FCall = FModel->ColumnOfField("Call");
  }
  void TearDown() override
  {
    FModel.reset();
    TLogStoreTest::TearDown();
  }
  static QString CallOf(int I) { return QStringLiteral("P%1").arg(I, 5, 10, QLatin1Char('0')); }
  QString CallAt(int Row) const { return FModel->data(FModel->index(Row, FCall)).toString(); }
  // The calls of the view as the database gives them, in view order.
  QStringList DatabaseCalls()
  {
    QStringList calls;
    TSqlStatement statement = FModule->LogConnection.Prepare(
        QStringLiteral("SELECT Call FROM Paging ORDER BY DateQSO ") + (FModule->Sort.ASC ? "ASC" : "DESC"));
    while (statement.Step()) {
      calls << statement.ColumnText(0);
    }
    return calls;
  }
  void Reopen()
  {
    FModule->LogDataSetOpenAndSort(false);
    FModel->Reload();
  }
  // Every row of First .. Last shows the database's call.
  void ExpectRowsAgree(int First, int Last)
  {
    const QStringList expected = DatabaseCalls();
    ASSERT_EQ(FModel->rowCount(), expected.size());
    for (int row = First; row <= Last; ++row) {
      ASSERT_EQ(CallAt(row), expected[row]) << "row " << row;
    }
  }
  void ExpectTheEndAgrees(int FromEnd) { ExpectRowsAgree(FModel->rowCount() - FromEnd, FModel->rowCount() - 1); }
  // Lets the hand-overs of the pages read ahead arrive.
  void WaitForReadAhead()
  {
    for (int i = 0; i < 100; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(5);
    }
  }

  std::unique_ptr<TLogGridModel> FModel;
  int FCall = -1;
};

TEST_F(LogGridPagingTest, TheLastRowsInBothDirections)
{
  EXPECT_EQ(FModel->rowCount(), KQSOs);
  EXPECT_EQ(CallAt(KQSOs - 1), CallOf(KQSOs - 1));
  EXPECT_EQ(CallAt(0), CallOf(0));
  EXPECT_FALSE(FModel->index(KQSOs, FCall).isValid());
  ExpectTheEndAgrees(300);
  FModule->Sort.ASC = false;
  Reopen();
  EXPECT_EQ(CallAt(KQSOs - 1), CallOf(0));
  ExpectTheEndAgrees(300);
}

TEST_F(LogGridPagingTest, AddedAndRemovedQSOsAtTheEnd)
{
  EXPECT_EQ(CallAt(KQSOs - 1), CallOf(KQSOs - 1));  // pages of the end kept
  ResetInsertParameters();
  SetValue(*FModule, "Call", "NEW1");
  SetValue(*FModule, "DateQSO", 99999.0);
  FModule->ExecuteInsertLogCommand();
  FModule->LogConnection.Execute("DELETE FROM Paging WHERE Call IN ('P04990', 'P04000', 'P00000')");
  // Before the view is reopened a removed QSO shows an empty row; the other
  // rows keep their places.
  FModel->Refresh();
  EXPECT_EQ(CallAt(4990), "");
  EXPECT_EQ(CallAt(4991), CallOf(4991));
  Reopen();
  EXPECT_EQ(FModel->rowCount(), KQSOs - 2);
  EXPECT_EQ(CallAt(KQSOs - 3), "NEW1");
  ExpectTheEndAgrees(1100);
}

TEST_F(LogGridPagingTest, PagesReadAheadMatchTheDatabase)
{
  ASSERT_TRUE(FModel->ReadsAhead());
  const int page = TLogGridModel::PageSize;
  const int ahead = TLogGridModel::ReadAheadPages * page;
  // Showing a row near the end asks for the pages around it.
  const int shown = KQSOs - 3 * page - (KQSOs - 3 * page) % page;
  EXPECT_EQ(CallAt(shown), CallOf(shown));
  WaitForReadAhead();
  EXPECT_EQ(FModel->PagesReadAhead(), 2 * TLogGridModel::ReadAheadPages);
  const int readOnMain = FModel->PagesRead();
  ExpectRowsAgree(shown - ahead, shown + page + ahead - 1);
  EXPECT_EQ(FModel->PagesRead(), readOnMain) << "the pages around were ready";

  // A change after the read-ahead was asked for: the old pages are dropped,
  // also those still on their way.
  FModel->Refresh();
  EXPECT_EQ(CallAt(KQSOs - 3 * page), CallOf(KQSOs - 3 * page));
  FModule->LogConnection.Execute(
      QStringLiteral("UPDATE Paging SET Call = 'CHANGED' WHERE Call = '%1'").arg(CallOf(KQSOs - 2 * page)));
  FModel->Refresh();
  WaitForReadAhead();
  EXPECT_EQ(CallAt(KQSOs - 2 * page), "CHANGED");
}

// The window on the same log: scrolled to the bottom it shows the last QSOs,
// and a search still narrows the rows.
TEST_F(LogGridPagingTest, TheWindowScrollsToTheEndAndSearches)
{
  auto* form = new TGridForm(*FModule, nullptr);
  form->resize(900, 400);
  form->show();
  QTableView* grid = form->GridLog();
  grid->scrollToBottom();
  grid->viewport()->repaint();
  WaitForReadAhead();
  TLogGridModel* model = form->Model();
  const int last = model->rowCount() - 1;
  EXPECT_EQ(model->data(model->index(last, model->ColumnOfField("Call"))).toString(), CallOf(KQSOs - 1));
  EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 2), last);
  form->ShowSearchPanel();
  QTest::keyClicks(form->SearchCallEdit(), "p0499");
  EXPECT_EQ(model->rowCount(), 10);
  EXPECT_EQ(model->data(model->index(9, model->ColumnOfField("Call"))).toString(), CallOf(4999));
  delete form;
}

// A jump to rows not read yet paints them empty at once instead of reading
// on the main thread; their page comes from the fetcher and the rows are
// repainted with their QSOs.
TEST_F(LogGridPagingTest, AJumpPaintsEmptyRowsUntilTheirPageComes)
{
  auto* form = new TGridForm(*FModule, nullptr);
  form->resize(900, 400);
  form->show();
  QTableView* grid = form->GridLog();
  TLogGridModel* model = form->Model();
  const int call = model->ColumnOfField("Call");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  grid->viewport()->repaint();
  // The window opens on the last QSOs.
  ASSERT_TRUE(WaitForGridRows(*model, grid->rowAt(0), grid->rowAt(grid->viewport()->height() - 1)));
  const int readOnMain = model->PagesRead();
  // The text pixels of the call cell of a row: none when it paints empty.
  const auto inkOfCall = [grid, model, call](int Row) {
    const QImage cell = grid->viewport()->grab(grid->visualRect(model->index(Row, call))).toImage();
    int ink = 0;
    for (int y = 0; y < cell.height(); ++y) {
      for (int x = 0; x < cell.width(); ++x) {
        ink += cell.pixel(x, y) != cell.pixel(0, 0) ? 1 : 0;
      }
    }
    return ink;
  };

  const int target = 1000;
  QSignalSpy repainted(model, &QAbstractItemModel::dataChanged);
  grid->scrollTo(model->index(target, call), QAbstractItemView::PositionAtTop);
  grid->viewport()->repaint();
  EXPECT_FALSE(model->RowsReady(target, target));
  EXPECT_EQ(inkOfCall(target), 0);
  EXPECT_EQ(model->PagesRead(), readOnMain) << "no page read on the main thread";
  EXPECT_GE(model->PagesAwaited(), 1);

  ASSERT_TRUE(WaitForGridRows(*model, target, target));
  ASSERT_FALSE(repainted.isEmpty());
  const auto rows = [&repainted](int At) { return repainted.at(At).at(0).value<QModelIndex>().row(); };
  const auto covers = [&](int Row) {
    for (int i = 0; i < repainted.size(); ++i) {
      if (rows(i) <= Row && Row <= repainted.at(i).at(1).value<QModelIndex>().row()) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(covers(target)) << "the rows that came are repainted";
  EXPECT_GT(inkOfCall(target), 0);
  EXPECT_EQ(model->data(model->index(target, call)).toString(), CallOf(target));
  EXPECT_EQ(model->PagesRead(), readOnMain);
  delete form;
}

// A log opened while the middle of its keys is still being read: the window
// shows its last QSOs and a far jump's rows (read by their place in the view)
// at once, and a find afterwards lands on the call.
TEST_F(LogGridPagingTest, ALogOpenedWhileItsKeysLoadScrollsToTheEndAndFindsACall)
{
  TLogRowsHold hold(FModule->Rows);
  FModule->Rows.ReadAtOnce = 100;
  FModule->LogDataSetOpenAndSort(false);
  ASSERT_FALSE(FModule->Rows.AllKeysRead());

  auto* form = new TGridForm(*FModule, nullptr);
  form->resize(900, 400);
  form->show();
  QTableView* grid = form->GridLog();
  TLogGridModel* model = form->Model();
  const int call = model->ColumnOfField("Call");
  grid->scrollToBottom();
  grid->viewport()->repaint();
  const int last = model->rowCount() - 1;
  ASSERT_TRUE(WaitForGridRows(*model, last, last));
  EXPECT_EQ(model->data(model->index(last, call)).toString(), CallOf(KQSOs - 1));

  const int middle = KQSOs / 2;
  grid->scrollTo(model->index(middle, call), QAbstractItemView::PositionAtTop);
  grid->viewport()->repaint();
  ASSERT_TRUE(WaitForGridRows(*model, middle, middle));
  EXPECT_EQ(model->data(model->index(middle, call)).toString(), CallOf(middle));
  EXPECT_FALSE(FModule->Rows.AllKeysRead());

  hold.Release();
  ASSERT_TRUE(FindFirstInDataSet(*FModule, "Call", CallOf(middle + 7), false));
  EXPECT_EQ(FModule->RecNo(), middle + 7);
  ASSERT_TRUE(form->GoToKey(FModule->Rows.KeyAt(middle + 9)));
  EXPECT_EQ(grid->currentIndex().row(), middle + 9);
  delete form;
}
