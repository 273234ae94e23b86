// What the QSO entry's line fields do by their log field, without a window:
// letter case and key filter, the decoder's names, the double-click action,
// and which fields a look-up result fills.

#include "ui/QSOEntryFields.h"
#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"

#include <gtest/gtest.h>

TEST(QSOEntryFieldsTest, EachFieldGetsItsCaseFilterDecoderNameAndDoubleClick)
{
  struct TCase {
    int Field;
    bool StateKeys;
    bool Upper;
    const char* Decoder;
    TEntryDblClickAction DblClick;
  };
  // The built-in field list, as without a data folder of the operator's.
  InitFieldTags(QString());
  const int propagation = GetFieldTagIndex(QStringLiteral("PropagationMode"));
  const int contest = GetFieldTagIndex(QStringLiteral("ContestName"));
  ASSERT_GT(propagation, 0);
  ASSERT_GT(contest, 0);
  const TCase cases[] = {
      {efName, false, false, "Name", edaLastValue},   {efQTH, false, false, "QTH", edaLastValue},
      {efRSTS, false, false, "RSTS", edaLastValue},   {efRSTR, false, false, "RSTR", edaLastValue},
      {efWWLoc, true, true, "Locator", edaLastValue}, {efVia, true, true, "", edaLastValue},
      {efIOTA, true, true, "", edaPickIOTA},          {efMyIOTA, true, true, "", edaPickIOTA},
      {efState, true, true, "", edaPickStateCounty},  {efCounty, false, false, "", edaPickStateCounty},
      {efEMail, false, false, "", edaSendEMail},      {propagation, false, true, "", edaPickPropagationMode},
      {contest, false, false, "", edaSelectContest},  {0, false, false, "", edaNone},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(EntryFieldTakesStateKeys(c.Field), c.StateKeys) << c.Field;
    EXPECT_EQ(EntryFieldIsUpperCase(c.Field), c.Upper) << c.Field;
    EXPECT_EQ(EntryDecoderFieldName(c.Field), QLatin1String(c.Decoder)) << c.Field;
    EXPECT_EQ(EntryFieldDblClickAction(c.Field), c.DblClick) << c.Field;
  }
  EXPECT_TRUE(EntryFieldIsCapitalised(efName, false));
  EXPECT_TRUE(EntryFieldIsCapitalised(efQTH, true));
  EXPECT_FALSE(EntryFieldIsCapitalised(efQTH, false));
  // Texts are cut to the column; a field without a column takes any length.
  const int size = EntryFieldMaxLength(efName);
  ASSERT_GT(size, 0);
  EXPECT_EQ(EntryFieldText(efName, QString(size + 5, u'a')).size(), size);
  EXPECT_EQ(EntryFieldText(NextCallTag, QString(300, u'a')).size(), 300);
}

TEST(QSOEntryFieldsTest, LookupFillsEmptyFieldsAndLeavesThePortableCallsPlace)
{
  TEntryLookupResult result;
  result.Name = QStringLiteral("John");
  result.QTH = QStringLiteral("Boston");
  result.WWLoc = QStringLiteral("FN42");
  const auto fields = [](const std::vector<TEntryLookupFill>& Fills) {
    std::vector<int> list;
    for (const TEntryLookupFill& fill : Fills) {
      // Only the e-mail overwrites, and it also empties the field.
      EXPECT_EQ(fill.OnlyIfEmpty, fill.Field != efEMail) << fill.Field;
      list.push_back(fill.Field);
    }
    return list;
  };
  EXPECT_EQ(fields(EntryLookupFills(result, false)), (std::vector<int>{efName, efEMail, efQTH, efWWLoc}));
  EXPECT_EQ(fields(EntryLookupFills(result, true)), (std::vector<int>{efName, efEMail}));
}
