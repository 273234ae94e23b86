/*
 * Checks that component properties can be turned into text, kept in an ini file and put back. The
 * fixture shows a small form with named children, and the tests pass lists of "Component.Property"
 * paths to the save and restore calls, which walk them in order and use keys such as
 * CheckBox1_Checked in the section named after the form. RegisterWidgetProperties runs before the
 * first of these tests, since names like Caption or ItemIndex are not Qt's own. Other tests
 * convert single properties directly, put design values back without a file, and compare colour
 * identifiers with Qt's colours.
 */
#include "Utils/PropertyPersistence.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/gui/WidgetProperties.h"
#include "tests/support/RecordingMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRect>
#include <QSplitter>

#include <gtest/gtest.h>

// A component with one property of each kind the widgets do not show.
class TKindsComponent : public QObject {
  Q_OBJECT
  Q_PROPERTY(TFontQZ::TFontStyles Style MEMBER Style)
  Q_PROPERTY(float Single MEMBER Single)
  Q_PROPERTY(double Ratio MEMBER Ratio)
  Q_PROPERTY(QChar Letter MEMBER Letter)
  Q_PROPERTY(TMode Mode MEMBER Mode)
  Q_PROPERTY(qint64 Big MEMBER Big)
  Q_PROPERTY(QVariant Anything MEMBER Anything)
  Q_PROPERTY(QRect Area MEMBER Area)
  Q_PROPERTY(QFont TextFont MEMBER TextFont)
  Q_PROPERTY(int Count MEMBER Count)

public:
  // mdHigh is the beginning of mdHIGHEST when case is ignored, so a look-up that compared only the
  // start of a name would pick the wrong value.
  enum TMode { mdLow, mdHigh, mdHIGHEST };
  // Puts the names of the values into the meta-object, where the conversion to and from text can
  // find them.
  Q_ENUM(TMode)

  TFontQZ::TFontStyles Style;
  float Single = 0;
  double Ratio = 0;
  QChar Letter = u'a';
  TMode Mode = mdLow;
  qint64 Big = 0;
  QVariant Anything;
  // A rectangle has no text form (its kind is pkNone), which PathsAndLookUp uses to end a save
  // early.
  QRect Area;
  QFont TextFont;
  int Count = 0;
};

namespace {

class TPropertyPersistenceTest : public testing::Test {
protected:
  // Runs once for the whole suite, before the first form is built.
  static void SetUpTestSuite() { RegisterWidgetProperties(); }

  void SetUp() override
  {
    FForm.setObjectName(QStringLiteral("LogForm"));
    FForm.setWindowTitle(QStringLiteral("Log"));
    auto* layout = new QHBoxLayout(&FForm);
    FCheck = new QCheckBox(QStringLiteral("Check"), &FForm);
    FCheck->setObjectName(QStringLiteral("CheckBox1"));
    FSplitter = new QSplitter(Qt::Horizontal, &FForm);
    FSplitter->setObjectName(QStringLiteral("Splitter1"));
    FPanel = new QWidget(FSplitter);
    // The name starts with a small letter while the paths say "Panel1", so each of those paths
    // also tests the look-up without regard to case.
    FPanel->setObjectName(QStringLiteral("panel1"));
    FSplitter->addWidget(FPanel);
    // The second pane takes up the rest of the width; a single pane would fill the splitter and
    // its width could not be set.
    FSplitter->addWidget(new QWidget(FSplitter));
    FCombo = new QComboBox(&FForm);
    FCombo->setObjectName(QStringLiteral("ComboBox1"));
    FCombo->addItems({QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("FT8")});
    FLabel = new QLabel(QStringLiteral("Label"), &FForm);
    FLabel->setObjectName(QStringLiteral("Label1"));
    // A plain QObject, so it can't go into the layout. As a child of the form it is still found by
    // name, and it is deleted with the form.
    FKinds = new TKindsComponent;
    FKinds->setParent(&FForm);
    FKinds->setObjectName(QStringLiteral("Kinds"));
    for (QWidget* widget : {static_cast<QWidget*>(FCheck), static_cast<QWidget*>(FSplitter),
                            static_cast<QWidget*>(FCombo), static_cast<QWidget*>(FLabel)}) {
      layout->addWidget(widget);
    }
    FForm.resize(600, 200);
    FForm.show();
    // Lets the layout give the splitter its real width before a test reads or sets pane sizes.
    QApplication::processEvents();
  }

