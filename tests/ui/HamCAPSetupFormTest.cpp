// "Ham CAP setup" shows the view's HamCAP settings and writes them on OK.

#include "ui/gui/HamCAPSetupForm.h"

#include "Utils/IniFile.h"

#include <QButtonGroup>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

TEST(HamCAPSetupForm, ShowsTheDefaultsAndWritesTheChoicesOnOK)
{
  TQZIniFile view{QString()};
  const QString section = QStringLiteral("HamCAPSetup");
  // Written before the form is built, because the form is checked without being shown and so must
  // already have read it.
  view.WriteInteger(section, QStringLiteral("MapStyle"), 2);
  THamCAPSetupForm form(&view);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Ham CAP setup"));
  EXPECT_TRUE(form.ShowMUFOnChart->isChecked());
  EXPECT_EQ(form.OpenWith->checkedId(), 0);
  EXPECT_EQ(form.MapStyle->checkedId(), 2);
  form.ShowSunOnMap->setChecked(false);
  form.OpenWith->button(1)->setChecked(true);
  form.accept();
  // Each fallback value is the opposite of, or differs from, the expected one, so a key that was
  // not written fails the check. ShowPathOnMap was not touched, yet it is stored too.
  EXPECT_FALSE(view.ReadBool(section, QStringLiteral("ShowSunOnMap"), true));
  EXPECT_TRUE(view.ReadBool(section, QStringLiteral("ShowPathOnMap"), false));
  EXPECT_EQ(view.ReadInteger(section, QStringLiteral("OpenWith"), 0), 1);
}

}  // namespace
