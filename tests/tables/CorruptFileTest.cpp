// Damaged, truncated and forged images from tests/tables/fixtures: every
// reader must end in its error, never read out of bounds or allocate what
// the image does not hold (run this under AddressSanitizer). The "fuzz"
// folders hold inputs the fuzzers found; they only have to be read safely.

#include "tables/QZTable.h"
#include "tables/TableErrors.h"
#include "tables/VolgaCursor.h"
#include "tables/VolgaMask.h"
#include "tables/VolgaParser.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray ReadFixture(const QString& Path)
{
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return File.readAll();
}

QStringList Fixtures(const QString& Folder)
{
  const QDir Dir(QStringLiteral(ZELQO_SOURCE_DIR "/tests/tables/fixtures/") + Folder);
  QStringList Paths;
  for (const QString& Name : Dir.entryList(QDir::Files, QDir::Name)) {
    Paths << Dir.filePath(Name);
  }
  return Paths;
}

TEST(CorruptFiles, OwnTableImagesRaiseReadErrors)
{
  const QStringList Paths = Fixtures("qzd");
  ASSERT_GE(Paths.size(), 10);
  for (const QString& Path : Paths) {
    TQZTable Table;
    const QByteArray Bytes = ReadFixture(Path);
    if (Path.endsWith("huge-count-no-fields.qzd")) {
      // Records of a table without fields take no bytes: none are read.
      EXPECT_TRUE(Table.LoadFromBytes(Bytes));
      EXPECT_EQ(Table.RecordCount(), 0);
      continue;
    }
    try {
      Table.LoadFromBytes(Bytes);
      ADD_FAILURE() << "read without error: " << Path.toStdString();
    } catch (const EQZTableError& E) {
      EXPECT_EQ(E.Kind(), EQZTableError::qeRead) << Path.toStdString();
    }
  }
}

TEST(CorruptFiles, EngineStreamsFailWithAMessage)
{
  const QStringList Paths = Fixtures("volga");
  ASSERT_GE(Paths.size(), 10);
  for (const QString& Path : Paths) {
    TVolgaCursor Cursor;
    QString Msg;
    EXPECT_FALSE(Cursor.LoadFromBytes(ReadFixture(Path), Msg)) << Path.toStdString();
    EXPECT_FALSE(Msg.isEmpty()) << Path.toStdString();
    EXPECT_EQ(Cursor.FieldCount(), 0) << Path.toStdString();
  }
}

TEST(CorruptFiles, FuzzerFindingsReadSafely)
{
  for (const QString& Path : Fixtures("fuzz-qzd")) {
    TQZTable Table;
    try {
      Table.LoadFromBytes(ReadFixture(Path));
      Table.SaveToBytes();
    } catch (const EQZTableError&) {
    }
  }
  // A mask with many runs once backtracked without end on such a text.
  for (const QString& Path : Fixtures("fuzz-filter")) {
    const QByteArray Text = ReadFixture(Path);
    TVolgaParser Parser;
    EXPECT_THROW(Parser.ParseText(Text), EVolgaError);
    const int Split = int(Text.size() / 2);
    const TVolgaMask Mask(QString::fromLatin1(Text.left(Split)));
    EXPECT_FALSE(Mask.Matches(QString::fromLatin1(Text.mid(Split, 64))));
  }
  for (const QString& Path : Fixtures("fuzz-volga")) {
    TVolgaCursor Cursor;
    Cursor.SetPartialOpen(true);
    QString Msg;
    if (Cursor.LoadFromBytes(ReadFixture(Path), Msg)) {
      Cursor.SaveToBytes();
    }
  }
}

}  // namespace