  // The default locale belongs to the whole process, so a test that changes it would otherwise
  // affect those that run later.
  void TearDown() override { QLocale::setDefault(FSavedLocale); }

  QString Stored(const QString& Key) const
  {
    return FIni.ReadString(QStringLiteral("LogForm"), Key, QStringLiteral("<none>"));
  }
  void Store(const QString& Key, const QString& Value) { FIni.WriteString(QStringLiteral("LogForm"), Key, Value); }

  QWidget FForm;
  // The form owns the widgets below, so the fixture never deletes them itself.
  QCheckBox* FCheck = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* FPanel = nullptr;
  QComboBox* FCombo = nullptr;
  QLabel* FLabel = nullptr;
  TKindsComponent* FKinds = nullptr;
  TQZIniFile FIni{QString()};
  // A default-constructed QLocale is a copy of the default in force, here the one from before the
  // test body.
  QLocale FSavedLocale;
};

}  // namespace

TEST_F(TPropertyPersistenceTest, SaveAndRestoreRealWidgets)
{
  FCheck->setChecked(true);
  FSplitter->setSizes({150, 300});
  QApplication::processEvents();
  // The splitter scales 150 and 300 to the width it really has, so the saved text is compared with
  // the resulting size and not with 150.
  const int panelWidth = FSplitter->sizes().at(0);
  FCombo->setCurrentIndex(2);
  QFont font = FLabel->font();
  font.setFamily(QStringLiteral("DejaVu Sans"));
  font.setPointSize(11);
  font.setBold(true);
  FLabel->setFont(font);
  const QStringList paths = {QStringLiteral("CheckBox1.Checked"),   QStringLiteral("Panel1.Width"),
                             QStringLiteral("ComboBox1.ItemIndex"), QStringLiteral("ComboBox1.Text"),
                             QStringLiteral("Label1.Font"),         QStringLiteral("LogForm.Caption"),
                             QStringLiteral("Label1.Color")};
  // Each path gives one key in the section LogForm, with "_" in place of the dot: "Panel1.Width"
  // is saved as Panel1_Width.
  FIni.SaveCompProp(&FForm, paths);
  EXPECT_EQ(Stored(QStringLiteral("CheckBox1_Checked")), QStringLiteral("True"));
  EXPECT_EQ(Stored(QStringLiteral("Panel1_Width")), QString::number(panelWidth));
  EXPECT_EQ(Stored(QStringLiteral("ComboBox1_Text")), QStringLiteral("FT8"));
  EXPECT_EQ(Stored(QStringLiteral("ComboBox1_ItemIndex")), QStringLiteral("2"));
  EXPECT_EQ(Stored(QStringLiteral("Label1_Font")), QStringLiteral("DejaVu Sans,11,B,0,clWindowText,1"));
  EXPECT_EQ(Stored(QStringLiteral("LogForm_Caption")), QStringLiteral("Log"));
  // A colour is a decimal integer; system colours are negative.
  EXPECT_EQ(Stored(QStringLiteral("Label1_Color")), QString::number(clBtnFace));

  // Saved as "True" but read back from small letters: the case of a boolean text doesn't matter.
  Store(QStringLiteral("CheckBox1_Checked"), QStringLiteral("false"));
  Store(QStringLiteral("Panel1_Width"), QStringLiteral("200"));
  // The two combo box values disagree: index 0 is CW, while "ssb" matches SSB at index 1 without
  // regard to case. The later path wins.
  Store(QStringLiteral("ComboBox1_ItemIndex"), QStringLiteral("0"));
  Store(QStringLiteral("ComboBox1_Text"), QStringLiteral("ssb"));
  Store(QStringLiteral("Label1_Font"), QStringLiteral("DejaVu Sans,9,IU,0,clRed,1"));
  Store(QStringLiteral("LogForm_Caption"), QStringLiteral("Log 2"));
  Store(QStringLiteral("Label1_Color"), QString::number(clYellow));
  FIni.RestoreCompProp(&FForm, paths);
  QApplication::processEvents();
  EXPECT_FALSE(FCheck->isChecked());
  // Exactly 200, because the restore sets the pane's width and leaves the rest to the other pane.
  EXPECT_EQ(FSplitter->sizes().at(0), 200);
  EXPECT_EQ(FCombo->currentIndex(), 1);  // Text comes after ItemIndex in the list
  EXPECT_EQ(FLabel->font().pointSize(), 9);
  EXPECT_TRUE(FLabel->font().italic() && FLabel->font().underline() && !FLabel->font().bold());
  // A QFont holds no colour, so the clRed of the font text has to arrive in the label's palette.
  EXPECT_EQ(FLabel->palette().color(FLabel->foregroundRole()), QColor(Qt::red));
  EXPECT_EQ(FLabel->palette().color(FLabel->backgroundRole()), QColor(Qt::yellow));
  EXPECT_EQ(FForm.windowTitle(), QStringLiteral("Log 2"));
}

