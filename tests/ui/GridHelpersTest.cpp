// The grid helpers on a real log and real widgets: the SELECT of a log query,
// the search of a field's text in the log view, the sort column's mark, the
// scroll bar beside a grid, the font choice and menus filled from a list.

#include "contest/statistic/SelectPeriodUnit.h"
#include "logstore/LogDataModule.h"
#include "tests/logstore/LogStoreFixture.h"
#include "ui/GridHelpers.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// View order is date order.
const TFixtureQSO SearchQSOs[] = {
    {"UA1ABC", 45000, 0.5, "CW", "", ""},      {"DL1XX", 45001, 0.5, "SSB", "", ""},
    {"UA1ABCD", 45002, 0.5, "cw", "", ""},     {"ua1abc", 45003, 0.5, "FT8", "", ""},
    {"UA1_X", 45004, 0.5, "CW", "", ""},       {"O'BRIEN", 45005, 0.5, "SSB", "", ""},
    {"DL/UA1ABC/P", 45006, 0.5, "CW", "", ""},
};

}  // namespace

// Gives each test a log table named "Search" holding the seven SearchQSOs. FModule and FView come
// from the base fixture. The query tests run the built SELECT through RunSelect, while the search
// tests move the module's cursor and read it back through CurrentCall.
class GridHelpersTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    // The base set-up runs first because the lines below already use FModule.
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Search");
    ASSERT_TRUE(FModule->SetLogName("Search"));
    // AddQSO is given no log name, so "Search" has to be the module's active log by now. The view
    // is opened after the loop, when all rows are stored.
    for (const TFixtureQSO& qso : SearchQSOs) {
      AddQSO(*FModule, qso);
    }
    FModule->LogDataSetOpenAndSort(false);
  }

  QStringList RunSelect(const TLogSelectSQL& Select)
  {
    // Runs the statement on the module's own connection with its bound values, so a test checks
    // the rows found and not just the SQL text.
    TSqlStatement statement = PrepareLogSelect(FModule->LogConnection, Select);
    // The field's tag index serves as the column number, which holds only while the SELECT lists
    // its columns in field tag order.
    const int call = GetFieldTagIndex(QStringLiteral("Call"));
    QStringList calls;
    while (statement.Step()) {
      calls << statement.ColumnText(call);
    }
    return calls;
  }
  // RecNo counts from 0, so it indexes the list of calls directly. value() gives an empty string
  // for a position outside the list.
  QString CurrentCall() { return ViewCalls(*FModule).value(FModule->RecNo()); }
};

TEST_F(GridHelpersTest, BuildLogSelectSQLQuotesNamesAndBindsValues)
{
  // Only the start of the period is switched on. Day 45004 itself belongs to it: of the four calls
  // beginning with UA1, those of 45000, 45002 and 45003 drop out and UA1_X of 45004 stays.
  const TDatePeriod from45004(true, 45004, false, 0);
  struct TCase {
    QString Call;
    TCallMaskType Kind;
    QString Tail;
    const TDatePeriod* Period;
    QStringList Expected;
  };
  // The slash case finds UA1ABC in either letter case besides the full call, but not UA1ABCD.
  // "UA1_" must find UA1_X alone; as a LIKE wildcard the underscore would also match UA1ABC. In
  // the sort by Call, letters compare as lower case, so "_" (95) comes before "a" (97) and UA1_X
  // precedes UA1ABC; the date then puts UA1ABC before ua1abc. The last tail starts with a
  // condition instead of ORDER BY and still has to give a valid statement.
  const TCase cases[] = {
      {"O'BRIEN", cmtExactMatch, "", nullptr, {"O'BRIEN"}},
      {"DL/UA1ABC/P", cmtExactMatchWithSlashes, " ORDER BY DateQSO", nullptr, {"UA1ABC", "ua1abc", "DL/UA1ABC/P"}},
      {"UA1", cmtAtBegin, " ORDER BY DateQSO", &from45004, {"UA1_X"}},
      {"UA1_", cmtAtBegin, "", nullptr, {"UA1_X"}},
      {"",
       cmtExactMatch,
       " ORDER BY Call, DateQSO",
       nullptr,
       {"DL/UA1ABC/P", "DL1XX", "O'BRIEN", "UA1_X", "UA1ABC", "ua1abc", "UA1ABCD"}},
      {"", cmtExactMatch, "Mode = 'SSB' ORDER BY DateQSO", nullptr, {"DL1XX", "O'BRIEN"}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Call.toStdString() + test.Tail.toStdString());
    const TLogSelectSQL select =
        BuildLogSelectSQL(*FModule, "Search", test.Call, test.Tail, false, test.Period, test.Kind);
    EXPECT_TRUE(select.CommandText.startsWith(LogSelectString("Search")));
    // Each QString contains the empty string, so the check that the call is bound and not written
    // into the SQL makes sense only for a real call.
    if (!test.Call.isEmpty()) {
      EXPECT_FALSE(select.CommandText.contains(test.Call));
    }
    EXPECT_EQ(RunSelect(select), test.Expected);
  }
  // A log name is quoted, never spliced in as SQL.
  EXPECT_TRUE(BuildLogSelectSQL(*FModule, "My Log", "", "", false, nullptr, cmtExactMatch)
                  .CommandText.endsWith(" FROM \"My Log\""));
}

