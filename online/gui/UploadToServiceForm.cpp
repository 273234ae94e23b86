#include "online/gui/UploadToServiceForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/ADIFExport.h"
#include "logstore/LogDataModule.h"
#include "online/QSLServices.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/WebForm.h"
#include "platform/DateTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const quint64 cUploadOrder[] = {qslLoTW, qslEQSL, qslClublog, qslHamlog, qslQRZCOM};

QString ServiceName(quint64 Service)
{
  QString name;
  GetQSLServiceName(Service, name);
  return name;
}

QString SentField(quint64 Service)
{
  QString field;
  GetQSLServiceSentField(Service, field);
  return field;
}

bool FileOnly(quint64 Service)
{
  return Service == qslHamlog || Service == qslQRZCOM;
}

// The upload address a service's answer is captioned with.
QString UploadAddress(quint64 Service)
{
  switch (Service) {
    case qslLoTW:
      return QSLServiceAddress(qslLoTW) + QStringLiteral("/lotw/upload");
    case qslEQSL:
      return QSLServiceAddress(qslEQSL) + QStringLiteral("/qslcard/ImportADIF.cfm");
    default:
      return QSLServiceAddress(qslClublog) + QStringLiteral("/putlogs.php");
  }
}

QString CreateErrorCaption(quint64 Service)
{
  return Service == qslQRZCOM ? QStringLiteral("Upload ") + cQRZCOMDisplayName + QStringLiteral(" Error!")
                              : QStringLiteral("Upload ") + ServiceName(Service) + QStringLiteral(" Error!");
}

}  // namespace

QString UploadFolder(quint64 Service)
{
  return DataPath(ServiceName(Service) + QStringLiteral("Uploads/"));
}