TEST_F(TPropertyPersistenceTest, PathsAndLookUp)
{
  // The component is found without regard to case, the property only by its
  // exact name; the form's own name is case-sensitive.
  EXPECT_TRUE(FindPropByName(FindPathComponent(&FForm, QStringLiteral("Panel1")), QStringLiteral("Width")).Found);
  EXPECT_FALSE(FindPropByName(FPanel, QStringLiteral("WIDTH")).Found);
  EXPECT_EQ(FindPathComponent(&FForm, QStringLiteral("LogForm")), &FForm);
  EXPECT_EQ(FindPathComponent(&FForm, QStringLiteral("logform")), nullptr);

  // The first four paths name no property that can be found and are skipped. CheckBox1.Checked is
  // saved, Kinds.Area ends the walk, and so Kinds.Count behind it gets no key.
  FIni.SaveCompProp(&FForm,
                    {QStringLiteral("Label1.Font.Size"), QStringLiteral("Nobody.Width"), QStringLiteral("Panel1.WIDTH"),
                     QStringLiteral("NoDot"), QStringLiteral("CheckBox1.Checked"), QStringLiteral("Kinds.Area"),
                     QStringLiteral("Kinds.Count")});
  QStringList keys;
  FIni.ReadSection(QStringLiteral("LogForm"), keys);
  // Unknown paths are passed over; a property without a text form ends the walk.
  EXPECT_EQ(keys, QStringList{QStringLiteral("CheckBox1_Checked=False")});
}

TEST_F(TPropertyPersistenceTest, RestoreSkipsBadValuesAndKeepsUnsavedOnes)
{
  FKinds->Ratio = 1.5;
  QFont designed = FLabel->font();
  designed.setBold(true);
  FLabel->setFont(designed);
  Store(QStringLiteral("Kinds_Ratio"), QStringLiteral("abc"));
  Store(QStringLiteral("Kinds_Count"), QStringLiteral("12"));
  // "abc" is no number and Label1.Font has no key; both properties keep what they had. Kinds.Count
  // stands last to show that neither case ends the walk.
  FIni.RestoreCompProp(&FForm,
                       {QStringLiteral("Kinds.Ratio"), QStringLiteral("Label1.Font"), QStringLiteral("Kinds.Count")});
  EXPECT_DOUBLE_EQ(FKinds->Ratio, 1.5);
  EXPECT_TRUE(FLabel->font().bold());
  EXPECT_EQ(FKinds->Count, 12);
  EXPECT_EQ(TestMessages().Count(), 0u);

  // A saved empty font text gives the default font.
  Store(QStringLiteral("Label1_Font"), QString());
  // The key now exists with an empty value, unlike above, where it was missing and the bold font
  // stayed.
  FIni.RestoreCompProp(&FForm, {QStringLiteral("Label1.Font")});
  EXPECT_FALSE(FLabel->font().bold());
  EXPECT_EQ(FLabel->font(), FontToQFont(DefaultFontQZ()));
}

