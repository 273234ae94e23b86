#include "online/gui/QRZCOMForm.h"

#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "online/QRZcom.h"
#include "online/gui/CallbookWindows.h"
#include "online/gui/WebForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const TQRZcomGridRow cQRZcomGridRows[cQRZcomRows] = {
    {"Call", "call"},         {"QSL Info", "qslmgr"},     {"Aliases", "aliases"}, {"DXCC", "dxcc"},
    {"FName", "fname"},       {"Name", "name"},           {"Addr1", "addr1"},     {"Addr2", "addr2"},
    {"State", "state"},       {"County", "county"},       {"ZIP", "zip"},         {"Country", "country"},
    {"Grid", "grid"},         {"Ccode", "ccode"},         {"Lat", "lat"},         {"Lon", "lon"},
    {"Fips", "fips"},         {"Land", "land"},           {"Efdate", "efdate"},   {"Expdate", "expdate"},
    {"Prev Call", "p_call"},  {"Class", "class"},         {"Codes", "codes"},     {"E-mail", "email"},
    {"URL", "url"},           {"U_Views", "u_views"},     {"BioDate", "biodate"}, {"Image", "image"},
    {"Serial", "serial"},     {"ModDate", "moddate"},     {"MSA", "MSA"},         {"AreaCode", "AreaCode"},
    {"TimeZone", "TimeZone"}, {"GMTOffset", "GMTOffset"}, {"DST", "DST"},         {"CQzone", "cqzone"},
    {"ITUzone", "ituzone"},   {"Geoloc", "geoloc"},       {"Born", "born"},
};

namespace {

const QString cSection = QStringLiteral("QRZCOMForm");
const QStringList cProperties = {
    QStringLiteral("GetFullInfoMenu.Checked"),  QStringLiteral("DataGrid.Width"),
    QStringLiteral("CallPanelMenu.Checked"),    QStringLiteral("InfoPanelMenu.Checked"),
    QStringLiteral("DataGridMenu.Checked"),     QStringLiteral("PhotoPanelMenu.Checked"),
    QStringLiteral("AutoShowHideMenu.Checked"), QStringLiteral("FindOnlyHomeCallMenu.Checked"),
    QStringLiteral("ShowRealSizeMenu.Checked"), QStringLiteral("AutoSavePicMenu.Checked"),
    QStringLiteral("FullNameCheckBox.Checked"),
};
// Grid rows of the values "Insert in log" takes.
enum : int {
  rowVia = 1,
  rowFName = 4,
  rowAddr1 = 6,
  rowAddr2 = 7,
  rowState = 8,
  rowCounty = 9,
  rowGrid = 12,
  rowEMail = 23
};

QPointer<TQRZCOMForm> GQRZCOMForm;

}  // namespace

TQRZCOMForm* QRZCOMForm()
{
  return GQRZCOMForm.data();
}

TQRZCOMForm::TQRZCOMForm(QWidget* Parent)
    : TCallbookGridForm(
          {cQRZcomGridRows, cQRZcomRows, cQRZcomShortRows, cQRZcomDisplayName, cSection, QRZcomPictureFolder()}, Parent)
{
  GQRZCOMForm = this;
  setObjectName(QStringLiteral("QRZCOMForm"));
  connect(OpenUrlButton, &QPushButton::clicked, this, &TQRZCOMForm::OpenUrlButtonClick);
  FullNameCheckBox = new QCheckBox(QStringLiteral("Use full name"), CallPanel);
  FullNameCheckBox->setObjectName(QStringLiteral("FullNameCheckBox"));
  connect(FullNameCheckBox, &QCheckBox::clicked, this,
          [this](bool Checked) { WriteViewFlag(QStringLiteral("FullNameCheckBox_Checked"), Checked); });
  CallPanel->layout()->addWidget(FullNameCheckBox);
  InfoMemo = new QPlainTextEdit(centralWidget());
  InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
  InfoMemo->setReadOnly(true);
  InfoMemo->setMaximumHeight(90);
  InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FLayout->addWidget(InfoMemo);
  AddMenuTarget(InfoMemo);
  InfoPanelMenu = AddCheckItem(SetVisiblePanelsMenu, "InfoPanelMenu", QStringLiteral("Info panel"), true);
  SetVisiblePanelsMenu->insertAction(DataGridMenu, InfoPanelMenu);
  connect(InfoPanelMenu, &QAction::triggered, this, &TQRZCOMForm::ArrangePanels);
  SavePageCodeMenu = AddCheckItem(MainPopupMenu, "SavePageCodeMenu", QStringLiteral("Save page code"), false);
  FinishCreate(cProperties);
}