TEST_F(GridHelpersTest, BuildLogSelectSQLOnTheActiveLogAddsItsMainFilter)
{
  // The filter brings its own named parameter, which must reach the statement together with the
  // values bound for the call.
  FModule->Filter.MainFilter.FilterStr = "Mode = :MainMode";
  FModule->Filter.MainFilter.Params = {{"MainMode", ftString, "CW"}};
  // Both expected QSOs are older than 45005, so they are found only if the period is left out when
  // the main filter is used.
  const TDatePeriod ignored(true, 45005, false, 0);
  const TLogSelectSQL select =
      BuildLogSelectSQL(*FModule, "Search", "UA1", " ORDER BY DateQSO", true, &ignored, cmtAtBegin);
  EXPECT_TRUE(select.CommandText.startsWith(FModule->SelectString + " WHERE Mode = :MainMode AND "));
  // UA1ABCD is missing because its mode is "cw" and the filter's comparison respects letter case;
  // ua1abc is missing because it is FT8.
  EXPECT_EQ(RunSelect(select), QStringList({"UA1ABC", "UA1_X"}));
  // Another log than the active one gets no main filter.
  EXPECT_FALSE(
      BuildLogSelectSQL(*FModule, "Other", "UA1", "", true, nullptr, cmtAtBegin).CommandText.contains(":MainMode"));
}

TEST_F(GridHelpersTest, FindMovesThroughTheViewWithoutWrapping)
{
  // Equal ignores letter case; the search stops at either end.
  ASSERT_TRUE(FindFirstInDataSet(*FModule, "Call", "UA1ABC", false));
  EXPECT_EQ(FModule->RecNo(), 0);
  // The search goes from row 0 to row 3. Row 2, UA1ABCD, is passed over because the last argument
  // asks for an equal text, not a beginning.
  ASSERT_TRUE(FindNextInDataSet(*FModule, "Call", "UA1ABC", false));
  EXPECT_EQ(CurrentCall(), "ua1abc");
  EXPECT_FALSE(FindNextInDataSet(*FModule, "Call", "UA1ABC", false));
  // A failed search leaves the cursor on the last match, so the next search still starts from row
  // 3.
  EXPECT_EQ(CurrentCall(), "ua1abc");
  ASSERT_TRUE(FindPriorInDataSet(*FModule, "Call", "UA1ABC", false));
  EXPECT_EQ(FModule->RecNo(), 0);
  EXPECT_FALSE(FindPriorInDataSet(*FModule, "Call", "UA1ABC", false));
  EXPECT_EQ(FModule->RecNo(), 0);

  // Begins-with, with "_" matched as itself, and on another text field.
  ASSERT_TRUE(FindNextInDataSet(*FModule, "Call", "UA1ABC", true));
  EXPECT_EQ(CurrentCall(), "UA1ABCD");
  ASSERT_TRUE(FindFirstInDataSet(*FModule, "Call", "UA1_", true));
  EXPECT_EQ(CurrentCall(), "UA1_X");
  // Starts from UA1_X in row 4, whose own mode is CW. The current row is not examined: row 3 is
  // FT8, and row 2 is the match.
  ASSERT_TRUE(FindPriorInDataSet(*FModule, "Mode", "cw", false));
  EXPECT_EQ(CurrentCall(), "UA1ABCD");
  ASSERT_TRUE(FindFirstInDataSet(*FModule, "Call", "O'B", true));
  EXPECT_EQ(CurrentCall(), "O'BRIEN");

  // Nothing found, or no such field: the cursor stays.
  EXPECT_FALSE(FindFirstInDataSet(*FModule, "Call", "K1", true));
  EXPECT_FALSE(FindFirstInDataSet(*FModule, "NoSuchField", "UA1", true));
  // A field name cannot be bound like a value, so one that carries SQL must be refused as an
  // unknown field.
  EXPECT_FALSE(FindFirstInDataSet(*FModule, "Call\" OR 1=1 --", "UA1", true));
  EXPECT_EQ(CurrentCall(), "O'BRIEN");

  // Field names respect letter case, unlike the texts searched for.
  EXPECT_TRUE(DataSetHasField(FModule->Rows, "Call"));
  EXPECT_FALSE(DataSetHasField(FModule->Rows, "call"));
}

