/*
 * Downloads a QSL service's confirmations into an ADIF file and, when asked, has the log
 * synchronize with it. The window turns its fields into a request in Run; DownloadFromService gets
 * the address from the service's back end, fetches and checks the answer, writes the file and
 * returns an outcome whose message Run shows. The day of the last download is kept in the service
 * settings under the service's name and becomes the next window's starting date. Synchronizing and
 * recalculating need the log set by SetQSLDownloadLog; without it files are only saved.
 */
#include "online/gui/DownloadFromServiceForm.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/WaitForm.h"
#include "platform/DateTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString cErrorCaption = QStringLiteral("Error!");

double TodayUTC()
{
  return DateToSerial(QDateTime::currentDateTimeUtc().date());
}

// Called after a saved report and after an answer without entries, but not after a failure, so the
// next window offers the same starting date again.
void MoveLastDownloadFrom(const TQSLServiceBackEnd& Service)
{
  if (TQZIniFile* store = ServiceIniFile()) {
    store->WriteInteger(Service.Names().Name, QStringLiteral("LastDownloadFrom"), static_cast<qint32>(TodayUTC()));
  }
}

// The caption does double duty: Run compares it with cErrorCaption to pick the icon.
TDownloadOutcome Failure(const QString& Text)
{
  TDownloadOutcome outcome;
  outcome.Message = Text;
  outcome.Caption = cErrorCaption;
  return outcome;
}

// The service's report as ADIF text, or an outcome that says why not.
bool FetchReport(const TQSLServiceBackEnd& Service, const QString& URL, QByteArray& ADIF, TDownloadOutcome& Outcome)
{
  const QString& name = Service.Names().Name;
  const QByteArray answer = HTTPGetText(URL, 0, nullptr, false);
  // An answer of nothing but white space counts as no answer.
  if (answer.trimmed().isEmpty()) {
    Outcome = Failure(QStringLiteral("Can not receive data from ") + name + u'!');
    return false;
  }
  const TQSLConfirmations read = Service.ReadConfirmations(answer);
  switch (read.Kind) {
    case TQSLConfirmations::cfReport:
      ADIF = read.ADIF;
      return true;
    // Nothing new is still a successful query: the date moves on and the text is shown as
    // information, but there is no file, so the caller must stop as it does after an error.
    case TQSLConfirmations::cfNoEntries:
      MoveLastDownloadFrom(Service);
      Outcome.Message = read.Text;
      Outcome.Caption = QStringLiteral("Info");
      return false;
    case TQSLConfirmations::cfNoReport:
      break;
  }
  // In this case read.Text names the place where the answer was saved, whereas for cfNoEntries it
  // is the whole message.
  Outcome =
      Failure(QStringLiteral("Error data from ") + name + QStringLiteral("!\r\nReceived data save to: ") + read.Text);
  return false;
}

// The service of a download window; the factory's, or none.
std::unique_ptr<TQSLServiceBackEnd> DownloadService(quint64 Service)
{
  std::unique_ptr<TQSLServiceBackEnd> service = QSLServiceFactory()(Service);
  // An unknown service and one without downloads both come out as null, so callers need a single
  // test.
  return service && service->Supports().Download ? std::move(service) : nullptr;
}

}  // namespace

namespace {
// Not owned here; null until SetQSLDownloadLog is called, and therefore tested before each use.
TQSLDownloadLog* GDownloadLog = nullptr;
}  // namespace

void SetQSLDownloadLog(TQSLDownloadLog* Log)
{
  GDownloadLog = Log;
}

// Gives an empty name for a service that has no downloads.
QString DownloadStateSection(quint64 Service)
{
  const std::unique_ptr<TQSLServiceBackEnd> service = DownloadService(Service);
  return service ? service->Names().Name : QString();
}

double LastDownloadFrom(quint64 Service)
{
  const TQZIniFile* store = ServiceIniFile();
  // Without a stored date the range starts 365 days back: for today's serial 45000 that is 44635.
  const qint32 fallback = static_cast<qint32>(TodayUTC()) - 365;
  return store != nullptr
             ? store->ReadInteger(DownloadStateSection(Service), QStringLiteral("LastDownloadFrom"), fallback)
             : fallback;
}

