#include "calculator/gui/LocLatLonForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/LanguageLoader.h"
#include "online/gui/WebForm.h"
#include "platform/DateTime.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "refdata/GPS.h"
#include "refdata/gui/GPSSettingForm.h"

#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString DefaultLocator = QStringLiteral("JJ00AA");
const QString ErrorText = QStringLiteral("Error!");
const QString ErrorCaption = QStringLiteral("Error!");
const QString WebAddress = QStringLiteral("https://zelqo.org/");
const QString MailAddress = QStringLiteral("mailto:support@zelqo.org");

QLineEdit* NewEdit(const char* Name, const QString& Text = QString())
{
  auto* edit = new QLineEdit(Text);
  edit->setObjectName(QLatin1String(Name));
  return edit;
}

QLabel* NewLabel(const char* Name, const QString& Text = QString())
{
  auto* label = new QLabel(Text);
  label->setObjectName(QLatin1String(Name));
  label->setMinimumWidth(80);
  return label;
}

// One row of a caption and three edits: degrees, minutes, seconds.
void AddDegMinSecRow(QGridLayout* Grid, int Row, const QString& Caption, QLineEdit* Deg, QLineEdit* Min, QLineEdit* Sec)
{
  Grid->addWidget(new QLabel(Caption), Row, 0);
  Grid->addWidget(Deg, Row, 1);
  Grid->addWidget(Min, Row, 2);
  Grid->addWidget(Sec, Row, 3);
}

// Caption / value rows.
void AddRows(QGridLayout* Grid, int FirstRow, std::initializer_list<std::pair<QString, QWidget*>> Rows)
{
  int row = FirstRow;
  for (const auto& [caption, widget] : Rows) {
    Grid->addWidget(new QLabel(caption), row, 0);
    Grid->addWidget(widget, row, 1, 1, 3);
    ++row;
  }
}

QGroupBox* NewGroup(const QString& Title, QLayout* Layout)
{
  auto* group = new QGroupBox(Title);
  group->setLayout(Layout);
  return group;
}

void SetTexts(std::initializer_list<QLabel*> Labels, const QString& Text)
{
  for (QLabel* label : Labels) {
    label->setText(Text);
  }
}

bool LocatorPosition(const QString& Locator, TCoordinate& Position)
{
  return LocatorToLatLon(Locator, Position.Lat, Position.Lon, true);
}

bool EditedPosition(QLineEdit* const (&Edits)[6], TCoordinate& Position)
{
  return DegMinSecTextToDegrees(Edits[0]->text(), Edits[1]->text(), Edits[2]->text(), Position.Lat, false) &&
         DegMinSecTextToDegrees(Edits[3]->text(), Edits[4]->text(), Edits[5]->text(), Position.Lon, true);
}

QString DegreeText(double Degrees, int Decimals)
{
  return FloatToTextTrimmed(Decimals, Degrees);
}

}  // namespace

TLocLatLonForm::TLocLatLonForm(const QString& ProgramFolder, const QString& DataFolder)
    : FProgramFolder(QDir(ProgramFolder).absolutePath() + u'/'), FDataFolder(QDir(DataFolder).absolutePath() + u'/')
{
  setObjectName(QStringLiteral("LocLatLonForm"));
  setWindowTitle(QStringLiteral("Calculator"));
  auto* central = new QWidget;
  auto* columns = new QHBoxLayout(central);
  auto* left = new QVBoxLayout;
  left->addWidget(CreateCoordinateGroups());
  left->addWidget(CreateDistanceGroups());
  columns->addLayout(left);
  columns->addWidget(CreateCallGroup());
  columns->addWidget(CreateOtherGroups());
  setCentralWidget(central);
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel;
    statusBar()->addWidget(StatusPanels[i], 1);
  }

  LoadCountryData();
  FFlags.LoadFromFile(FProgramFolder + QStringLiteral("flags.dll"));
  QDir().mkpath(FDataFolder + QStringLiteral("INI"));
  FIni = std::make_unique<TQZIniFile>(FDataFolder + QStringLiteral("INI/Calculator.ini"));
  FMyLocator = FIni->ReadString(MainSetup, QStringLiteral("MyLocator"), DefaultLocator);
  const QString language = FIni->ReadString(MainSetup, QStringLiteral("Language"), QString());
  LanComboBox->addItems(QDir(FProgramFolder + QStringLiteral("Language")).entryList({QStringLiteral("*.lng")}));
  if (!language.isEmpty()) {
    LoadLanguageFile(this, FProgramFolder + QStringLiteral("Language/") + language, false);
  }
  LanComboBox->setCurrentText(language);
  FConverterOn = true;
  FlagImage->setPixmap(QPixmap::fromImage(FFlags.Image(1)));
  MyLocEdit->setText(FMyLocator);
  CoordinateToLocator();
  LocatorToCoordinate();
  DistanceByCoordinate();
  DistanceByLocator();
  CallsignInfo();
}