TUploadToServiceForm::TUploadToServiceForm(TLogDataModule& Module, bool ShowError, quint64 UploadServer,
                                           QWidget* Parent)
    : QDialog(Parent), FModule(Module), FUploadServer(UploadServer), FShowError(ShowError && UploadServer < qslMultiple)
{
  setObjectName(QStringLiteral("UploadToServiceForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  const bool combined = UploadServer >= qslMultiple;
  const QString section = ServiceName(UploadServer);
  const TQZIniFile* store = ServiceIniFile();
  const auto flag = [store, &section](const char* Key) {
    return store != nullptr && store->ReadBool(section, QLatin1String(Key), false);
  };

  UploadsRadioGroup = new QGroupBox(QStringLiteral("Uploads QSO:"));
  AllQSORadioButton = new QRadioButton(QStringLiteral("All QSO"));
  SelectedQSORadioButton = new QRadioButton(QStringLiteral("Selected QSO"));
  TimeIntervalRadioButton = new QRadioButton(QStringLiteral("Time interval"));
  NotSendQSORadioButton = new QRadioButton(QStringLiteral("Not send QSO"));
  auto* radios = new QVBoxLayout(UploadsRadioGroup);
  for (QRadioButton* button :
       {AllQSORadioButton, SelectedQSORadioButton, TimeIntervalRadioButton, NotSendQSORadioButton}) {
    radios->addWidget(button);
  }
  NotSendQSORadioButton->setChecked(true);

  TimeIntervalGroupBox = new QGroupBox(QStringLiteral("Time Interval:"));
  DateStartSearchLoTW = new QDateEdit(QDate::currentDate());
  DateEndSearchLoTW = new QDateEdit(QDate::currentDate());
  for (QDateEdit* edit : {DateStartSearchLoTW, DateEndSearchLoTW}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  auto* interval = new QGridLayout(TimeIntervalGroupBox);
  interval->addWidget(new QLabel(QStringLiteral("Date start:")), 0, 0);
  interval->addWidget(DateStartSearchLoTW, 0, 1);
  interval->addWidget(new QLabel(QStringLiteral("Date end:")), 1, 0);
  interval->addWidget(DateEndSearchLoTW, 1, 1);

  AdifFileListBox = new QListWidget;
  AdifFileListBox->setObjectName(QStringLiteral("AdifFileListBox"));
  ContentMemo = new QPlainTextEdit;
  ContentMemo->setReadOnly(true);
  ContentMemo->setMinimumWidth(360);
  ManuallyUploadCheckBox = new QCheckBox(QStringLiteral("Manually upload to server (only create ADIF file)"));
  DownloadAfterUploadCheckBox = new QCheckBox(QStringLiteral("Download QSO after upload"));
  UTF8CheckBox = new QCheckBox(QStringLiteral("Convert to UTF8"));
  DownloadAfterUploadCheckBox->setChecked(flag("DownloadAfretUpload"));
  UTF8CheckBox->setChecked(flag("UTF8"));
  UploadButton = new QPushButton(QStringLiteral("Upload"));
  CloseButton = new QPushButton(QStringLiteral("Close"));

  if (UploadServer == qslQRZCOM) {
    setWindowTitle(QStringLiteral("Generate ADIF for upload to ") + cQRZCOMDisplayName);
    NotSendQSORadioButton->hide();
    SelectedQSORadioButton->setChecked(true);
  } else {
    setWindowTitle(QStringLiteral("Upload to ") + section);
  }
  if (FileOnly(UploadServer)) {
    ManuallyUploadCheckBox->setChecked(true);
    ManuallyUploadCheckBox->setEnabled(false);
    DownloadAfterUploadCheckBox->setEnabled(false);
  }
  FHistoryFolder = combined ? DataFolder() : UploadFolder(UploadServer);
  AdifFileListBox->setEnabled(!combined);

  auto* left = new QVBoxLayout;
  left->addWidget(UploadsRadioGroup);
  left->addWidget(TimeIntervalGroupBox);
  left->addWidget(ManuallyUploadCheckBox);
  left->addWidget(DownloadAfterUploadCheckBox);
  left->addWidget(UTF8CheckBox);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(AdifFileListBox);
  right->addWidget(new QLabel(QStringLiteral("Content:")));
  right->addWidget(ContentMemo);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(UploadButton);
  buttons->addWidget(CloseButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);
  resize(720, 420);

  connect(AdifFileListBox, &QListWidget::currentTextChanged, this, [this](const QString& Name) {
    QFile file(FHistoryFolder + Name);
    ContentMemo->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
  });
  connect(UploadButton, &QPushButton::clicked, this, [this] { UploadButtonClick(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  FillHistory();
}

TUploadToServiceForm::~TUploadToServiceForm()
{
  SaveBoxes();
}

void TUploadToServiceForm::SaveBoxes()
{
  if (TQZIniFile* store = ServiceIniFile()) {
    const QString section = ServiceName(FUploadServer);
    store->WriteBool(section, QStringLiteral("DownloadAfretUpload"), DownloadAfterUploadCheckBox->isChecked());
    store->WriteBool(section, QStringLiteral("UTF8"), UTF8CheckBox->isChecked());
  }
}

// The uploads so far, oldest first.
void TUploadToServiceForm::FillHistory()
{
  AdifFileListBox->clear();
  if (!AdifFileListBox->isEnabled()) {
    return;
  }
  const QFileInfoList files =
      QDir(FHistoryFolder).entryInfoList({QStringLiteral("*.adi")}, QDir::Files, QDir::Time | QDir::Reversed);
  for (const QFileInfo& file : files) {
    AdifFileListBox->addItem(file.fileName());
  }
}

QString TUploadToServiceForm::Condition(quint64 Service) const
{
  if (SelectedQSORadioButton->isChecked()) {
    return QStringLiteral("(SelectField <> 0)");
  }
  if (TimeIntervalRadioButton->isChecked()) {
    // Whole days: the end day is included.
    return QStringLiteral("(DateQSO >= %1) AND (DateQSO < %2)")
        .arg(DateToSerial(DateStartSearchLoTW->date()))
        .arg(DateToSerial(DateEndSearchLoTW->date()) + 1);
  }
  if (NotSendQSORadioButton->isChecked() && !SentField(Service).isEmpty()) {
    return QStringLiteral("(") + SentField(Service) + QStringLiteral(" = 0)");
  }
  return QString();
}

QList<qint64> TUploadToServiceForm::SelectedKeys(quint64 Service, const QString& Condition)
{
  TExportQuery keys = LogViewQuery(FModule, Condition);
  keys.Sql = QStringLiteral("SELECT KeyField FROM (") + keys.Sql + u')';
  TSqlStatement rows = keys.Prepare(FModule);
  QList<qint64> result;
  while (rows.Step()) {
    result << rows.ColumnInt64(0);
  }
  return result;
}

bool TUploadToServiceForm::Send(quint64 Service, const QString& FileName, QString& Answer)
{
  ShowWaitForm(QStringLiteral("Waiting answer from ") +
                   (Service == qslClublog ? QStringLiteral("ClubLog") : ServiceName(Service)) + u' ',
               true);
  bool sent = false;
  try {
    sent = Service == qslLoTW   ? UploadFileToLoTW(FileName, Answer, FShowError)
           : Service == qslEQSL ? UploadToeQSL(FileName, QByteArray(), Answer, FShowError)
                                : UploadToClublog(FileName, QByteArray(), Answer, FShowError);
  } catch (const std::exception&) {
    HideWaitForm();
    MSG(QStringLiteral("Error upload to ") + ServiceName(Service) + u'!', QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  HideWaitForm();
  return sent;
}

void TUploadToServiceForm::ShowAnswer(quint64 Service, const QString& Answer)
{
  QString shown = Answer;
  QString caption = UploadAddress(Service);
  if (Service == qslLoTW) {
    const qsizetype heading = shown.indexOf(QLatin1String("<h3>Logbook File Upload</h3>"));
    if (heading >= 0) {
      shown = shown.mid(heading);
      const qsizetype processing = shown.indexOf(QLatin1String("processing."));
      if (processing >= 0) {
        shown.truncate(processing + int(qstrlen("processing.")));
      }
    } else {
      caption = QStringLiteral("ERROR! ") + caption;
    }
  }
  TWebForm web(this);
  web.setWindowTitle(caption);
  web.SetStatusText(QStringLiteral("Received bytes: ") + QString::number(Answer.toUtf8().size()));
  web.SetHtml(shown);
  web.exec();
}

TServiceUploadResult TUploadToServiceForm::UploadService(quint64 Service)
{
  TServiceUploadResult result;
  // The eQSL file needs the account: say which part is missing.
  const QString missing = Service == qslEQSL ? EQSLAccountMissing() : QString();
  if (!missing.isEmpty()) {
    if (FShowError) {
      MSG(missing, QStringLiteral("Error eQSLUpload!"), mbOK | mbIconError);
    }
    return result;
  }
  const QString condition = Condition(Service);
  const QList<qint64> keys = SelectedKeys(Service, condition);
  if (keys.isEmpty()) {
    return result;
  }
  QDir().mkpath(UploadFolder(Service));
  const QString file = MakeDatedFileName(UploadFolder(Service), QStringLiteral(".adi"), true) + QStringLiteral(".adi");
  if (!ExportLogToADIF(FModule, file, LogViewQuery(FModule, condition), false, Service)) {
    MSG(QStringLiteral("Can not create ADIF-file!"), CreateErrorCaption(Service), mbOK | mbIconError);
    return result;
  }
  result.FileName = file;
  const bool manual = ManuallyUploadCheckBox->isChecked() && Service != qslHamlog;
  if (Service == qslQRZCOM || manual) {
    return result;
  }
  QString answer;
  result.Sent = Service == qslHamlog || Send(Service, file, answer);
  if (!result.Sent) {
    if (FShowError) {
      MSG(QStringLiteral("Error upload data to ") + ServiceName(Service) + QStringLiteral("!\r\n") + answer,
          QStringLiteral("Error!"), mbOK | mbIconError);
    }
    return result;
  }
  const QString field = SentField(Service);
  TSqlTransaction transaction(FModule.LogConnection);
  TSqlStatement mark =
      FModule.LogConnection.Prepare(QStringLiteral("UPDATE ") + FModule.LogName() + QStringLiteral(" SET ") + field +
                                    QStringLiteral(" = -1 WHERE KeyField = ?"));
  for (const qint64 key : keys) {
    mark.Bind(1, key);
    mark.Execute();
    mark.Reset();
    ++result.Marked;
  }
  transaction.Commit();
  if (FShowError && Service != qslHamlog) {
    ShowAnswer(Service, answer);
  }
  return result;
}

void TUploadToServiceForm::UploadButtonClick()
{
  Results.clear();
  for (const quint64 service : cUploadOrder) {
    if ((FUploadServer & service) != 0) {
      Results << UploadService(service);
    }
  }
  FillHistory();
  if (IsAppRunning(AppState)) {
    FModule.LogDataSetOpenAndSort(false);
  }
  accept();
}

void ShowUploadToService(TLogDataModule& Module, quint64 UploadServer, QWidget* Parent)
{
  bool download = false;
  {
    TUploadToServiceForm form(Module, true, UploadServer, Parent);
    download = form.exec() == QDialog::Accepted && UploadServer < qslMultiple && !FileOnly(UploadServer) &&
               form.DownloadAfterUploadCheckBox->isChecked();
  }
  if (download) {
    ShowDownloadFromService(UploadServer, Parent);
  }
}

void UploadNotSentBeforeClose(TLogDataModule& Module, quint64 Service)
{
  TUploadToServiceForm form(Module, false, Service);
  form.show();
  form.UploadButtonClick();
}
