// The rotor setup dialog offscreen: OK rewrites the section with the keys of
// the panels its kind shows (keys of other kinds dropped), Cancel writes
// nothing.

#include "station/gui/RotorSetupForm.h"

#include "tests/station/RadioTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// The keys of the section, sorted.
QStringList SectionKeys(const QString& Section)
{
  const TQZIniFile file(RotorsFileName());
  QStringList lines, keys;
  file.ReadSection(Section, lines);
  for (const QString& line : lines) {
    keys << line.section(u'=', 0, 0);
  }
  keys.sort();
  return keys;
}

class RotorSetupFormTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    // A section holding keys of every kind.
    TQZIniFile file(RotorsFileName());
    for (const char* key : {"COMPort", "BaudRate", "HTTP_Addr", "HTTP_Degree", "UDP_Addr", "UDP_Port", "UDP_Degree",
                            "PstRotatorAZ_Path", "PstRotatorAZ_Port", "COMPort_Degree", "Stale"}) {
      file.WriteString("Rotor1", key, "1");
    }
    file.WriteInteger("Rotor1", "UDP_Port", 4533);
    ASSERT_TRUE(file.SaveAnyWay());
  }
};

const QStringList Common = {"Bands",
                            "RadioNumber",
                            "RotorName",
                            "RotorType",
                            "Correction",
                            "AutoRotationSpot",
                            "AutoRotationCall",
                            "AutoRotationCallAfter",
                            "RotationAfterDegree"};
const QStringList Port = {"COMPort", "BaudRate", "ByteSize", "Parity", "StopBits", "DTRControl", "RTSControl"};

struct TSetupCase {
  TRotorType Kind;
  QStringList Keys;  // beyond Common
};

TEST_F(RotorSetupFormTest, OKWritesOnlyTheKeysOfThePanelsShown)
{
  const std::vector<TSetupCase> cases = {
      {trYaesu, Port},
      {trUDP, {"UDP_Degree", "UDP_YaesuCommand", "UDP_Addr", "UDP_Port"}},
      {trHTTP, {"HTTP_Degree", "HTTP_YaesuCommand", "HTTP_Addr"}},
      {trCOMPort, Port + QStringList{"COMPort_Degree", "COMPort_YaesuCommand"}},
      {trPstRotatorAZ, {"PstRotatorAZ_Addr", "PstRotatorAZ_Port", "PstRotatorAZ_Path", "PstRotatorAZ_AutoClose"}},
      {trNone, {}},
  };
  for (const TSetupCase& c : cases) {
    SCOPED_TRACE(RotorTypeName(c.Kind).toStdString());
    TRotorSetupForm form("Rotor1");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Setup rotor"));
    form.show();
    form.RotorComboBox->setCurrentIndex(c.Kind);
    EXPECT_EQ(form.PortPanel->isVisible(), RotorKind(c.Kind).Panels.Port);
    EXPECT_EQ(form.IPPanel->isVisible(), RotorKind(c.Kind).Panels.Address);
    form.BandsEdit->setText(" 20M,15M ");
    form.OKButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QStringList expected = Common + c.Keys;
    expected.sort();
    EXPECT_EQ(SectionKeys("Rotor1"), expected);
    const TQZIniFile file(RotorsFileName());
    EXPECT_EQ(file.ReadInteger("Rotor1", "RotorType", -1), int(c.Kind));
    EXPECT_EQ(file.ReadString("Rotor1", "RotorName", ""), RotorTypeName(c.Kind));
    EXPECT_EQ(file.ReadString("Rotor1", "Bands", ""), QStringLiteral("20M,15M"));
  }
}

TEST_F(RotorSetupFormTest, ValuesOfTheKindAndCancel)
{
  {
    TQZIniFile file(RotorsFileName());
    file.WriteInteger("Rotor1", "RotorType", trUDP);
    file.WriteString("Rotor1", "UDP_Addr", "192.0.2.7");
    ASSERT_TRUE(file.SaveAnyWay());
  }
  TRotorSetupForm form("Rotor1");
  EXPECT_EQ(form.RotorComboBox->currentIndex(), int(trUDP));
  EXPECT_EQ(form.AddrEdit->text(), QStringLiteral("192.0.2.7"));
  EXPECT_EQ(form.PortSpinEdit->value(), 4533);
  // The web kind speaks to port 80 only.
  form.RotorComboBox->setCurrentIndex(trHTTP);
  EXPECT_EQ(form.PortSpinEdit->value(), 80);
  EXPECT_FALSE(form.PortSpinEdit->isEnabled());
  form.reject();
  EXPECT_TRUE(SectionKeys("Rotor1").contains("Stale"));
}

}  // namespace