TDownloadOutcome DownloadFromService(quint64 Service, const QString& Target, double Since, bool Synchronize,
                                     bool ShowSetup, const TLoTWQuery& LoTW, bool OnlyConfirmed)
{
  const std::unique_ptr<TQSLServiceBackEnd> service = DownloadService(Service);
  if (!service) {
    return Failure(QStringLiteral("This service has no confirmations to download."));
  }
  return DownloadFromService(*service, Target, {Since, LoTW, OnlyConfirmed}, Synchronize, ShowSetup);
}

TDownloadOutcome DownloadFromService(const TQSLServiceBackEnd& Service, const QString& Target,
                                     const TQSLDownloadRequest& Request, bool Synchronize, bool ShowSetup)
{
  QString error;
  const QString url = Service.DownloadAddress(Request, error);
  // An empty address means the back end could not build the request; `error` then holds the text
  // for the operator.
  if (url.isEmpty()) {
    return Failure(error);
  }
  // An earlier report is removed before the query, so after a failed download Target can't be
  // mistaken for a new one. A request refused above leaves the old file alone.
  QFile::remove(Target);
  TDownloadOutcome outcome;
  QByteArray adif;
  if (!FetchReport(Service, url, adif, outcome)) {
    return outcome;
  }
  if (!WriteDownloadFile(Target, adif)) {
    return Failure(QStringLiteral("Can not create file:\r\n") + Target);
  }
  outcome.Saved = true;
  // The date moves only once the file is written; moved earlier, a failed write would make the
  // next download skip this period.
  MoveLastDownloadFrom(Service);
  // Synchronized is set only when the log was really called, as Run uses it to decide on
  // recalculating.
  if (Synchronize && GDownloadLog != nullptr) {
    GDownloadLog->Synchronize(Target, Service.Id(), ShowSetup);
    outcome.Synchronized = true;
  }
  return outcome;
}

// ---- The window