TLocLatLonForm::~TLocLatLonForm()
{
  FIni->WriteString(MainSetup, QStringLiteral("Language"), LanComboBox->currentText());
  FIni->SaveIfChanged();
  FGPS.reset();
  FreeCountryTables();
}

QWidget* TLocLatLonForm::CreateCoordinateGroups()
{
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* toLocator = new QGridLayout;
  LatGrEd = NewEdit("LatGrEd", QStringLiteral("0"));
  LatMinEd = NewEdit("LatMinEd", QStringLiteral("0"));
  LatSecEd = NewEdit("LatSecEd", QStringLiteral("0"));
  LonGrEd = NewEdit("LonGrEd", QStringLiteral("0"));
  LonMinEd = NewEdit("LonMinEd", QStringLiteral("0"));
  LonSecEd = NewEdit("LonSecEd", QStringLiteral("0"));
  AddDegMinSecRow(toLocator, 0, QStringLiteral("Latitude, N."), LatGrEd, LatMinEd, LatSecEd);
  AddDegMinSecRow(toLocator, 1, QStringLiteral("Longitude, E."), LonGrEd, LonMinEd, LonSecEd);
  LocLenComboBox = new QComboBox;
  LocLenComboBox->setObjectName(QStringLiteral("LocLenComboBox"));
  LocLenComboBox->addItems({QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10")});
  LocLenComboBox->setCurrentIndex(1);
  LocLabel = NewLabel("LocLabel");
  AddRows(toLocator, 2, {{QStringLiteral("Length"), LocLenComboBox}, {QStringLiteral("Locator"), LocLabel}});
  for (QLineEdit* edit : {LatGrEd, LatMinEd, LatSecEd, LonGrEd, LonMinEd, LonSecEd}) {
    connect(edit, &QLineEdit::textChanged, this, &TLocLatLonForm::CoordinateToLocator);
  }
  connect(LocLenComboBox, &QComboBox::currentIndexChanged, this, &TLocLatLonForm::CoordinateToLocator);
  layout->addWidget(NewGroup(QStringLiteral("Coordinate -> Locator"), toLocator));

  auto* toCoordinate = new QGridLayout;
  LocEd = NewEdit("LocEd", DefaultLocator);
  LatLabel = NewLabel("LatLabel");
  LonLabel = NewLabel("LonLabel");
  AddRows(toCoordinate, 0,
          {{QStringLiteral("Locator"), LocEd},
           {QStringLiteral("Lat, N."), LatLabel},
           {QStringLiteral("Lon, E."), LonLabel}});
  connect(LocEd, &QLineEdit::textChanged, this, &TLocLatLonForm::LocatorToCoordinate);
  layout->addWidget(NewGroup(QStringLiteral("Locator -> Coordinate"), toCoordinate));
  return box;
}

QWidget* TLocLatLonForm::CreateDistanceGroups()
{
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* byCoordinate = new QGridLayout;
  QLineEdit** edits[] = {&Lat1GrEd, &Lat1MinEd, &Lat1SecEd, &Lon1GrEd, &Lon1MinEd, &Lon1SecEd,
                         &Lat2GrEd, &Lat2MinEd, &Lat2SecEd, &Lon2GrEd, &Lon2MinEd, &Lon2SecEd};
  const char* names[] = {"Lat1GrEd", "Lat1MinEd", "Lat1SecEd", "Lon1GrEd", "Lon1MinEd", "Lon1SecEd",
                         "Lat2GrEd", "Lat2MinEd", "Lat2SecEd", "Lon2GrEd", "Lon2MinEd", "Lon2SecEd"};
  for (size_t i = 0; i < std::size(edits); ++i) {
    *edits[i] = NewEdit(names[i], QStringLiteral("0"));
    connect(*edits[i], &QLineEdit::textChanged, this, &TLocLatLonForm::DistanceByCoordinate);
  }
  byCoordinate->addWidget(new QLabel(QStringLiteral("First coordinate:")), 0, 0, 1, 4);
  AddDegMinSecRow(byCoordinate, 1, QStringLiteral("Latitude, N."), Lat1GrEd, Lat1MinEd, Lat1SecEd);
  AddDegMinSecRow(byCoordinate, 2, QStringLiteral("Longitude, E."), Lon1GrEd, Lon1MinEd, Lon1SecEd);
  byCoordinate->addWidget(new QLabel(QStringLiteral("Second coordinate:")), 3, 0, 1, 4);
  AddDegMinSecRow(byCoordinate, 4, QStringLiteral("Latitude, N."), Lat2GrEd, Lat2MinEd, Lat2SecEd);
  AddDegMinSecRow(byCoordinate, 5, QStringLiteral("Longitude, E."), Lon2GrEd, Lon2MinEd, Lon2SecEd);
  DistLabel = NewLabel("DistLabel");
  AzimuthToLabel = NewLabel("AzimuthToLabel");
  AzimuthFromLabel = NewLabel("AzimuthFromLabel");
  AddRows(byCoordinate, 6,
          {{QStringLiteral("Distance"), DistLabel},
           {QStringLiteral("Azimuth to"), AzimuthToLabel},
           {QStringLiteral("Azimuth from"), AzimuthFromLabel}});
  layout->addWidget(NewGroup(QStringLiteral("Distance by coordinate"), byCoordinate));

  auto* byLocator = new QGridLayout;
  FLocEd = NewEdit("FLocEd", DefaultLocator);
  SLocEd = NewEdit("SLocEd", DefaultLocator);
  DistLabel2 = NewLabel("DistLabel2");
  AzimuthToLabel2 = NewLabel("AzimuthToLabel2");
  AzimuthFromLabel2 = NewLabel("AzimuthFromLabel2");
  AddRows(byLocator, 0,
          {{QStringLiteral("First  locator"), FLocEd},
           {QStringLiteral("Second locator"), SLocEd},
           {QStringLiteral("Distance"), DistLabel2},
           {QStringLiteral("Azimuth to"), AzimuthToLabel2},
           {QStringLiteral("Azimuth from"), AzimuthFromLabel2}});
  connect(FLocEd, &QLineEdit::textChanged, this, &TLocLatLonForm::DistanceByLocator);
  connect(SLocEd, &QLineEdit::textChanged, this, &TLocLatLonForm::DistanceByLocator);
  layout->addWidget(NewGroup(QStringLiteral("Distance by locator"), byLocator));
  return box;
}

QWidget* TLocLatLonForm::CreateCallGroup()
{
  auto* grid = new QGridLayout;
  CallEdit = NewEdit("CallEdit");
  LocatorEdit = NewEdit("LocatorEdit");
  MainPrefL = NewLabel("MainPrefL");
  PrefixL = NewLabel("PrefixL");
  CountryM = new QPlainTextEdit;
  CountryM->setObjectName(QStringLiteral("CountryM"));
  CountryM->setReadOnly(true);
  CountryM->setMaximumHeight(60);
  ContL = NewLabel("ContL");
  WAZL = NewLabel("WAZL");
  ITUL = NewLabel("ITUL");
  UTCL = NewLabel("UTCL");
  LatL = NewLabel("LatL");
  LonL = NewLabel("LonL");
  FlagImage = NewLabel("FlagImage");
  DisL = NewLabel("DisL");
  AzTL = NewLabel("AzTL");
  AzFL = NewLabel("AzFL");
  AddRows(grid, 0,
          {{QStringLiteral("Callsign"), CallEdit},
           {QStringLiteral("Locator"), LocatorEdit},
           {QStringLiteral("Main prefix"), MainPrefL},
           {QStringLiteral("Prefix"), PrefixL},
           {QStringLiteral("Country"), CountryM},
           {QStringLiteral("Flag"), FlagImage},
           {QStringLiteral("Continent"), ContL},
           {QStringLiteral("WAZ"), WAZL},
           {QStringLiteral("ITU"), ITUL},
           {QStringLiteral("Time UTC"), UTCL},
           {QStringLiteral("Latitude"), LatL},
           {QStringLiteral("Longitude"), LonL},
           {QStringLiteral("Distance"), DisL},
           {QStringLiteral("Azimuth to"), AzTL},
           {QStringLiteral("Azimuth from"), AzFL}});
  grid->setRowStretch(15, 1);
  connect(CallEdit, &QLineEdit::textChanged, this, &TLocLatLonForm::CallsignInfo);
  connect(LocatorEdit, &QLineEdit::textChanged, this, &TLocLatLonForm::CallsignInfo);
  return NewGroup(QStringLiteral("Callsign info"), grid);
}

QWidget* TLocLatLonForm::CreateOtherGroups()
{
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* degrees = new QGridLayout;
  GradEdit = NewEdit("GradEdit", QStringLiteral("0"));
  MinEdit = NewEdit("MinEdit", QStringLiteral("0"));
  SecEdit = NewEdit("SecEdit", QStringLiteral("0"));
  DegreeEdit = new QDoubleSpinBox;
  DegreeEdit->setObjectName(QStringLiteral("DegreeEdit"));
  DegreeEdit->setDecimals(9);
  DegreeEdit->setRange(-180, 180);
  ErrorDegreeLabel = NewLabel("ErrorDegreeLabel");
  ErrorGMSLabel = NewLabel("ErrorGMSLabel");
  AddDegMinSecRow(degrees, 0, QStringLiteral("Deg, min, sec"), GradEdit, MinEdit, SecEdit);
  AddRows(degrees, 1,
          {{QString(), ErrorGMSLabel}, {QStringLiteral("Degree"), DegreeEdit}, {QString(), ErrorDegreeLabel}});
  for (QLineEdit* edit : {GradEdit, MinEdit, SecEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &TLocLatLonForm::DegMinSecChanged);
  }
  connect(DegreeEdit, &QDoubleSpinBox::valueChanged, this, &TLocLatLonForm::DegreeChanged);
  layout->addWidget(NewGroup(QStringLiteral("Degree, min, sec <-> Degree"), degrees));

  auto* my = new QGridLayout;
  MyLocEdit = NewEdit("MyLocEdit");
  MyLocatorLabel = NewLabel("MyLocatorLabel");
  AddRows(my, 0, {{QStringLiteral("Locator"), MyLocEdit}, {QString(), MyLocatorLabel}});
  connect(MyLocEdit, &QLineEdit::textChanged, this, &TLocLatLonForm::MyLocatorChanged);
  layout->addWidget(NewGroup(QStringLiteral("My locator"), my));

  auto* forms = new QVBoxLayout;
  SphereButton = new QRadioButton(QStringLiteral("Sphere"));
  EllipsButton = new QRadioButton(QStringLiteral("Ellips"));
  VincentyButton = new QRadioButton(QStringLiteral("Vincenti formula"));
  SphereButton->setChecked(true);
  for (QRadioButton* button : {SphereButton, EllipsButton, VincentyButton}) {
    forms->addWidget(button);
    connect(button, &QRadioButton::toggled, this, [this](bool On) {
      if (On) {
        EarthFormChanged();
      }
    });
  }
  FormulaGroup = NewGroup(QStringLiteral("Earth form"), forms);
  FormulaGroup->setObjectName(QStringLiteral("FormulaGroup"));
  layout->addWidget(FormulaGroup);

  auto* language = new QVBoxLayout;
  LanComboBox = new QComboBox;
  LanComboBox->setObjectName(QStringLiteral("LanComboBox"));
  language->addWidget(LanComboBox);
  layout->addWidget(NewGroup(QStringLiteral("Language"), language));

  auto* gps = new QHBoxLayout;
  const std::pair<const char*, void (TLocLatLonForm::*)()> gpsButtons[] = {
      {"Connect", &TLocLatLonForm::ConnectGPS},
      {"Disconnect", &TLocLatLonForm::DisconnectGPS},
      {"GPS set", &TLocLatLonForm::ShowGPSSettings}};
  for (const auto& [caption, action] : gpsButtons) {
    auto* button = new QPushButton(QLatin1String(caption));
    connect(button, &QPushButton::clicked, this, action);
    gps->addWidget(button);
  }
  layout->addWidget(NewGroup(QStringLiteral("GPS:"), gps));

  auto* links = new QLabel(QStringLiteral("<a href=\"%1\">%1</a><br><a href=\"%2\">%3</a>")
                               .arg(WebAddress, MailAddress, MailAddress.mid(7)));
  connect(links, &QLabel::linkActivated, this, [](const QString& Link) {
    if (!Link.startsWith(QStringLiteral("mailto:"))) {
      OpenInBrowser(Link);
    } else if (!QDesktopServices::openUrl(QUrl(Link))) {
      MSG(QStringLiteral("Unable to start mail client. Make sure you have it properly set-up on your system."),
          ErrorCaption, mbOK | mbIconError);
    }
  });
  layout->addWidget(links);
  auto* buttons = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("Help"));
  auto* close = new QPushButton(QStringLiteral("Close"));
  connect(help, &QPushButton::clicked, this, &TLocLatLonForm::ShowHelp);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(help);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  layout->addStretch(1);
  return box;
}

void TLocLatLonForm::LoadCountryData()
{
  const QString folder = FProgramFolder + QStringLiteral("CountryData/");
  QStringList problems;
  bool loaded = LoadCountryTables(folder + QStringLiteral("cty.dat"), 0, problems) &&
                LoadCountryTables(folder + QStringLiteral("country_district.dat"), clfDistrict, problems);
  // The user file is made by the operator; without one there is nothing to add.
  const QString user = folder + QStringLiteral("country_user.dat");
  if (loaded && QFileInfo::exists(user)) {
    loaded = LoadCountryTables(user, clfDistrict | clfMergeByName, problems);
  }
  if (!loaded) {
    MSG(QStringLiteral("Error not load country data file!"), ErrorCaption, mbOK | mbIconError);
  }
}

double TLocLatLonForm::GetDistanceByFormula(double Lat1, double Lon1, double Lat2, double Lon2) const
{
  const TEarthForm form = EllipsButton->isChecked() ? efEllips : VincentyButton->isChecked() ? efVincenty : efSphere;
  return DistanceByEarthForm(form, Lat1, Lon1, Lat2, Lon2);
}

double TLocLatLonForm::LatHome() const
{
  TCoordinate home;
  LocatorPosition(FMyLocator, home);
  return home.Lat;
}

double TLocLatLonForm::LonHome() const
{
  TCoordinate home;
  LocatorPosition(FMyLocator, home);
  return home.Lon;
}

void TLocLatLonForm::CoordinateToLocator()
{
  TDegMinSec lat;
  TDegMinSec lon;
  if (!ParseDegMinSec(LatGrEd->text(), LatMinEd->text(), LatSecEd->text(), lat, false) ||
      !ParseDegMinSec(LonGrEd->text(), LonMinEd->text(), LonSecEd->text(), lon, true)) {
    LocLabel->setText(QStringLiteral("Wrong coordinate!"));
    return;
  }
  QString locator;
  LatLonToLocator(LocLenComboBox->currentText().toInt(), locator, DegMinSecToDegrees(lat), DegMinSecToDegrees(lon));
  LocLabel->setText(locator);
}

void TLocLatLonForm::LocatorToCoordinate()
{
  TCoordinate position;
  if (!LocatorPosition(LocEd->text(), position)) {
    SetTexts({LatLabel, LonLabel}, QStringLiteral("?"));
    return;
  }
  const auto text = [](double Degrees, bool IsLongitude) {
    QString deg;
    QString min;
    QString sec;
    DegreesToText(IsLongitude, deg, min, sec, Degrees);
    return deg + QStringLiteral(" ° ") + min + QStringLiteral(" ' ") + sec + QStringLiteral(" \"");
  };
  LatLabel->setText(text(position.Lat, false));
  LonLabel->setText(text(position.Lon, true));
}

void TLocLatLonForm::ShowDistance(bool Valid, const TCoordinate& From, const TCoordinate& To, QLabel* Dist,
                                  QLabel* AzTo, QLabel* AzFrom)
{
  if (!Valid) {
    SetTexts({Dist, AzTo, AzFrom}, ErrorText);
    return;
  }
  Dist->setText(DegreeText(GetDistanceByFormula(From.Lat, From.Lon, To.Lat, To.Lon), 1) + QStringLiteral(" km"));
  AzTo->setText(DegreeText(GetAzimuth(From.Lat, From.Lon, To.Lat, To.Lon), 0) + QStringLiteral(" °"));
  AzFrom->setText(DegreeText(GetAzimuth(To.Lat, To.Lon, From.Lat, From.Lon), 0) + QStringLiteral(" °"));
}

void TLocLatLonForm::DistanceByCoordinate()
{
  TCoordinate first;
  TCoordinate second;
  const bool valid = EditedPosition({Lat1GrEd, Lat1MinEd, Lat1SecEd, Lon1GrEd, Lon1MinEd, Lon1SecEd}, first) &&
                     EditedPosition({Lat2GrEd, Lat2MinEd, Lat2SecEd, Lon2GrEd, Lon2MinEd, Lon2SecEd}, second);
  ShowDistance(valid, first, second, DistLabel, AzimuthToLabel, AzimuthFromLabel);
}

void TLocLatLonForm::DistanceByLocator()
{
  TCoordinate first;
  TCoordinate second;
  const bool valid = LocatorPosition(FLocEd->text(), first) && LocatorPosition(SLocEd->text(), second);
  ShowDistance(valid, first, second, DistLabel2, AzimuthToLabel2, AzimuthFromLabel2);
}

void TLocLatLonForm::CallsignInfo()
{
  TCountryData data;
  GetCountryDataForCall(CallEdit->text().trimmed().toUpper(), qint32(DateToSerial(QDate::currentDate())), data);
  const bool found = !data.Country.isEmpty();
  if (found) {
    MainPrefL->setText(data.MainPref);
    PrefixL->setText(data.Prefix);
    CountryM->setPlainText(data.Country);
    ContL->setText(data.Continent);
    WAZL->setText(QString::number(data.WAZ));
    ITUL->setText(QString::number(data.ITU));
    UTCL->setText(QString::number(data.UTC));
  } else {
    SetTexts({MainPrefL, PrefixL, ContL, WAZL, ITUL, UTCL}, QStringLiteral("?"));
    CountryM->clear();
  }
  FlagImage->setPixmap(QPixmap::fromImage(FFlags.Image(found ? data.FlagNumer : 1)));

  TCoordinate position{data.Lat, data.Lon};
  if (!LocatorEdit->text().isEmpty() && !LocatorPosition(LocatorEdit->text(), position)) {
    SetTexts({LatL, LonL, DisL, AzTL, AzFL}, QStringLiteral("Error locator!"));
    return;
  }
  if (LocatorEdit->text().isEmpty() && !found) {
    SetTexts({LatL, LonL, DisL, AzTL, AzFL}, QStringLiteral("?"));
    return;
  }
  LatL->setText(PositionText(position.Lat));
  LonL->setText(PositionText(position.Lon));
  const TCoordinate home{LatHome(), LonHome()};
  ShowDistance(true, home, position, DisL, AzTL, AzFL);
}

void TLocLatLonForm::DegMinSecChanged()
{
  if (!FConverterOn) {
    return;
  }
  FConverterOn = false;
  double degrees = 0;
  const bool ok = DegMinSecTextToDegrees(GradEdit->text(), MinEdit->text(), SecEdit->text(), degrees, true);
  ErrorDegreeLabel->setText(ok ? QString() : ErrorText);
  DegreeEdit->setValue(degrees);
  FConverterOn = true;
}

void TLocLatLonForm::DegreeChanged()
{
  if (!FConverterOn) {
    return;
  }
  FConverterOn = false;
  QString deg;
  QString min;
  QString sec;
  const bool ok = DegreesToText(true, deg, min, sec, DegreeEdit->value());
  ErrorGMSLabel->setText(ok ? QString() : ErrorText);
  GradEdit->setText(deg);
  MinEdit->setText(min);
  SecEdit->setText(sec);
  FConverterOn = true;
}

void TLocLatLonForm::MyLocatorChanged()
{
  const QString locator = MyLocEdit->text().trimmed().toUpper();
  if (!IsValidLocator(locator)) {
    MyLocatorLabel->setText(ErrorText);
    return;
  }
  FMyLocator = locator;
  FIni->WriteString(MainSetup, QStringLiteral("MyLocator"), locator);
  FIni->SaveIfChanged();
  MyLocatorLabel->clear();
  CallsignInfo();
}

void TLocLatLonForm::EarthFormChanged()
{
  DistanceByCoordinate();
  DistanceByLocator();
  CallsignInfo();
}

void TLocLatLonForm::ConnectGPS()
{
  if (!FGPS) {
    FGPS = std::make_unique<TGPS>();
    FGPS->fAlarm = true;
    FGPS->fBeep = true;
    FGPS->Sounds = &FGPSSounds;
    FGPS->OnFix = [this](TGPS& Sender, double, double, double, double) {
      StatusPanels[0]->setText(Sender.DateTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" / ") +
                               Sender.DateTime().toString(QStringLiteral("dd.MM.yyyy")));
      StatusPanels[1]->setText(QStringLiteral("Lat: ") + Sender.GetLatAsStr() + QStringLiteral(" Lon: ") +
                               Sender.GetLonAsStr());
      QString locator;
      LatLonToLocator(6, locator, Sender.LatInDeg(), Sender.LonInDeg());
      MyLocEdit->setText(locator);
    };
    FGPS->OnErr = [this](TGPS&, const QString& Message) { StatusPanels[0]->setText(QStringLiteral("  ") + Message); };
    FGPS->OnQal = [this](TGPS&, const QString& Quality, int) { StatusPanels[2]->setText(Quality); };
    FGPS->OnProg = [this](TGPS&, const QString& Progress, int) { StatusPanels[2]->setText(Progress); };
    FGPS->OnComLoss = [](TGPS&) { MSG(QStringLiteral("No GPS Connection"), ErrorCaption, mbOK | mbIconError); };
  }
  const TQZIniFile settings(FDataFolder + QStringLiteral("INI/GPS.ini"));
  FGPS->ConnectComPort(ReadGPSPortSettings(settings));
}

void TLocLatLonForm::DisconnectGPS()
{
  if (FGPS) {
    FGPS->DisconnectComPort();
    FGPS.reset();
  }
}

void TLocLatLonForm::ShowGPSSettings()
{
  TGPSSettingForm form(FDataFolder + QStringLiteral("INI/GPS.ini"), this);
  form.exec();
}

void TLocLatLonForm::ShowHelp()
{
  QDialog help(this);
  help.setWindowTitle(QStringLiteral("Help"));
  help.setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* text = new QPlainTextEdit(&help);
  text->setObjectName(QStringLiteral("HelpText"));
  text->setReadOnly(true);
  QFile file(FProgramFolder + QStringLiteral("Doc/CalcHelp.txt"));
  if (file.open(QIODevice::ReadOnly)) {
    text->setPlainText(QString::fromUtf8(file.readAll()));
  }
  auto* layout = new QVBoxLayout(&help);
  layout->addWidget(text);
  help.resize(500, 400);
  help.exec();
}