void TQRZCOMForm::ArrangePanels()
{
  TCallbookGridForm::ArrangePanels();
  InfoMemo->setVisible(InfoPanelMenu->isChecked());
}

void TQRZCOMForm::ClearForm(const QString& Text)
{
  TCallbookGridForm::ClearForm(Text);
  InfoMemo->clear();
}

void TQRZCOMForm::ShowResult(const TGetCallDataFromQRZcomThread& Thread)
{
  ShowAnswer(Thread.InputCall, Thread.ItHomeCall, Thread.SearchCall, Thread.GetCallInfo);
}

TCallbookValues TQRZCOMForm::GridValues() const
{
  TCallbookValues values;
  values.Name = Value(rowFName);
  values.Via = Value(rowVia);
  values.QTH = Value(rowAddr1).isEmpty() ? Value(rowAddr2) : Value(rowAddr1) + QStringLiteral(", ") + Value(rowAddr2);
  values.State = Value(rowState);
  values.County = Value(rowCounty);
  values.WWLoc = Value(rowGrid);
  values.EMail = Value(rowEMail);
  return values;
}

void TQRZCOMForm::InsertInLogButtonClick()
{
  const QString call = CallEdit->text();
  if (call.isEmpty()) {
    return;
  }
  TCallbookValues values = GridValues();
  InsertIntoManualEditor(call, ItHomeCall, values);
  // The QSO entry takes no e-mail from this window.
  values.EMail.clear();
  InsertIntoQSOEntry(call, ItHomeCall, values);
}

void TQRZCOMForm::SearchButtonClick()
{
  QString login, password;
  if (!ReadCallbookLogin(QStringLiteral("QRZCOM"), login, password)) {
    return;
  }
  StartCallbookLookup(
      std::make_unique<TGetCallDataFromQRZcomThread>(login, ShowInternetErrors(), CallEdit->text(), password));
}

void TQRZCOMForm::OpenUrlButtonClick()
{
  OpenInBrowser(QRZcomStationPageURL(CallEdit->text()));
}

// ---------------------------------------------------------------- registration

namespace {

TQRZCOMForm* WindowForResult()
{
  CallbookWindowForResult(
      QStringLiteral("QRZCOM"), cSection, [] { return QRZCOMForm(); }, [] { return new TQRZCOMForm(); });
  return QRZCOMForm();
}

template <typename TResult, typename TFunc>
std::function<TResult()> OfForm(TResult Default, TFunc Func)
{
  return [Default, Func]() -> TResult { return QRZCOMForm() != nullptr ? Func(*QRZCOMForm()) : Default; };
}

}  // namespace

void RegisterQRZCOMForm()
{
  RegisterFormClass(QStringLiteral("TQRZCOMForm"), [](QWidget* Owner) { return new TQRZCOMForm(Owner); });
  TQRZcomWindowHooks& hooks = QRZcomWindowHooks();
  hooks.ShowLookupResult = [](bool Force, const QString& Text) { ::ShowLookupResult(QRZCOMForm(), Force, Text); };
  hooks.ShowResult = [](const TGetCallDataFromQRZcomThread& Thread) {
    if (TQRZCOMForm* form = WindowForResult()) {
      form->ShowResult(Thread);
    }
  };
  hooks.SavePageCode = OfForm(false, [](TQRZCOMForm& F) { return F.SavePageCodeMenu->isChecked(); });
  hooks.PhotoPanelVisible = OfForm(false, [](TQRZCOMForm& F) { return F.PhotoPanelMenu->isChecked(); });
  hooks.InfoMemoVisible = OfForm(false, [](TQRZCOMForm& F) { return F.InfoPanelMenu->isChecked(); });
  hooks.AutoSavePicture = OfForm(false, [](TQRZCOMForm& F) { return F.AutoSavePicMenu->isChecked(); });
  hooks.CallBoxText = OfForm(QString(), [](TQRZCOMForm& F) { return F.CallEdit->text(); });
  hooks.ShowPhoto = [](const QByteArray& Data, const QString& Source) {
    return QRZCOMForm() != nullptr && QRZCOMForm()->ShowPhoto(Data, Source);
  };
  hooks.ClearPicture = [] {
    if (QRZCOMForm() != nullptr) {
      QRZCOMForm()->ClearPicture();
    }
  };
  hooks.ShowBiography = [](const QString& Text) {
    if (QRZCOMForm() != nullptr) {
      QRZCOMForm()->InfoMemo->setPlainText(Text);
    }
  };
}
