// The set-up pages of the outside decoder programs: each page reads and
// writes only what it offers, the auto-start flag goes to the view the page
// names, and the window writes every page on OK.
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "ui/ExtProgSetup.h"
#include "ui/ViewTemplates.h"
#include "ui/gui/ExtProgSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own data folder and two separate settings objects, one for the main settings
// and one for the current view, so a key written to the wrong one shows up.
class ExtProgSetupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The data folder is shared by the whole program. It is kept here so TearDown can put it back
    // before FDir goes away with its contents.
    FOldDataFolder = DataFolder();
    SetDataFolder(FDir.path() + "/");
    // GeneralViewsPath follows the data folder, so this comes after SetDataFolder. The "Digital"
    // folder must exist before a test writes that view's ini file.
    QDir().mkpath(GeneralViewsPath() + "/Digital");
  }
  void TearDown() override { SetDataFolder(FOldDataFolder); }

  QTemporaryDir FDir;
  QString FOldDataFolder;
  TQZIniFile FMain{QString()};
  TQZIniFile FView{QString()};
};

bool HasKey(const TQZIniFile& Ini, const QString& Section, const QString& Key)
{
  return Ini.ReadString(Section, Key, "<none>") != "<none>";
}

// An unknown name gives index 0 and therefore the first page. That is why the caller compares
// layout.Program before using the result.
const TExtProgPageLayout& Page(const QString& Program)
{
  return ExtProgPageLayouts()[ExtProgPageIndex(Program)];
}

}  // namespace

TEST_F(ExtProgSetupTest, EachPageKeepsOnlyTheSettingsItOffers)
{
  // Port is the default expected from empty settings, 0 where the page has no UDP port. DM780 has
  // a port but no rebroadcast, so the two flags are checked apart.
  const struct {
    const char* Program;
    bool Location, Freq, Udp, Rebroadcast, CATCommands;
    int Port;
  } pages[] = {
      {"WSJT", true, true, true, true, true, 2237},     {"JTDX", true, true, true, true, true, 2237},
      {"MSHV", true, true, true, true, true, 2237},     {"TrueTTY", false, false, false, false, true, 0},
      {"CWType", false, false, false, false, false, 0}, {"CWGet", false, false, false, false, false, 0},
      {"MixW", true, true, false, false, true, 0},      {"Fldigi", true, true, false, false, true, 0},
      {"DM780", true, false, true, false, true, 13002},
  };
  // A page added to the layouts without a row here fails at this line instead of going untested.
  ASSERT_EQ(ExtProgPageLayouts().size(), std::size(pages));
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Program);
    const TExtProgPageLayout& layout = Page(p.Program);
    ASSERT_EQ(layout.Program, p.Program);
    TQZIniFile main(QString{});
    TExtProgPageData data = ReadExtProgPage(main, layout);
    EXPECT_EQ(data.Port, p.Port);
    // These values are set for every page, offered or not, and the write must drop the rest.
    // TrueTTY, for example, is handed a path and port 5000 but may store neither.
    data.ExePath = "/opt/prog";
    data.Port = 5000;
    data.BeforeOpenCATCommand = "FA;";
    WriteExtProgPage(main, layout, data);
    EXPECT_EQ(HasKey(main, p.Program, "ExePath"), p.Location);
    EXPECT_EQ(HasKey(main, p.Program, "UseFreq"), p.Freq);
    EXPECT_EQ(HasKey(main, p.Program, "Port"), p.Udp);
    EXPECT_EQ(HasKey(main, p.Program, "RebroadcastUDPPort"), p.Rebroadcast);
    EXPECT_EQ(HasKey(main, p.Program, "BeforeOpenCATCommand"), p.CATCommands);
    // RadioMode is expected even from CWType, whose flags are all false. Its value is the default
    // that reading the empty settings gave.
    EXPECT_EQ(main.ReadString(p.Program, "RadioMode", ""), "Not change");
  }
  // "<Default view>" is stored as no view.
  TQZIniFile main(QString{});
  TExtProgPageData data;
  data.ViewName = DefaultViewItem;
  WriteExtProgPage(main, Page("WSJT"), data);
  EXPECT_EQ(main.ReadString("WSJT", "ViewName", "x"), "");
  EXPECT_EQ(ExtProgPageIndex("nothing"), 0);
}

