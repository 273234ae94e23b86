/*
 * Checks the global field table, from which come SQL column types, ADIF names, the select template
 * and the fields of a log dataset, and then the dataset itself. The table is shared state: every
 * test starts by initialising it against a data directory of its own, may override names from an
 * INI file, and may bind pointers in it to local records or datasets. Those pointers have to be
 * cleared again before the next test. The dataset tests build on the same setup and add handlers
 * that record what the dataset calls and in which order. Many checks address fields by position,
 * so inserting or moving a table row breaks them.
 */
#include "logstore/FieldTags.h"

#include "Utils/StringUtils.h"
#include "logstore/LogDataSet.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class FieldTagsTest : public testing::Test {
protected:
  void SetUp() override { InitFieldTags(DataDir.path()); }

  // Only writes the file; the table changes when the caller runs LoadFieldTagADIFNames afterwards.
  // The QFile closes on return, so the loader finds the whole text. A failed ASSERT here leaves
  // this helper but not the calling test.
  void WriteAdifIni(const QByteArray& Text)
  {
    QDir().mkpath(DataDir.filePath(QStringLiteral("INI")));
    QFile file(DataDir.filePath(QStringLiteral("INI/ADIF.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
  }

  // Returns a reference into the global table, so a caller sees the values of the latest load. An
  // unknown name gives index -1: the failure is recorded, and the clamp to 0 returns the first row
  // instead of letting at() throw on a huge index.
  static const TFieldTag& Tag(const char* Name)
  {
    const int index = GetFieldTagIndex(QLatin1String(Name));
    EXPECT_GE(index, 0) << Name;
    return FieldTags.at(size_t(std::max(index, 0)));
  }

  QTemporaryDir DataDir;
};

// ---- The table ------------------------------------------------------------------

TEST_F(FieldTagsTest, TableIsConsistent)
{
  // Fatal, because later checks rely on fixed positions, such as 99 for User20 and 100 to 103 for
  // the calculated fields.
  ASSERT_EQ(GetFieldTagCount(), 100);
  const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  QSet<QString> names;
  QSet<QByteArray> adifNames;
  for (int i = 0; i < GetFieldTagCount(); ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    SCOPED_TRACE(tag.FieldName.toStdString());
    EXPECT_TRUE(identifier.match(tag.FieldName).hasMatch());
    // GetFieldTagIndex tells upper from lower case, so it would accept two names that differ in
    // case alone; the lower-cased set catches them.
    EXPECT_FALSE(names.contains(tag.FieldName.toLower())) << "column names must differ without case";
    names.insert(tag.FieldName.toLower());
    EXPECT_EQ(GetFieldTagIndex(tag.FieldName), i);
    // A size above zero and the string type imply each other: Call has 50, Freq has 0.
    EXPECT_EQ(tag.Size > 0, tag.DataType == ftString);
    EXPECT_NE(tag.DataType, ftUnknown);
    EXPECT_FALSE(GetFieldTagSQLType(i).isEmpty());
    // In the shipped table a field is read and written under one name; only an INI override makes
    // the two differ.
    EXPECT_EQ(tag.FromADIFName, tag.ToADIFName);
    // Fields without an ADIF name share the empty string, so they are left out of the uniqueness
    // check.
    if (!tag.ToADIFName.isEmpty()) {
      EXPECT_FALSE(adifNames.contains(tag.ToADIFName));
      adifNames.insert(tag.ToADIFName);
      EXPECT_EQ(tag.ToADIFName, tag.ToADIFName.toUpper());
    }
    // Exported fields are visible and have a name; APP_ fields stay inside.
    if (tag.ExportToADIFFile) {
      EXPECT_TRUE(tag.ADIFVisible);
      EXPECT_FALSE(tag.ToADIFName.isEmpty());
      EXPECT_FALSE(tag.ToADIFName.startsWith("APP_"));
    }
    // Both pointers lead into objects owned by others, so they stay null until a record or a
    // dataset is bound.
    EXPECT_EQ(tag.Param, nullptr);
    EXPECT_EQ(tag.DataBaseField, nullptr);
  }
  EXPECT_EQ(Tag("KeyField").DataType, ftInteger);
  EXPECT_EQ(GetFieldTagSQLType(0), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
  EXPECT_EQ(GetFieldTagSQLType(1), QStringLiteral("TEXT COLLATE NOCASE"));
  EXPECT_EQ(GetFieldTagSQLType(GetFieldTagIndex(QStringLiteral("QSLR"))), QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
  EXPECT_EQ(GetFieldTagSQLType(GetFieldTagIndex(QStringLiteral("DateQSO"))), QStringLiteral("REAL"));
  EXPECT_EQ(GetFieldTagSQLType(GetFieldTagIndex(QStringLiteral("Address"))), QStringLiteral("TEXT"));
  EXPECT_EQ(Tag("ITU").ToADIFName, "ITUZ");
  EXPECT_FALSE(Tag("ClublogR").ExportToADIFFile);
}

TEST_F(FieldTagsTest, LookupsByName)
{
  EXPECT_EQ(GetFieldTagIndex(QStringLiteral("call")), -1);
  EXPECT_EQ(GetFieldTagIndex(QStringLiteral("Call")), 1);
  EXPECT_EQ(GetFieldTagIndex(QStringLiteral("User20")), 99);
  EXPECT_EQ(GetFieldTagName(63), QStringLiteral("Country"));
  EXPECT_EQ(GetFieldTagDataType(QStringLiteral("Freq")), ftFloat);
  EXPECT_EQ(GetFieldTagDataType(QStringLiteral("freq")), ftUnknown);
  EXPECT_EQ(GetFieldTagSize(QStringLiteral("Call")), 50);
  EXPECT_EQ(GetFieldTagSize(QStringLiteral("Freq")), 0);
  // A size of 0 stands for a field that is not a string as well as for an unknown name, so it
  // can't be used to test whether a field exists.
  EXPECT_EQ(GetFieldTagSize(QStringLiteral("Nope")), 0);
  for (const char* name : {"KeyField", "BandType", "Color"}) {
    EXPECT_TRUE(IsHiddenLogField(QLatin1String(name))) << name;
  }
  EXPECT_FALSE(IsHiddenLogField(QStringLiteral("Call")));
}

TEST_F(FieldTagsTest, SelectTemplateListsEveryNameWithoutBlanks)
{
  EXPECT_TRUE(FieldTagsSelectTemplate.startsWith(QStringLiteral("SELECT KeyField,Call,DateQSO,TimeQSO,Freq,")));
  EXPECT_TRUE(FieldTagsSelectTemplate.endsWith(QStringLiteral(",User19,User20 FROM %LOGNAME%")));
  // 100 names need 99 commas. The three blanks are the one after SELECT and the two around FROM,
  // which leaves none in the name list.
  EXPECT_EQ(FieldTagsSelectTemplate.count(QLatin1Char(',')), 99);
  EXPECT_EQ(FieldTagsSelectTemplate.count(QLatin1Char(' ')), 3);
}

TEST_F(FieldTagsTest, AdifIniOverridesOnlyVisibleFields)
{
  // Each section is named after a field and replaces just the keys it gives. The Booleans are
  // spelled in several ways on purpose, and the last four sections name fields that must ignore
  // their overrides.
  WriteAdifIni(
      "[WWLoc]\nToADIFName=gridsquare\nFromADIFName=Grid\n"
      "[Name]\nExportToADIFFile=False\n"
      "[Info]\nSendToServers=0\n"
      "[ClublogR]\nExportToADIFFile=true\nToADIFName=clublog_qsl_rcvd\n"
      "[Call]\nExportToADIFFile=maybe\n"
      "[KeyField]\nToADIFName=KEY\nExportToADIFFile=True\n"
      "[SelectField]\nToADIFName=SEL\n[FlagNumer]\nToADIFName=FLAG\n[Photo]\nToADIFName=PHOTO\n");
  LoadFieldTagADIFNames(DataDir.path());
  // Names are stored in upper case however the INI file spells them, which keeps the rule checked
  // for the shipped table.
  EXPECT_EQ(Tag("WWLoc").ToADIFName, "GRIDSQUARE");
  EXPECT_EQ(Tag("WWLoc").FromADIFName, "GRID");
  EXPECT_FALSE(Tag("Name").ExportToADIFFile);
  // The export and server flags are independent: switching off one leaves the other as shipped.
  EXPECT_TRUE(Tag("Name").SendToServers);
  EXPECT_FALSE(Tag("Info").SendToServers);
  EXPECT_TRUE(Tag("ClublogR").ExportToADIFFile);
  EXPECT_EQ(Tag("ClublogR").ToADIFName, "CLUBLOG_QSL_RCVD");
  // The section sets only ToADIFName, so the name used for reading keeps its shipped value.
  EXPECT_EQ(Tag("ClublogR").FromADIFName, "APP_ZELQO_CLUBLOGR");
  EXPECT_TRUE(Tag("Call").ExportToADIFFile);  // a bad Boolean keeps the value
  EXPECT_EQ(Tag("KeyField").ToADIFName, "");
  EXPECT_FALSE(Tag("KeyField").ExportToADIFFile);
  EXPECT_EQ(Tag("SelectField").ToADIFName, "");
  EXPECT_EQ(Tag("FlagNumer").ToADIFName, "");
  EXPECT_EQ(Tag("Photo").ToADIFName, "");
  // Initialising again starts from the shipped table.
  QFile::remove(DataDir.filePath(QStringLiteral("INI/ADIF.ini")));
  InitFieldTags(DataDir.path());
  EXPECT_EQ(Tag("WWLoc").FromADIFName, "GRIDSQUARE");
  EXPECT_TRUE(Tag("Name").ExportToADIFFile);
}

TEST_F(FieldTagsTest, LegacyEntryCodes)
{
  const std::pair<int, const char*> cases[] = {{1, "Call"},           {5, "Mode"},      {6, "BandADIF"},
                                               {101, "RSTS"},         {102, "RSTR"},    {125, "QSOVerifiedBy"},
                                               {136, "ContestMults"}, {146, "SubMode"}, {190, "PrintQueue"}};
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(GetFieldTagName(LegacyEntryCodeToFieldIndex(code)), QLatin1String(name)) << code;
  }
  // Codes without a field, including negative ones and gaps such as 107, give index 0. That is the
  // key's position, so callers can't take 0 for an ordinary field.
  for (int code : {0, 7, 107, 147, 189, 191, -1}) {
    EXPECT_EQ(LegacyEntryCodeToFieldIndex(code), 0) << code;
  }
}

TEST_F(FieldTagsTest, InsertParametersResetByType)
{
  TLogRecord values;
  // A visible old value in every slot shows which slots the reset writes and which it leaves
  // alone.
  values.fill(QStringLiteral("old"));
  // Binds each tag's Param to the slot of the same index in values. ResetInsertParameters has no
  // argument and works through these pointers, so binding has to come first and values has to
  // outlive its use.
  SetFieldTagParams(values);
  ResetInsertParameters();
  EXPECT_EQ(values[0], QVariant(QStringLiteral("old")));  // the key is never touched
  EXPECT_EQ(values[1].typeId(), QMetaType::QString);
  EXPECT_EQ(values[1].toString(), QString());
  // The QSLR column is declared NOT NULL, so a flag is reset to false, while numbers and memos are
  // reset to no value at all.
  EXPECT_EQ(values[size_t(GetFieldTagIndex(QStringLiteral("QSLR")))], QVariant(false));
  EXPECT_FALSE(values[size_t(GetFieldTagIndex(QStringLiteral("Freq")))].isValid());
  EXPECT_FALSE(values[size_t(GetFieldTagIndex(QStringLiteral("Address")))].isValid());  // memo
  *FieldTags[7].Param = QStringLiteral("CW");
  EXPECT_EQ(values[7].toString(), QStringLiteral("CW"));
  // The table outlives the local record, so its pointers must not be left behind.
  for (TFieldTag& tag : FieldTags) {
    tag.Param = nullptr;
  }
}

// ---- The log dataset ---------------------------------------------------------

class LogDataSetTest : public FieldTagsTest {
protected:
  void SetUp() override
  {
    FieldTagsTest::SetUp();
    Handlers.LogDataSetCallChange = [this](TLogField& F) { Changes.append(F.FieldName); };
    // Sharing one recorder puts changes of QSL fields and of other fields into a single list, in
    // the order they happened.
    Handlers.LogDataSetOnQSLFieldChange = Handlers.LogDataSetCallChange;
    // The prefixes show whether a text was asked for display (D:) or for editing (E:).
    Handlers.LogDataSetDateGetText = [](TLogField& F, QString& Text, bool Display) {
      Text = (Display ? QStringLiteral("D:") : QStringLiteral("E:")) + F.AsString();
    };
    Handlers.LogDataSetFreqGetText = [](TLogField& F, QString& Text, bool) {
      Text = QString::number(F.Value().toDouble() * 1000, 'f', 1);
    };
    // Inverse of the handler above: the field holds MHz and the text kHz, so 7.074 is shown as
    // 7074.0 and a typed 7074 is stored as 7.074.
    Handlers.LogDataSetFreqSetText = [](TLogField& F, const QString& Text) { F.SetValue(Text.toDouble() / 1000); };
    Handlers.LogDataSetCalcFields = [this](TLogDataSet& D) {
      ++Calculations;
      D.FindField(QStringLiteral("QSL_R"))
          ->SetValue(D.FindField(QStringLiteral("QSLR"))->Value().toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
    };
  }
  // A main dataset stores the addresses of its fields in the global table. The datasets are local
  // to the test body and already destroyed here, so the pointers are cleared before another test
  // can follow them.
  void TearDown() override
  {
    for (TFieldTag& tag : FieldTags) {
      tag.DataBaseField = nullptr;
    }
  }

  TLogDataSetHandlers Handlers;
  QStringList Changes;
  int Calculations = 0;
};

TEST_F(LogDataSetTest, FieldsHandlersAndMainDataSet)
{
  TLogDataSet main;
  TLogDataSet other;
  CreateLogDataSetFields(main, Handlers, true);
  // Created second and not as main, so it must leave the table's pointers on the first dataset,
  // which the last loop verifies.
  CreateLogDataSetFields(other, Handlers, false);
  for (const TLogDataSet* dataSet : {&main, &other}) {
    ASSERT_EQ(dataSet->FieldCount(), 104);
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(dataSet->Fields(i).FieldName, GetFieldTagName(i));
      EXPECT_EQ(dataSet->Fields(i).DisplayLabel, GetFieldTagName(i));
      EXPECT_EQ(dataSet->Fields(i).FieldIndex(), i);
    }
    const char* calculated[] = {"QSL_R", "QSL_S", "MemberOf", "Clubs"};
    for (int i = 0; i < 4; ++i) {
      const TLogField& field = dataSet->Fields(100 + i);
      EXPECT_EQ(field.FieldName, QLatin1String(calculated[i]));
      EXPECT_TRUE(field.Calculated());
      EXPECT_EQ(field.DataType, ftString);
      EXPECT_EQ(field.Size, CalculatedTextSize);
    }
    EXPECT_TRUE(dataSet->AutoCalcFields);
    EXPECT_TRUE(bool(dataSet->Fields(83).OnSetText));
    EXPECT_TRUE(bool(dataSet->Fields(81).OnGetText));
    EXPECT_TRUE(bool(dataSet->Fields(72).OnChange));
    EXPECT_FALSE(bool(dataSet->Fields(73).OnChange));
  }
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(FieldTags[size_t(i)].DataBaseField, &main.Fields(i));
  }
}

TEST_F(LogDataSetTest, RecordRoundTripsEveryType)
{
  TLogDataSet dataSet;
  CreateLogDataSetFields(dataSet, Handlers, true);
  TLogRecord row;
  // Several values come in a type other than the field's own, such as a QDate, a time as text, 1
  // for a flag and "7" for an integer. Loading has to convert them, and GetRecord returns the
  // converted form.
  row[0] = 17;
  row[1] = QStringLiteral("DL1ABC");
  row[2] = QDate(2024, 3, 9);
  row[3] = QStringLiteral("12:34:00");
  row[4] = 14.074;
  row[49] = 1;  // QSLR from an integer column
  row[58] = QStringLiteral("7");
  row[15] = QStringLiteral("Street 1\r\nTown");
  row[7] = QStringLiteral("CW");
  dataSet.LoadRecord(row);
  EXPECT_TRUE(Changes.isEmpty());  // loading a row is no change
  // The handler sets QSL_R itself, and that must not start another calculation.
  EXPECT_EQ(Calculations, 1);
  EXPECT_EQ(dataSet.FindField(QStringLiteral("QSL_R"))->Value(), QVariant(QStringLiteral("Y")));

  TLogRecord back;
  dataSet.GetRecord(back);
  EXPECT_EQ(back[0], QVariant(17));
  EXPECT_EQ(back[1], QVariant(QStringLiteral("DL1ABC")));
  EXPECT_EQ(back[2].toDouble(), DateToSerial(QDate(2024, 3, 9)));
  EXPECT_EQ(back[3].toDouble(), TimeToSerial(QTime(12, 34)));
  EXPECT_EQ(back[4], QVariant(14.074));
  EXPECT_EQ(back[49], QVariant(true));
  EXPECT_EQ(back[58], QVariant(7));
  EXPECT_EQ(back[15].toString(), QStringLiteral("Street 1\r\nTown"));
  EXPECT_FALSE(back[5].isValid());

  // Texts of each type round-trip through the default conversion.
  for (int index : {1, 3, 7, 48, 58, 61, 69}) {
    TLogField& field = dataSet.Fields(index);
    const QVariant before = field.Value();
    const QString text = field.Text();
    field.SetText(text);
    EXPECT_EQ(field.Value(), before) << field.FieldName.toStdString() << " " << text.toStdString();
  }
  EXPECT_EQ(dataSet.Fields(2).DisplayText(), QStringLiteral("D:2024-03-09"));
  EXPECT_EQ(dataSet.Fields(2).Text(), QStringLiteral("E:2024-03-09"));
  EXPECT_EQ(dataSet.Fields(3).Text(), QStringLiteral("12:34:00"));
  EXPECT_EQ(dataSet.Fields(49).AsString(), QStringLiteral("True"));
}

TEST_F(LogDataSetTest, ChangesRunHandlersAndRecalculate)
{
  TLogDataSet dataSet;
  CreateLogDataSetFields(dataSet, Handlers, true);
  dataSet.LoadRecord(TLogRecord());
  EXPECT_EQ(dataSet.FindField(QStringLiteral("QSL_R"))->AsString(), QStringLiteral("N"));
  // Reaches the dataset through the table's pointer, which works because it was created as the
  // main one.
  FieldTags[1].DataBaseField->SetValue(QStringLiteral("K1ABC"));
  dataSet.FindField(QStringLiteral("QSLR"))->SetText(QStringLiteral("true"));
  dataSet.FindField(QStringLiteral("Name"))->SetValue(QStringLiteral("Joe"));
  EXPECT_EQ(Changes, (QStringList{"Call", "QSLR"}));
  EXPECT_EQ(dataSet.FindField(QStringLiteral("QSL_R"))->AsString(), QStringLiteral("Y"));
  // One calculation for the load and one for each of the three changes. Name has no change
  // handler, so it is missing from Changes but still recalculates.
  EXPECT_EQ(Calculations, 4);

  // The frequency is typed in kHz through its text handler.
  TLogField& freq = *dataSet.FindField(QStringLiteral("Freq"));
  freq.SetText(QStringLiteral("7074"));
  EXPECT_EQ(freq.Value(), QVariant(7.074));
  EXPECT_EQ(freq.DisplayText(), QStringLiteral("7074.0"));

  TLogField& aIndex = *dataSet.FindField(QStringLiteral("Aindex"));
  // A known value first, so the check after the exception can show that a refused text leaves the
  // field as it was.
  aIndex.SetValue(5);
  EXPECT_THROW(aIndex.SetText(QStringLiteral("12x")), EConvertError);
  EXPECT_EQ(aIndex.Value(), QVariant(5));
  // Empty text clears a number to null; unlike "12x" it is no conversion error.
  aIndex.SetText(QString());
  EXPECT_TRUE(aIndex.IsNull());
  EXPECT_THROW(dataSet.FindField(QStringLiteral("QSLS"))->SetText(QStringLiteral("perhaps")), EConvertError);
  EXPECT_EQ(dataSet.FindField(QStringLiteral("Nope")), nullptr);
}

}  // namespace
