/*
 * Loads language files into a small window and checks the texts of its widgets, menu and actions
 * afterwards. TTestWindow builds the same tree for each test: translatable texts, one without an
 * entry, a dash as separator and a tagged branch that must stay as it is. The last test loads two
 * languages in a row and then restores, which works only if the first load's originals survive the
 * second.
 */
#include "Utils/gui/LanguageLoader.h"

#include "Utils/LanguageFile.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString German = QStringLiteral(ZELQO_SOURCE_DIR "/tests/Utils/data/Language/German.lng");

// A small window with the kinds of texts a window carries.
struct TTestWindow {
  explicit TTestWindow(const QString& Name)
  {
    Window.setObjectName(Name);
    Window.setWindowTitle(QStringLiteral("Log window"));
    // Every widget gets a parent, so Window deletes it; the pointers kept here own nothing.
    Save = new QPushButton(QStringLiteral("&Save"), &Window);
    Save->setObjectName(QStringLiteral("SaveButton"));
    Save->setToolTip(QStringLiteral("Show hint"));
    Label = new QLabel(QStringLiteral(" &Untranslated "), &Window);
    Label->setObjectName(QStringLiteral("InfoLabel"));
    Menu = new QMenu(QStringLiteral("File"), &Window);
    Menu->setObjectName(QStringLiteral("FileMenu"));
    // The action belongs to the menu and not to the window directly, so the loader has to go down
    // more than one level to reach it.
    Close = Menu->addAction(QStringLiteral("Close"));
    Close->setObjectName(QStringLiteral("CloseMenu"));
    // An ordinary action whose text is a dash, not one made by addSeparator(), so only the text
    // marks it.
    Separator = Menu->addAction(QStringLiteral("-"));
    Macros = new QWidget(&Window);
    // Only the container carries the tag. MacroButton has none, and its text "Save" does have an
    // entry, so it stays English only if the whole branch is skipped.
    Macros->setProperty("Tag", NoTranslateTag);
    MacroButton = new QPushButton(QStringLiteral("Save"), Macros);
    Edit = new QCheckBox(QStringLiteral("Close"), &Window);
    Edit->setObjectName(QStringLiteral("CloseCheck"));
  }

  QWidget Window;
  QPushButton* Save;
  QLabel* Label;
  QMenu* Menu;
  QAction* Close;
  QAction* Separator;
  QWidget* Macros;
  QPushButton* MacroButton;
  QCheckBox* Edit;
};

}  // namespace

TEST(LanguageLoader, TranslatesCaptionsAndHintsOfEverythingTheWindowOwns)
{
  TTestWindow form(QStringLiteral("TranslatedForm"));
  LoadLanguageFile(&form.Window, German, false);
  EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Logbuchfenster"));
  EXPECT_EQ(form.Save->text(), QStringLiteral("Speichern"));
  EXPECT_EQ(form.Save->toolTip(), QStringLiteral("Hinweis zeigen"));
  // The "&" is dropped from the text looked up, not from the translation, so the menu keeps its
  // shortcut letter.
  EXPECT_EQ(form.Menu->title(), QStringLiteral("&Datei"));
  EXPECT_EQ(form.Close->text(), QStringLiteral("Schliessen"));
  EXPECT_EQ(form.Edit->text(), QStringLiteral("Schliessen"));
  // No entry: the key still lost its "&" and blanks.
  EXPECT_EQ(form.Label->text(), QStringLiteral("Untranslated"));
  // A separator and an empty hint stay untouched.
  EXPECT_EQ(form.Separator->text(), QStringLiteral("-"));
  EXPECT_TRUE(form.Label->toolTip().isEmpty());
  // Tag 555 keeps the user's macro texts with all that they own.
  EXPECT_EQ(form.MacroButton->text(), QStringLiteral("Save"));
}

TEST(LanguageLoader, WindowTaggedNotToTranslateKeepsItsTexts)
{
  TTestWindow form(QStringLiteral("TaggedForm"));
  form.Window.setProperty("Tag", NoTranslateTag);
  LoadLanguageFile(&form.Window, German, false);
  EXPECT_EQ(form.Save->text(), QStringLiteral("&Save"));
  EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Log window"));
}

TEST(LanguageLoader, MissingFileLeavesTheEnglishTexts)
{
  TTestWindow form(QStringLiteral("MissingFileForm"));
  LoadLanguageFile(&form.Window, QStringLiteral("/nonexistent/German.lng"), true);
  // The blanks and the "&" show that the loader did not even clean the text, as it does when a
  // file is loaded but has no entry.
  EXPECT_EQ(form.Label->text(), QStringLiteral(" &Untranslated "));
}

TEST(LanguageLoader, RecordsEnglishTextsOnceAndPutsThemBack)
{
  QTemporaryDir folder;
  const QString french = folder.filePath(QStringLiteral("French.lng"));
  {
    QFile file(french);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The keys are the German texts because the second load looks up what the window shows by
    // then: "&Save" becomes "Speichern", then "Enregistrer".
    file.write("Speichern=Enregistrer\nLogbuchfenster=Journal\n");
  }
  TTestWindow form(QStringLiteral("RecordingMainForm"));
  SetLanguageFile(German);
  LoadLanguageFile(&form.Window, German, true);
  ASSERT_EQ(form.Save->text(), QStringLiteral("Speichern"));
  // The second run may not record the German texts as the originals.
  SetLanguageFile(french);
  LoadLanguageFile(&form.Window, french, true);
  ASSERT_EQ(form.Save->text(), QStringLiteral("Enregistrer"));
  ASSERT_EQ(form.Window.windowTitle(), QStringLiteral("Journal"));

  RestoreFormOriginalTexts(&form.Window);
  EXPECT_EQ(form.Save->text(), QStringLiteral("&Save"));
  EXPECT_EQ(form.Save->toolTip(), QStringLiteral("Show hint"));
  EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Log window"));
  // This text had no translation but lost its blanks and "&" in the first load, so the originals
  // must cover such texts too.
  EXPECT_EQ(form.Label->text(), QStringLiteral(" &Untranslated "));
  EXPECT_EQ(form.Close->text(), QStringLiteral("Close"));
  SetLanguageFile(QString());
}