TEST_F(TPropertyPersistenceTest, ComboBoxTextSelectsTheFirstItemWhenNoneMatches)
{
  // Starts away from item 0, so that the result can only come from the restore.
  FCombo->setCurrentIndex(2);
  Store(QStringLiteral("ComboBox1_Text"), QStringLiteral("RTTY"));
  FIni.RestoreCompProp(&FForm, {QStringLiteral("ComboBox1.Text")});
  EXPECT_EQ(FCombo->currentIndex(), 0);
}

TEST_F(TPropertyPersistenceTest, KindsAsText)
{
  // German writes a decimal comma, so any conversion that went by the default locale would show in
  // the float checks below.
  QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
  auto text = [&](const char* Name) {
    return GetPropAsText(FKinds, FindPropByName(FKinds, QString::fromLatin1(Name)));
  };
  // Gives back whether the text was accepted; several checks below also look at the value left
  // after a refusal.
  auto set = [&](const char* Name, const QString& Text) {
    return SetPropFromText(FKinds, FindPropByName(FKinds, QString::fromLatin1(Name)), Text);
  };

  FKinds->Style = TFontQZ::fsBold | TFontQZ::fsUnderline;
  EXPECT_EQ(text("Style"), QStringLiteral("[fsBold,fsUnderline]"));
  // Brackets may be missing, blanks or commas separate the names, and empty or unknown entries
  // such as "x" are passed over.
  for (const char* written :
       {"fsBold fsUnderline", "[fsUnderline,fsBold]", "[fsBold,,fsUnderline]", "[FSBOLD,x,fsUnderline]"}) {
    // A style that is in none of the texts: if it were still set afterwards, the names would have
    // been added and not assigned.
    FKinds->Style = TFontQZ::fsItalic;
    EXPECT_TRUE(set("Style", QString::fromLatin1(written)));
    EXPECT_EQ(FKinds->Style, TFontQZ::fsBold | TFontQZ::fsUnderline) << written;
  }
  for (const char* empty : {"[]", ""}) {
    FKinds->Style = TFontQZ::fsItalic;
    set("Style", QString::fromLatin1(empty));
    EXPECT_EQ(FKinds->Style, TFontQZ::TFontStyles()) << empty;
  }

  // Floats always carry ".", whatever the locale.
  FKinds->Ratio = 0.1;
  // Widened to double, 0.1f would print as 0.10000000149011612; the text "0.1" needs the
  // conversion to work in float precision.
  FKinds->Single = 0.1f;
  EXPECT_EQ(text("Ratio"), QStringLiteral("0.1"));
  EXPECT_EQ(text("Single"), QStringLiteral("0.1"));
  EXPECT_TRUE(set("Ratio", QStringLiteral("2.25")));
  EXPECT_DOUBLE_EQ(FKinds->Ratio, 2.25);
  // An exponent without digits makes the whole text invalid; its leading "1" is not taken.
  EXPECT_FALSE(set("Ratio", QStringLiteral("1e")));

  // Enumerations by name, without regard to case; unknown names change nothing.
  FKinds->Mode = TKindsComponent::mdHigh;
  EXPECT_EQ(text("Mode"), QStringLiteral("mdHigh"));
  EXPECT_TRUE(set("Mode", QStringLiteral("MDHIGHEST")));
  EXPECT_EQ(FKinds->Mode, TKindsComponent::mdHIGHEST);
  EXPECT_FALSE(set("Mode", QStringLiteral("mdMiddle")));
  EXPECT_EQ(FKinds->Mode, TKindsComponent::mdHIGHEST);

  // Booleans are an enumeration too.
  for (const char* truth : {"true", "TRUE", "True"}) {
    // Cleared in each round, so every spelling has to set the box by itself.
    FCheck->setChecked(false);
    SetPropFromText(FCheck, FindPropByName(FCheck, QStringLiteral("Checked")), QString::fromLatin1(truth));
    EXPECT_TRUE(FCheck->isChecked()) << truth;
  }
  SetPropFromText(FCheck, FindPropByName(FCheck, QStringLiteral("Checked")), QStringLiteral("yes"));
  // "yes" is not a name of a boolean value, so the box keeps the state from the last round of the
  // loop.
  EXPECT_TRUE(FCheck->isChecked());

  // Only the first character of a longer text is taken. An empty text has none and is refused.
  EXPECT_TRUE(set("Letter", QStringLiteral("xyz")));
  EXPECT_EQ(FKinds->Letter, u'x');
  EXPECT_FALSE(set("Letter", QString()));
  EXPECT_EQ(FKinds->Letter, u'x');
  // The number is beyond 32 bits, so it would be lost if the value passed through an int.
  EXPECT_TRUE(set("Big", QStringLiteral("-5000000000")));
  EXPECT_EQ(text("Big"), QStringLiteral("-5000000000"));
  set("Big", QStringLiteral("many"));
  // Unlike floats and enumerations, an integer doesn't keep its old value on a bad text:
  // -5000000000 became 0.
  EXPECT_EQ(FKinds->Big, 0);
  set("Count", QStringLiteral("many"));
  EXPECT_EQ(FKinds->Count, 0);
  set("Anything", QStringLiteral("free text"));
  EXPECT_EQ(text("Anything"), QStringLiteral("free text"));
  EXPECT_EQ(FindPropByName(FKinds, QStringLiteral("Area")).Kind, pkNone);

  // Goes from TFontQZ to a QFont property and on to text, which must give all six parts back.
  FKinds->TextFont = FontToQFont({QStringLiteral("DejaVu Sans Mono"), 10, TFontQZ::fsBold, 2, clWindowText, 1});
  EXPECT_EQ(text("TextFont"), QStringLiteral("DejaVu Sans Mono,10,B,2,clWindowText,1"));
}

