// Modal dialogs opened straight from code, such as the radio and rotor
// setup, are translated by the language file like the windows the main
// form opens.

#include "Utils/gui/LanguageLoader.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "station/gui/RotorSetupForm.h"
#include "tests/support/ModalDialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ModalDialogTranslationTest : public testing::Test {
protected:
  void SetUp() override
  {
    QFile file(FDir.filePath(QStringLiteral("Test.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Setup rotor=Rotor einrichten\r\nRadio1 Setup=Funkgeraet 1 einrichten\r\n");
    file.close();
    TranslateModalDialogs([this] { return FDir.filePath(QStringLiteral("Test.lng")); });
  }
  void TearDown() override { TranslateModalDialogs(nullptr); }

  // The title the dialog shows while its modal loop runs.
  template <typename T>
  QString ShownTitle(T& Dialog)
  {
    QString title;
    WhenModalShown<T>([&title](T& Shown) {
      title = Shown.windowTitle();
      Shown.reject();
    });
    Dialog.exec();
    return title;
  }

  QTemporaryDir FDir;
};

TEST_F(ModalDialogTranslationTest, SetupDialogsShowTheLanguageFilesText)
{
  TRotorSetupForm rotor(QStringLiteral("Rotor1"));
  EXPECT_EQ(ShownTitle(rotor), QStringLiteral("Rotor einrichten"));
  TGeneralRadioSetupForm radio(nullptr, 1);
  EXPECT_EQ(ShownTitle(radio), QStringLiteral("Funkgeraet 1 einrichten"));
  TRotorSetupForm untranslated(QStringLiteral("Rotor1"));
  TranslateModalDialogs(nullptr);
  EXPECT_EQ(ShownTitle(untranslated), QStringLiteral("Setup rotor")) << "no language file";
}