namespace {

// A plain table view over a model of Rows rows titled Call, DateQSO, Mode.
struct TTestGrid {
  explicit TTestGrid(int Rows) : Model(Rows, 3)
  {
    Model.setHorizontalHeaderLabels({"Call", "DateQSO", "Mode"});
    Grid.setModel(&Model);
  }
  // Declared before Grid, so the view is destroyed first and does not outlive its model.
  QStandardItemModel Model;
  QTableView Grid;
};

}  // namespace

TEST(GridHelpersGuiTest, MarkSortColumnColoursItsTitleAndSetsTheMarker)
{
  TTestGrid test(3);
  TGridTitleHeader* header = InstallGridTitleHeader(test.Grid);
  // A second installation returns the header already there, so repeated calls do not lose its
  // marks and looks.
  EXPECT_EQ(InstallGridTitleHeader(test.Grid), header);
  test.Grid.show();

  ASSERT_TRUE(MarkSortColumn(test.Grid, "Mode", false, false));
  EXPECT_EQ(header->MarkedSection(), 2);
  EXPECT_EQ(header->sortIndicatorSection(), 2);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(header->isSortIndicatorShown());
  const TGridTitleLook marked = header->TitleLook(2);
  EXPECT_EQ(marked.Background, QColor(Qt::blue));
  EXPECT_EQ(marked.Text, QColor(Qt::yellow));
  EXPECT_TRUE(marked.Bold);
  const TGridTitleLook plain = header->TitleLook(0);
  EXPECT_EQ(plain.Background, QColor(192, 192, 192));
  EXPECT_EQ(plain.Text, QColor(Qt::black));
  EXPECT_FALSE(plain.Bold);
  // Painting the header into a pixmap runs its drawing code, which the look checks above do not
  // need.
  EXPECT_FALSE(header->grab().isNull());

  // The last argument hides the sort arrow; the coloured title still moves to the new column.
  ASSERT_TRUE(MarkSortColumn(test.Grid, "Call", true, true));
  EXPECT_EQ(header->MarkedSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_FALSE(header->isSortIndicatorShown());

  // An unknown column also removes the earlier mark, leaving no section marked.
  EXPECT_FALSE(MarkSortColumn(test.Grid, "Band", true, false));
  EXPECT_EQ(header->MarkedSection(), -1);
}

TEST_F(GridHelpersTest, ColumnLookIsKeptWithTheLayout)
{
  TTestGrid first(3);
  TGridTitleHeader* header = InstallGridTitleHeader(first.Grid);
  QFont big = first.Grid.font();
  big.setPointSize(30);
  QFont italic = first.Grid.font();
  italic.setItalic(true);
  // The look belongs to logical column 2, so it stays with Mode when the next line moves that
  // column to the front.
  header->SetColumnLook(2, {QString("Mode of QSO"), italic, big, QColor(1, 2, 3), 2});
  header->moveSection(2, 0);
  // The returned height is that of the 30-point column font, larger than the grid's own. The saved
  // keys are numbered by position on screen: after the move Mode is Column0 and Call is Column1.
  EXPECT_EQ(SaveGridLayout(first.Grid, *FView, "Looks"), QFontMetrics(big).height());
  EXPECT_EQ(FView->ReadString("Looks", "Column0_FieldName", ""), "Mode");
  EXPECT_EQ(FView->ReadString("Looks", "Column0_Title", ""), "Mode of QSO");
  EXPECT_EQ(FView->ReadInteger("Looks", "Column0_Alignment", -1), 2);
  EXPECT_EQ(FView->ReadString("Looks", "Column1_Title", ""), "Call");

  // A fresh grid in the model's order, so the order and looks found below can only come from the
  // saved layout.
  TTestGrid second(3);
  TGridTitleHeader* titles = InstallGridTitleHeader(second.Grid);
  EXPECT_EQ(RestoreGridColumns(second.Grid, *FView, "Looks"), QFontMetrics(big).height());
  EXPECT_EQ(titles->logicalIndex(0), 2);
  EXPECT_EQ(titles->TitleText(2), "Mode of QSO");
  EXPECT_TRUE(titles->TitleFont(2).italic());
  const TGridColumnLook look = titles->ColumnLook(2);
  // Stops the test here if one is missing, since the lines below dereference these optionals.
  ASSERT_TRUE(look.Font && look.Color && look.Alignment);
  EXPECT_EQ(look.Font->pointSize(), 30);
  EXPECT_EQ(*look.Color, QColor(1, 2, 3));
  EXPECT_EQ(*look.Alignment, 2);

  // A new grid font reaches every column and title again.
  SetGridFontChooser([](QFont& Font, QWidget*) {
    Font.setPointSize(9);
    return true;
  });
  EXPECT_TRUE(ChooseGridFont(second.Grid));
  // The chooser is shared beyond this grid, so it is reset before other tests run.
  SetGridFontChooser(nullptr);
  // The new font clears the column's and title's own fonts but keeps the title text.
  EXPECT_FALSE(titles->ColumnLook(2).Font.has_value());
  EXPECT_FALSE(titles->TitleFont(2).italic());
  EXPECT_EQ(titles->TitleText(2), "Mode of QSO");
}

TEST(GridHelpersGuiTest, ScrollBarMovesTheGridByLinesPagesAndTracking)
{
  TTestGrid test(100);
  // Without this a horizontal scroll bar could take part of the viewport's height.
  test.Grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  test.Grid.verticalHeader()->setDefaultSectionSize(20);
  test.Grid.resize(300, 400);
  test.Grid.show();
  // A viewport of 25 whole rows (and a part of one).
  test.Grid.resize(300, test.Grid.height() - test.Grid.viewport()->height() + 25 * 20 + 10);
  // 510 / 20 gives 25 whole rows, the page size that the steps below count on.
  ASSERT_EQ(test.Grid.viewport()->height(), 510);
  QScrollBar bar(Qt::Vertical);
  bar.setRange(0, 99);
  // Passed to each call and updated by it: a page down takes it from 0 to 25, a line up to 24.
  int pos = 0;
  test.Grid.setCurrentIndex(test.Model.index(0, 1));

  ScrollGridByScrollBar(bar, test.Grid, pos, scPageDown);
  EXPECT_EQ(test.Grid.currentIndex().row(), 25);
  EXPECT_EQ(test.Grid.currentIndex().column(), 1);
  EXPECT_EQ(pos, 25);
  EXPECT_EQ(bar.value(), 25);
  ScrollGridByScrollBar(bar, test.Grid, pos, scLineUp);
  EXPECT_EQ(pos, 24);
  // For tracking, the caller puts the wanted row in pos first and the grid follows it.
  pos = 70;
  ScrollGridByScrollBar(bar, test.Grid, pos, scTrack);
  EXPECT_EQ(test.Grid.currentIndex().row(), 70);
  ScrollGridByScrollBar(bar, test.Grid, pos, scPageDown);
  // The first page goes from 70 to 95; the second would reach 120 and stops at the last row, 99.
  ScrollGridByScrollBar(bar, test.Grid, pos, scPageDown);
  EXPECT_EQ(pos, 99);
  ScrollGridByScrollBar(bar, test.Grid, pos, scEndScroll);
  EXPECT_EQ(pos, 99);
  ScrollGridByScrollBar(bar, test.Grid, pos, scTop);
  EXPECT_EQ(test.Grid.currentIndex().row(), 0);
  EXPECT_EQ(ScrollCodeOfSliderAction(QAbstractSlider::SliderPageStepAdd), scPageDown);
}

TEST(GridHelpersGuiTest, ChooseGridFontGivesTitlesThePlainFontAndKeepsWidths)
{
  TTestGrid test(3);
  test.Grid.horizontalHeader()->resizeSection(1, 77);
  // A chooser that answers false stands for a cancelled dialog, which must leave the font as it
  // was.
  SetGridFontChooser([](QFont&, QWidget*) { return false; });
  const QFont before = test.Grid.font();
  EXPECT_FALSE(ChooseGridFont(test.Grid));
  EXPECT_EQ(test.Grid.font(), before);

  SetGridFontChooser([](QFont& Font, QWidget*) {
    Font.setPointSize(20);
    Font.setBold(true);
    return true;
  });
  EXPECT_TRUE(ChooseGridFont(test.Grid));
  SetGridFontChooser(nullptr);
  EXPECT_EQ(test.Grid.font().pointSize(), 20);
  EXPECT_TRUE(test.Grid.font().bold());
  EXPECT_EQ(test.Grid.horizontalHeader()->font().pointSize(), 20);
  // Titles take the size of the chosen font but not its bold style.
  EXPECT_FALSE(test.Grid.horizontalHeader()->font().bold());
  EXPECT_EQ(test.Grid.horizontalHeader()->sectionSize(1), 77);
  // Rows must grow with the 20-point font, or its text would be cut off.
  EXPECT_GT(test.Grid.verticalHeader()->defaultSectionSize(), QFontMetrics(before).height() + 4);

  SetGridColorChooser([](QColor& Color, QWidget*) {
    Color = QColor(1, 2, 3);
    return true;
  });
  EXPECT_TRUE(ChooseGridEvenRowColor(test.Grid));
  SetGridColorChooser(nullptr);
  EXPECT_EQ(test.Grid.palette().color(QPalette::AlternateBase), QColor(1, 2, 3));
}

TEST(GridHelpersGuiTest, FillMenuFromListReplacesTheItems)
{
  QMenu menu;
  QStringList clicked;
  const auto onClick = [&clicked](QAction* Item) { clicked << Item->text(); };
  // With 2 as the third argument the items are checkable and exclude each other, so triggering 80M
  // unchecks 40M; with 0, as below, they are plain.
  FillMenuFromList({"20M", "40M", "80M"}, menu, 2, onClick);
  ASSERT_EQ(menu.actions().size(), 3);
  for (QAction* item : menu.actions()) {
    EXPECT_TRUE(item->isCheckable());
  }
  menu.actions()[1]->trigger();
  menu.actions()[2]->trigger();
  EXPECT_EQ(clicked, QStringList({"40M", "80M"}));
  EXPECT_FALSE(menu.actions()[1]->isChecked());
  EXPECT_TRUE(menu.actions()[2]->isChecked());

  FillMenuFromList({"CW"}, menu, 0, onClick);
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0]->text(), "CW");
  EXPECT_FALSE(menu.actions()[0]->isCheckable());
  // The group of the first filling must be gone at once, as no event loop runs here to carry out a
  // deferred deletion.
  EXPECT_TRUE(menu.findChildren<QActionGroup*>().isEmpty());
}
