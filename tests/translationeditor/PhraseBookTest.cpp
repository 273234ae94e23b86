#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"
#include "translationeditor/PhraseBook.h"
#include "translationeditor/gui/PhraseBookForm.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <functional>

namespace {

class PhraseBook : public testing::Test {
protected:
  void SetUp() override
  {
    TestMessages().Clear();
    FFile = FDir.filePath(QStringLiteral("Deutsch.lng"));
    FOther = FDir.filePath(QStringLiteral("Other.lng"));
  }

  QTemporaryDir FDir;
  QString FFile;
  QString FOther;
};

}  // namespace

TEST_F(PhraseBook, EditsOfALanguageFile)
{
  struct TCase {
    const char* Name;
    QByteArray File;  // the language file, loaded first unless empty
    std::function<void(TPhraseBook&, const QString& Other)> Edit;
    QStringList Lines;  // the entries after the edit
    QByteArray Saved;   // the file after saving
  };
  const TCase cases[] = {
      {"comments and empty lines are dropped",
       "; comment\r\n\r\nSave=Speichern\r\n;Open=x\r\nClose=Schliessen\r\n",
       [](TPhraseBook&, const QString&) {},
       {QStringLiteral("Close=Schliessen"), QStringLiteral("Save=Speichern")},
       "Close=Schliessen\r\nSave=Speichern\r\n"},
      {"names in other letter case are not added",
       "Save=Speichern\r\n",
       [](TPhraseBook& Book, const QString& Other) {
         WriteBytes(Other, "SAVE=Sichern\r\n; note\r\nOpen=Oeffnen\r\n");
         Book.AddFromFile(Other);
       },
       {QStringLiteral("Open=Oeffnen"), QStringLiteral("Save=Speichern")},
       "Open=Oeffnen\r\nSave=Speichern\r\n"},
      {"an empty translation deletes the entry",
       "Open=Oeffnen\r\nSave=Speichern\r\n",
       [](TPhraseBook& Book, const QString&) { Book.Change(0, QString()); },
       {QStringLiteral("Save=Speichern")},
       "Save=Speichern\r\n"},
      {"Change with nothing selected does nothing",
       "Save=Speichern\r\n",
       [](TPhraseBook& Book, const QString&) { EXPECT_EQ(Book.Change(-1, QStringLiteral("x")), -1); },
       {QStringLiteral("Save=Speichern")},
       "Save=Speichern\r\n"},
      {"a UTF-8 file keeps its mark",
       "\xEF\xBB\xBFSave=Sp\xC3\xA4ichern\r\n",
       [](TPhraseBook& Book, const QString&) { Book.Add(QStringLiteral("Open"), QStringLiteral("\u00D6ffnen")); },
       {QStringLiteral("Open=\u00D6ffnen"), QStringLiteral("Save=Sp\u00E4ichern")},
       "\xEF\xBB\xBFOpen=\xC3\x96"
       "ffnen\r\nSave=Sp\xC3\xA4ichern\r\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(FFile, c.File);
    TPhraseBook book;
    ASSERT_TRUE(book.Load(FFile));
    c.Edit(book, FOther);
    EXPECT_EQ(book.Lines(), c.Lines);
    ASSERT_TRUE(book.Save());
    EXPECT_EQ(FileBytes(FFile), c.Saved);
  }
}

TEST_F(PhraseBook, SavingBeforeAnyFileWasLoadedWritesNothing)
{
  TPhraseBook book;
  book.Add(QStringLiteral("Save"), QStringLiteral("Speichern"));
  EXPECT_FALSE(book.Save());
  EXPECT_TRUE(book.LanFileName().isEmpty());
}

TEST_F(PhraseBook, TheWindowSelectsTheNewLastNameAndAsksBeforeDiscarding)
{
  WriteBytes(FFile, "Close=Schliessen\r\nOpen=Oeffnen\r\nSave=Speichern\r\n");
  TPhraseBookForm form(TestProgramFolder());
  form.show();
  ASSERT_TRUE(form.Book().Load(FFile));
  form.RefreshList(2);
  EXPECT_EQ(form.TranslateEdit->text(), QStringLiteral("Speichern"));
  TestMessages().QueueAnswers({idYes});
  form.DeleteSelected();
  EXPECT_EQ(form.SourceListBox->currentRow(), 1);
  EXPECT_EQ(form.TranslateEdit->text(), QStringLiteral("Oeffnen"));

  form.RefreshList(-1);
  form.TranslateEdit->setText(QStringLiteral("x"));
  form.ChangeSelected();
  EXPECT_EQ(form.Book().Lines(), (QStringList{QStringLiteral("Close=Schliessen"), QStringLiteral("Open=Oeffnen")}));

  TestMessages().QueueAnswers({idCancel});
  EXPECT_FALSE(form.close());
  TestMessages().QueueAnswers({idYes});
  EXPECT_TRUE(form.close());
  EXPECT_EQ(FileBytes(FFile), "Close=Schliessen\r\nOpen=Oeffnen\r\n");
}
