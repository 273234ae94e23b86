#include "online/gui/UploadToServiceForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/ADIFExport.h"
#include "logstore/LogDataModule.h"
#include "online/QSLServiceBackEnds.h"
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

// The section of the window's switches: the service's name, or the one of a
// combined upload.
QString WindowSection(quint64 UploadServer)
{
  QString name;
  GetQSLServiceName(UploadServer, name);
  return name;
}

// The upload is followed by a download of the confirmations on request.
bool OffersDownloadAfterUpload(const TQSLServiceSupport& Support)
{
  return Support.SendFile && Support.Download;
}

}  // namespace

QString UploadFolder(const TQSLServiceBackEnd& Service)
{
  return DataPath(Service.Names().Name + QStringLiteral("Uploads/"));
}

TUploadToServiceForm::TUploadToServiceForm(TLogDataModule& Module, bool ShowError, quint64 UploadServer,
                                           QWidget* Parent)
    : QDialog(Parent), FModule(Module), FUploadServer(UploadServer), FShowError(ShowError && UploadServer < qslMultiple)
{
  setObjectName(QStringLiteral("UploadToServiceForm"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  const bool combined = UploadServer >= qslMultiple;
  const std::unique_ptr<TQSLServiceBackEnd> single = combined ? nullptr : QSLServiceFactory()(UploadServer);
  const QString section = WindowSection(UploadServer);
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

  setWindowTitle(QStringLiteral("Upload to ") + section);
  if (single) {
    const TQSLServiceSupport& support = single->Supports();
    // A service that neither takes the file nor counts it as sent only gets
    // it made; it keeps no sent flag to choose unsent QSOs by.
    if (!support.SendFile && !support.FileMarksSent) {
      setWindowTitle(QStringLiteral("Generate ADIF for upload to ") + single->Names().DisplayName);
      NotSendQSORadioButton->hide();
      SelectedQSORadioButton->setChecked(true);
    }
    if (!support.SendFile) {
      ManuallyUploadCheckBox->setChecked(true);
      ManuallyUploadCheckBox->setEnabled(false);
    }
    DownloadAfterUploadCheckBox->setEnabled(OffersDownloadAfterUpload(support));
  }
  FHistoryFolder = single ? UploadFolder(*single) : DataFolder();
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
    const QString section = WindowSection(FUploadServer);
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

QString TUploadToServiceForm::Condition(const TQSLServiceBackEnd& Service) const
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
  const QString& sentField = Service.Names().SentField;
  if (NotSendQSORadioButton->isChecked() && !sentField.isEmpty()) {
    return QStringLiteral("(") + sentField + QStringLiteral(" = 0)");
  }
  return QString();
}

QList<qint64> TUploadToServiceForm::SelectedKeys(const QString& Condition)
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

bool TUploadToServiceForm::Send(const TQSLServiceBackEnd& Service, const QString& FileName, QString& Answer)
{
  ShowWaitForm(QStringLiteral("Waiting answer from ") + Service.Names().MessageName + u' ', true);
  bool sent = false;
  try {
    sent = Service.UploadFile(FileName, Answer, FShowError);
  } catch (const std::exception& error) {
    HideWaitForm();
    MSG(QStringLiteral("Error upload to ") + Service.Names().Name + QStringLiteral("!\r\n") +
            QString::fromLocal8Bit(error.what()),
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  HideWaitForm();
  return sent;
}

void TUploadToServiceForm::ShowAnswer(const TQSLServiceBackEnd& Service, const QString& Answer)
{
  QString caption;
  const QString shown = Service.UploadAnswerPage(Answer, caption);
  TWebForm web(this);
  web.setWindowTitle(caption);
  web.SetStatusText(QStringLiteral("Received bytes: ") + QString::number(Answer.toUtf8().size()));
  web.SetHtml(shown);
  web.exec();
}

TServiceUploadResult TUploadToServiceForm::UploadService(const TQSLServiceBackEnd& Service)
{
  TServiceUploadResult result;
  if (!Service.ReadyToUpload(FShowError)) {
    return result;
  }
  const TQSLServiceNames& names = Service.Names();
  const TQSLServiceSupport& support = Service.Supports();
  const QString condition = Condition(Service);
  const QList<qint64> keys = SelectedKeys(condition);
  if (keys.isEmpty()) {
    return result;
  }
  const QString folder = UploadFolder(Service);
  QDir().mkpath(folder);
  const QString file = MakeDatedFileName(folder, QStringLiteral(".adi"), true) + QStringLiteral(".adi");
  if (!ExportLogToADIF(FModule, file, LogViewQuery(FModule, condition), false, Service.Id())) {
    MSG(QStringLiteral("Can not create ADIF-file!"),
        QStringLiteral("Upload ") + names.DisplayName + QStringLiteral(" Error!"), mbOK | mbIconError);
    return result;
  }
  result.FileName = file;
  QString answer;
  if (support.FileMarksSent) {
    result.Sent = true;
  } else if (!support.SendFile || ManuallyUploadCheckBox->isChecked()) {
    return result;
  } else {
    result.Sent = Send(Service, file, answer);
  }
  if (!result.Sent) {
    if (FShowError) {
      MSG(QStringLiteral("Error upload data to ") + names.Name + QStringLiteral("!\r\n") + answer,
          QStringLiteral("Error!"), mbOK | mbIconError);
    }
    return result;
  }
  TSqlTransaction transaction(FModule.LogConnection);
  TSqlStatement mark =
      FModule.LogConnection.Prepare(QStringLiteral("UPDATE ") + FModule.LogName() + QStringLiteral(" SET ") +
                                    names.SentField + QStringLiteral(" = -1 WHERE KeyField = ?"));
  for (const qint64 key : keys) {
    mark.Bind(1, key);
    mark.Execute();
    mark.Reset();
    ++result.Marked;
  }
  transaction.Commit();
  if (FShowError && !support.FileMarksSent) {
    ShowAnswer(Service, answer);
  }
  return result;
}

void TUploadToServiceForm::UploadButtonClick()
{
  Results.clear();
  for (const quint64 id : QSLServiceIds()) {
    if ((FUploadServer & id) == 0) {
      continue;
    }
    const std::unique_ptr<TQSLServiceBackEnd> service = QSLServiceFactory()(id);
    if (service && service->Supports().UploadFile) {
      Results << UploadService(*service);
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
    const std::unique_ptr<TQSLServiceBackEnd> single =
        UploadServer < qslMultiple ? QSLServiceFactory()(UploadServer) : nullptr;
    download = form.exec() == QDialog::Accepted && single && OffersDownloadAfterUpload(single->Supports()) &&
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