TEST_F(TPropertyPersistenceTest, DesignValuesAreKeptAndPutBack)
{
  const QStringList paths = {QStringLiteral("Kinds.Count"), QStringLiteral("Kinds.Mode"), QStringLiteral("Kinds.Ratio"),
                             QStringLiteral("Missing.Count"), QStringLiteral("CheckBox1.Checked")};
  FKinds->Count = 7;
  FKinds->Mode = TKindsComponent::mdHigh;
  FKinds->Ratio = 1.5;
  FCheck->setChecked(true);
  // Takes the values as they are now, so it must run before anything changes them. Missing.Count
  // resolves to nothing and must not keep CheckBox1.Checked behind it from being kept.
  SaveDefaultPropValues(&FForm, paths);
  FKinds->Count = 1;
  FKinds->Mode = TKindsComponent::mdLow;
  FKinds->Ratio = 9;
  FCheck->setChecked(false);
  RestoreDefaultPropValues(&FForm, paths);
  EXPECT_EQ(FKinds->Count, 7);
  EXPECT_EQ(FKinds->Mode, TKindsComponent::mdHigh);
  EXPECT_DOUBLE_EQ(FKinds->Ratio, 9);  // floats are not kept
  EXPECT_TRUE(FCheck->isChecked());
}

TEST(ColorFontText, WebColoursMatchQtsNamedColours)
{
  // Every SVG colour name Qt knows is an identifier with Qt's value; only the
  // standard clSkyBlue keeps its own, older value.
  for (const QString& name : QColor::colorNames()) {
    if (name == QLatin1StringView("transparent")) {
      continue;
    }
    TColor color = 0;
    // Ends the test at the first unknown name, since the colour compared below would mean nothing.
    ASSERT_TRUE(IdentToColor(QStringLiteral("cl") + name, color)) << name.toStdString();
    if (name != QLatin1StringView("skyblue")) {
      EXPECT_EQ(ColorToQColor(color), QColor::fromString(name)) << name.toStdString();
    }
  }
  // Fixes the size of the identifier table: adding or removing a colour name means changing this
  // number.
  EXPECT_EQ(ColorIdentCount(), 183);
  EXPECT_EQ(ColorToQColor(clRed), QColor(Qt::red));
  // TColor has red in its lowest byte and blue in the highest of the three, the reverse of Qt's
  // order: 0x12, 0x34, 0x56 gives 0x563412.
  EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_FALSE(ColorToQColor(clNone).isValid());
  // A system colour has no fixed value and is looked up in the application's palette.
  EXPECT_EQ(ColorToQColor(clWindowText), QApplication::palette().color(QPalette::WindowText));
}

#include "PropertyPersistenceTest.moc"