TDownloadFromServiceForm::TDownloadFromServiceForm(quint64 Service, QWidget* Parent)
    : QDialog(Parent), FService(DownloadService(Service))
{
  setObjectName(QStringLiteral("DownloadFromServiceForm"));
  // FService is used without a test from here on, so the window may only be built for a service
  // DownloadService accepts; both functions that open it check this first.
  const QString& section = FService->Names().Name;
  const TQSLServiceSupport& support = FService->Supports();
  setWindowTitle(QStringLiteral("Download from service: ") + section);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  const TQZIniFile* store = ServiceIniFile();
  // Without service settings every flag takes its default.
  const auto flag = [store, &section](const char* Key, bool Default) {
    return store != nullptr ? store->ReadBool(section, QLatin1String(Key), Default) : Default;
  };

  DownloadGroupBox = new QGroupBox(QStringLiteral("Download"));
  AllQSORadioButton = new QRadioButton(QStringLiteral("All QSO"));
  QSLQSOAfterRadioButton = new QRadioButton(QStringLiteral("QSL QSO after"));
  QSLQSOAfterRadioButton->setChecked(true);
  FromDateEdit = new QDateEdit(SerialToDate(LastDownloadFrom(Service)));
  FromDateEdit->setCalendarPopup(true);
  FromDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  auto* downloadLayout = new QGridLayout(DownloadGroupBox);
  downloadLayout->addWidget(AllQSORadioButton, 0, 0);
  downloadLayout->addWidget(QSLQSOAfterRadioButton, 1, 0);
  downloadLayout->addWidget(FromDateEdit, 1, 1);

  eQSLOnlyCFMQSOCheckBox = new QCheckBox(QStringLiteral("Only CFM QSO"));
  // Only a service that may give unconfirmed QSOs lets the operator ask for
  // them.
  eQSLOnlyCFMQSOCheckBox->setChecked(!support.DownloadUnconfirmed || flag("OnlyCFMQSO", true));
  // For other services the box is hidden but stays checked, so OnlyCFMClick and Run treat their
  // QSOs as confirmed.
  eQSLOnlyCFMQSOCheckBox->setVisible(support.DownloadUnconfirmed);

  LoTWAddSetupGroupBox = new QGroupBox(QStringLiteral("Additional download settings"));
  auto* lotwLayout = new QFormLayout(LoTWAddSetupGroupBox);
  // Each call appends a row to the form, so the order of the calls below is the order on screen.
  const auto edit = [lotwLayout](const char* Caption, const char* Placeholder = nullptr) {
    auto* line = new QLineEdit;
    if (Placeholder != nullptr) {
      line->setPlaceholderText(QLatin1String(Placeholder));
    }
    lotwLayout->addRow(QLatin1String(Caption), line);
    return line;
  };
  LoTWCallEdit = edit("Call sign worked:", "May use * and ?");
  LoTWCallEdit->setToolTip(QStringLiteral("May use * and ?"));
  LoTWOwnCallEdit = edit("Your call sign:");
  LoTWStartDateEdit = edit("Starting Date:", "YYYY-MM-DD");
  LoTWStartTimeEdit = edit("Time:", "HH:MM:SS");
  LoTWEndDateEdit = edit("Ending Date:", "YYYY-MM-DD");
  LoTWEndTimeEdit = edit("Time:", "HH:MM:SS");
  LoTWModeEdit = edit("Mode:");
  LoTWBandEdit = edit("Band:");
  LoTWDXCCEdit = edit("DXCC Entry:");
  LoTWQSODetailEdit = new QCheckBox(QStringLiteral("QSO detail"));
  LoTWQSODetailEdit->setChecked(flag("QSODetail", true));
  lotwLayout->addRow(LoTWQSODetailEdit);
  LoTWAddSetupGroupBox->setVisible(support.DownloadQuery);

  ShowSynchronizationSetupCheckBox = new QCheckBox(QStringLiteral("Show synchronization setup"));
  ShowSynchronizationSetupCheckBox->setChecked(flag("ShowSynchronizationSetup", false));
  DownloadSynchButton = new QPushButton(QStringLiteral("Download and Synchronize"));
  DownloadButton = new QPushButton(QStringLiteral("Download"));
  CloseButton = new QPushButton(QStringLiteral("Close"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DownloadSynchButton);
  buttons->addWidget(DownloadButton);
  buttons->addStretch();
  buttons->addWidget(CloseButton);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DownloadGroupBox);
  layout->addWidget(eQSLOnlyCFMQSOCheckBox);
  layout->addWidget(LoTWAddSetupGroupBox);
  layout->addWidget(ShowSynchronizationSetupCheckBox);
  layout->addLayout(buttons);
  // Ties the dialog's size to its contents, so it shrinks and grows as OnlyCFMClick hides and
  // shows widgets.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(eQSLOnlyCFMQSOCheckBox, &QCheckBox::clicked, this, [this] { OnlyCFMClick(); });
  connect(DownloadSynchButton, &QPushButton::clicked, this, [this] { DownloadSynchButtonClick(); });
  connect(DownloadButton, &QPushButton::clicked, this, [this] {
    // Cancelling gives an empty name and nothing happens. Otherwise the suffix is ensured without
    // regard to case: "log" becomes "log.adi", while "LOG.ADI" stays.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save to ADI file"), DataFolder(),
                                                      QStringLiteral("ADI file (*.adi)"));
    if (!file.isEmpty()) {
      DownloadTo(file.endsWith(QLatin1String(".adi"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".adi"));
    }
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  // `clicked` is not sent for setChecked, so the widgets that depend on the box are brought into
  // line by hand once.
  OnlyCFMClick();
}

// Synchronizing is offered only for confirmed QSOs; with the box cleared just the plain download
// remains.
void TDownloadFromServiceForm::OnlyCFMClick()
{
  const bool confirmed = eQSLOnlyCFMQSOCheckBox->isChecked();
  ShowSynchronizationSetupCheckBox->setVisible(confirmed);
  DownloadSynchButton->setVisible(confirmed);
}

// The texts are passed on trimmed but otherwise unchecked; a field left blank gives an empty
// string.
TLoTWQuery TDownloadFromServiceForm::LoTWQuery() const
{
  TLoTWQuery query;
  query.Call = LoTWCallEdit->text().trimmed();
  query.OwnCall = LoTWOwnCallEdit->text().trimmed();
  query.StartDate = LoTWStartDateEdit->text().trimmed();
  query.StartTime = LoTWStartTimeEdit->text().trimmed();
  query.EndDate = LoTWEndDateEdit->text().trimmed();
  query.EndTime = LoTWEndTimeEdit->text().trimmed();
  query.Mode = LoTWModeEdit->text().trimmed();
  query.Band = LoTWBandEdit->text().trimmed();
  query.DXCC = LoTWDXCCEdit->text().trimmed();
  query.QSODetail = LoTWQSODetailEdit->isChecked();
  return query;
}

void TDownloadFromServiceForm::DownloadSynchButtonClick()
{
  const QString folder = DataPath(QStringLiteral("Downloads/"));
  QDir().mkpath(folder);
  if (TQZIniFile* store = ServiceIniFile()) {
    store->WriteBool(FService->Names().Name, QStringLiteral("ShowSynchronizationSetup"),
                     ShowSynchronizationSetupCheckBox->isChecked());
  }
  // The name is fixed for each service, so every synchronizing download replaces the file of the
  // one before.
  Run(folder + FService->Names().Name + QStringLiteral("dl.adi"), true);
}

void TDownloadFromServiceForm::DownloadTo(const QString& FileName)
{
  Run(FileName, false);
}

void TDownloadFromServiceForm::Run(const QString& Target, bool Synchronize)
{
  const bool since = QSLQSOAfterRadioButton->isChecked();
  // The date matters only with "QSL QSO after". This is the one case in which the window stays
  // open for a correction.
  if (since && !FromDateEdit->date().isValid()) {
    MSG(QStringLiteral("Date since QSL QSL is Empty!"), cErrorCaption, mbOK | mbIconError);
    return;
  }
  if (TQZIniFile* store = ServiceIniFile()) {
    const QString& section = FService->Names().Name;
    // Only options the service offers are stored, so the state of a hidden box never reaches the
    // settings.
    if (FService->Supports().DownloadQuery) {
      store->WriteBool(section, QStringLiteral("QSODetail"), LoTWQSODetailEdit->isChecked());
    }
    if (FService->Supports().DownloadUnconfirmed) {
      store->WriteBool(section, QStringLiteral("OnlyCFMQSO"), eQSLOnlyCFMQSOCheckBox->isChecked());
    }
  }
  // Unconfirmed eQSL QSOs are only saved, never synchronised.
  const bool confirmed = eQSLOnlyCFMQSOCheckBox->isChecked();
  ShowWaitForm(QStringLiteral("Begin downloading..."), false);
  // "All QSO" is passed as a starting date of 0. Synchronize is masked with `confirmed`, so
  // unconfirmed QSOs stay out of the log whichever button was used.
  const TDownloadOutcome outcome =
      DownloadFromService(*FService, Target, {since ? DateToSerial(FromDateEdit->date()) : 0, LoTWQuery(), confirmed},
                          Synchronize && confirmed, ShowSynchronizationSetupCheckBox->isChecked());
  // Hidden before any message box, so that the wait window does not stay up while the operator
  // reads.
  HideWaitForm();
  // ShowDownloadFromService sets RecalculateStatistic; ShowCombinedDownload does not and
  // recalculates once after its last window.
  if (outcome.Synchronized && RecalculateStatistic && GDownloadLog != nullptr) {
    GDownloadLog->RecalculateStatistics();
  }
  if (!outcome.Message.isEmpty()) {
    MSG(outcome.Message, outcome.Caption, mbOK | (outcome.Caption == cErrorCaption ? mbIconError : mbIconInformation));
  }
  // Closes the window after a failed download as well, once its message was read.
  accept();
}

void ShowDownloadFromService(quint64 Service, QWidget* Parent)
{
  if (!DownloadService(Service)) {
    return;
  }
  TDownloadFromServiceForm form(Service, Parent);
  form.RecalculateStatistic = true;
  form.exec();
}

namespace {
bool CombinedDownloadActive = false;
}  // namespace

bool CombinedDownloadRunning()
{
  return CombinedDownloadActive;
}

void ShowCombinedDownload(const QList<quint64>& Services, QWidget* Parent)
{
  // Each exec below runs its own event loop, so other code can run meanwhile and ask
  // CombinedDownloadRunning().
  CombinedDownloadActive = true;
  for (const quint64 service : Services) {
    // Services without downloads are passed over, which also meets the window's need for a valid
    // service.
    if (DownloadService(service)) {
      TDownloadFromServiceForm form(service, Parent);
      form.exec();
    }
  }
  CombinedDownloadActive = false;
  // One recalculation serves all the windows; it depends on the list not being empty, not on what
  // each window did.
  if (!Services.isEmpty() && GDownloadLog != nullptr) {
    GDownloadLog->RecalculateStatistics();
  }
}