TEST_F(ExtProgSetupTest, AutoStartLivesInTheNamedViewOrTheCurrentOne)
{
  const QString current = FDir.path() + "/current.ini";
  EXPECT_EQ(AutoStartViewFile("", current), current);
  EXPECT_EQ(AutoStartViewFile(DefaultViewItem, current), current);
  EXPECT_EQ(AutoStartViewFile("Digital", current), ViewTemplateFile("Digital"));
  // A stored name that cannot be a view folder never becomes a path.
  EXPECT_EQ(AutoStartViewFile("../../etc", current), current);
}

TEST_F(ExtProgSetupTest, TheWindowOpensOnTheChosenPageAndWritesEveryPageOnOK)
{
  // The mode must be stored before the form is built. "CUSTOM" is what makes the command edit
  // visible further down.
  FMain.WriteString("JTDX", "RadioMode", "CUSTOM");
  FMain.WriteString("JTDX", "CustomCATCommand", "MD2;");
  FView.WriteBool("WSJT", "AutoStart", true);
  {
    // The block ends this object before the form is built, because the page gets at the "Digital"
    // flag through the file and not through this object.
    TQZIniFile digital(ViewTemplateFile("Digital"));
    digital.WriteBool("JTDX", "AutoStart", true);
  }
  TExtProgSetupForm form(FMain, FView, "JTDX");
  ASSERT_EQ(form.PageControl->currentWidget()->objectName(), "JTDXSetupFrame");
  TExtProgSetupFrame& jtdx = *form.Frames[ExtProgPageIndex("JTDX")];
  // Qt reports a child widget as visible only when its parents are shown, so the visibility checks
  // need show() first.
  form.show();
  EXPECT_TRUE(jtdx.CustomCATCommandEdit->isVisible());
  jtdx.RadioModeComboBox->setCurrentText("USB");
  EXPECT_FALSE(jtdx.CustomCATCommandEdit->isVisible());
  // The auto-start box follows the view chosen.
  EXPECT_FALSE(jtdx.AutoStartCheckBox->isChecked());
  jtdx.ViewComboBox->setCurrentText("Digital");
  EXPECT_TRUE(jtdx.AutoStartCheckBox->isChecked());
  // The box now stands for the flag in "Digital", so OK must clear it there and not in FView.
  jtdx.AutoStartCheckBox->setChecked(false);
  jtdx.PortEdit->setValue(2240);
  TExtProgSetupFrame& wsjt = *form.Frames[ExtProgPageIndex("WSJT")];
  EXPECT_TRUE(wsjt.AutoStartCheckBox->isChecked());
  form.UseRadioComboBox->setCurrentIndex(2);
  form.accept();

  EXPECT_EQ(FMain.ReadString("JTDX", "RadioMode", ""), "USB");
  EXPECT_EQ(FMain.ReadString("JTDX", "ViewName", ""), "Digital");
  EXPECT_EQ(FMain.ReadInteger("JTDX", "Port", 0), 2240);
  EXPECT_EQ(FMain.ReadInteger("ExternalPrograms", "UseRadio", 0), 2);
  // Nobody touched the TrueTTY page, so finding its default stored shows that OK writes pages that
  // were never opened.
  EXPECT_EQ(FMain.ReadString("TrueTTY", "RadioMode", ""), "Not change");
  EXPECT_TRUE(FView.ReadBool("WSJT", "AutoStart", false));
  // The default is true here, so the check passes only if false was really stored; a missing key
  // would fail it.
  EXPECT_FALSE(TQZIniFile(ViewTemplateFile("Digital")).ReadBool("JTDX", "AutoStart", true));
}
