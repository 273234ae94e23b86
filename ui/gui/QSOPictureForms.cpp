#include "ui/gui/QSOPictureForms.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"
#include "ui/LogGridCommands.h"
#include "ui/gui/QSOPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int FollowIntervalMs = 300;
constexpr int ScanTickMs = 1000;
const QString NoPicture = QStringLiteral("No Picture");
const QString JpegFilter = QStringLiteral("JPEG Image File (*.jpg)");
// The view settings each window keeps.
const QStringList PhotoProperties = {QStringLiteral("SaveOnlyLinkCheckBox.Checked")};
const QStringList TwainProperties = {QStringLiteral("cbColor.ItemIndex"), QStringLiteral("cbDPI.ItemIndex"),
                                     QStringLiteral("cbShowUI.Checked")};

QPushButton* AddButton(QBoxLayout* Layout, const QString& Caption, QWidget* Parent)
{
  auto* button = new QPushButton(Caption, Parent);
  button->setAutoDefault(false);
  Layout->addWidget(button);
  return button;
}

// Runs a change of the log; false after a message when SQLite refused it.
bool RunLogChange(const std::function<bool()>& Change)
{
  try {
    return Change();
  } catch (const TSqlError& e) {
    MSG(e.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
}

}  // namespace

// ---- "Show photo" ------------------------------------------------------------

TPhotoForm::TPhotoForm(TLogDataModule& Module, TCurrentKey CurrentKey, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FCurrentKey(std::move(CurrentKey))
{
  setObjectName(QStringLiteral("PhotoForm"));
  setWindowTitle(QStringLiteral("Show photo"));
  auto* layout = new QVBoxLayout(this);
  ImageLabel = new QLabel(NoPicture, this);
  ImageLabel->setAlignment(Qt::AlignCenter);
  ImageLabel->setMinimumSize(320, 200);
  layout->addWidget(ImageLabel, 1);
  SaveOnlyLinkCheckBox = new QCheckBox(QStringLiteral("Save to database only the link of the file"), this);
  SaveOnlyLinkCheckBox->setObjectName(QStringLiteral("SaveOnlyLinkCheckBox"));
  layout->addWidget(SaveOnlyLinkCheckBox);
  auto* buttons = new QHBoxLayout();
  LoadButton = AddButton(buttons, QStringLiteral("Load from file"), this);
  SaveButton = AddButton(buttons, QStringLiteral("Save"), this);
  ClearButton = AddButton(buttons, QStringLiteral("Clear"), this);
  SaveToFileButton = AddButton(buttons, QStringLiteral("Save to file"), this);
  CloseButton = AddButton(buttons, QStringLiteral("Close"), this);
  layout->addLayout(buttons);
  connect(LoadButton, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load image from file"));
    if (!file.isEmpty()) {
      LoadFromFile(file);
    }
  });
  connect(SaveButton, &QPushButton::clicked, this, &TPhotoForm::SaveButtonClick);
  connect(ClearButton, &QPushButton::clicked, this, &TPhotoForm::ClearButtonClick);
  connect(SaveToFileButton, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save image to file"));
    if (!file.isEmpty()) {
      SaveToFile(file);
    }
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, PhotoProperties);
  FFollowTimer = new QTimer(this);
  connect(FFollowTimer, &QTimer::timeout, this, &TPhotoForm::FollowCurrentQSO);
  FFollowTimer->start(FollowIntervalMs);
  resize(480, 400);
  FollowCurrentQSO();
}

TPhotoForm::~TPhotoForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, PhotoProperties);
}

void TPhotoForm::FollowCurrentQSO()
{
  const qint64 key = FCurrentKey ? FCurrentKey() : -1;
  if (key != FKeyField && FPendingFile.isEmpty()) {
    ShowPicture(key);
  }
}

void TPhotoForm::ShowPicture(qint64 KeyField)
{
  FKeyField = KeyField;
  QImage image;
  RunLogChange([&] {
    image = KeyField < 0 ? QImage() : QSOPicture(FModule, KeyField);
    return true;
  });
  ShowImage(image);
}

void TPhotoForm::ShowImage(const QImage& Image)
{
  FImage = Image;
  if (FImage.isNull()) {
    ImageLabel->setPixmap(QPixmap());
    ImageLabel->setText(NoPicture);
    return;
  }
  ImageLabel->setPixmap(
      QPixmap::fromImage(FImage.scaled(ImageLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPhotoForm::resizeEvent(QResizeEvent* Event)
{
  QDialog::resizeEvent(Event);
  if (!FImage.isNull()) {
    ShowImage(FImage);
  }
}

void TPhotoForm::LoadFromFile(const QString& FileName)
{
  FPendingFile = FileName;
  ShowImage(QImage(FileName));
}

void TPhotoForm::SaveButtonClick()
{
  if (FPendingFile.isEmpty() || FKeyField < 0) {
    return;
  }
  const QString file = FPendingFile;
  FPendingFile.clear();
  RunLogChange([&] { return StoreQSOPicture(FModule, FKeyField, file, SaveOnlyLinkCheckBox->isChecked()); });
  ShowPicture(FKeyField);
}

void TPhotoForm::ClearButtonClick()
{
  FPendingFile.clear();
  if (FKeyField >= 0) {
    RunLogChange([&] {
      DeleteFileFromQSO(FModule, FKeyField);
      return true;
    });
  }
  ShowImage(QImage());
}

bool TPhotoForm::SaveToFile(const QString& FileName)
{
  return FKeyField >= 0 && RunLogChange([&] { return SaveQSOPictureAs(FModule, FKeyField, FileName); });
}

void TPhotoForm::mouseDoubleClickEvent(QMouseEvent* Event)
{
  QDialog::mouseDoubleClickEvent(Event);
  const QString file = TempPictureFile();
  const bool written = FKeyField >= 0 && !file.isEmpty() && SaveToFile(file);
  if (!written || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    MSG(QStringLiteral("Unable open picture"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

// ---- "QSL Scanning tool" -----------------------------------------------------

TTwainForm::TTwainForm(TLogDataModule& Module, TCurrentKey CurrentKey, const QString& DataFolder, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FCurrentKey(std::move(CurrentKey)), FScanFolder(ScanFileFolder(DataFolder))
{
  setObjectName(QStringLiteral("TwainForm"));
  setWindowTitle(QStringLiteral("QSL Scanning tool"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  top->addWidget(new QLabel(QStringLiteral("TWAIN source"), this));
  cbSource = new QComboBox(this);
  cbSource->setObjectName(QStringLiteral("cbSource"));
  cbSource->setMinimumWidth(160);
  top->addWidget(cbSource, 1);
  ScanButton = AddButton(top, QStringLiteral("Sc&an"), this);
  AdditionalButton = AddButton(top, QStringLiteral("Additional"), this);
  RotPlusButton = AddButton(top, QStringLiteral("Rot +90°"), this);
  RotMinusButton = AddButton(top, QStringLiteral("Rot -90°"), this);
  SaveAsButton = AddButton(top, QStringLiteral("Save As..."), this);
  SaveToLogButton = AddButton(top, QStringLiteral("&Save to log"), this);
  layout->addLayout(top);
  pnAdditional = new QWidget(this);
  auto* additional = new QHBoxLayout(pnAdditional);
  cbDPI = new QComboBox(pnAdditional);
  cbDPI->setObjectName(QStringLiteral("cbDPI"));
  cbDPI->addItems({"50", "100", "150", "200", "300", "600"});
  cbDPI->setCurrentIndex(2);
  cbColor = new QComboBox(pnAdditional);
  cbColor->setObjectName(QStringLiteral("cbColor"));
  cbColor->addItems({"Black/White", "Grayscale", "Color"});
  cbColor->setCurrentIndex(2);
  cbShowUI = new QCheckBox(QStringLiteral("ShowUI"), pnAdditional);
  cbShowUI->setObjectName(QStringLiteral("cbShowUI"));
  cbShowUI->setChecked(true);
  additional->addWidget(new QLabel(QStringLiteral("DPI"), pnAdditional));
  additional->addWidget(cbDPI);
  additional->addWidget(new QLabel(QStringLiteral("Colors"), pnAdditional));
  additional->addWidget(cbColor);
  additional->addWidget(cbShowUI);
  additional->addStretch(1);
  pnAdditional->hide();
  layout->addWidget(pnAdditional);
  ContainImage = new QScrollArea(this);
  ContainImage->setObjectName(QStringLiteral("ContainImage"));
  ImageLabel = new QLabel(ContainImage);
  ContainImage->setWidget(ImageLabel);
  layout->addWidget(ContainImage, 1);
  StatusBar = new QStatusBar(this);
  StatusPanel1 = new QLabel(StatusBar);
  StatusPanel2 = new QLabel(StatusBar);
  StatusBar->addWidget(StatusPanel1, 1);
  StatusBar->addWidget(StatusPanel2, 1);
  layout->addWidget(StatusBar);
  connect(ScanButton, &QPushButton::clicked, this, &TTwainForm::ScanButtonClick);
  connect(AdditionalButton, &QPushButton::clicked, this,
          [this] { pnAdditional->setVisible(pnAdditional->isHidden()); });
  connect(RotPlusButton, &QPushButton::clicked, this, [this] { Rotate(true); });
  connect(RotMinusButton, &QPushButton::clicked, this, [this] { Rotate(false); });
  connect(SaveToLogButton, &QPushButton::clicked, this, &TTwainForm::SaveToLog);
  connect(SaveAsButton, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save As..."), FScanFolder, JpegFilter);
    if (!file.isEmpty()) {
      SaveAs(file);
    }
  });
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, TwainProperties);
  cbSource->addItems(Scanner.Sources());
  cbSource->setCurrentIndex(cbSource->count() - 1);
  tmScan = new QTimer(this);
  tmScan->setInterval(ScanTickMs);
  connect(tmScan, &QTimer::timeout, this, &TTwainForm::ScanTimerTick);
  tmScan->start();
  resize(720, 520);
  UpdateButtons();
}

TTwainForm::~TTwainForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, TwainProperties);
}

void TTwainForm::ScanButtonClick()
{
  if (scanState.isEmpty() || scanState == QLatin1String("idle")) {
    scanState = QStringLiteral("start");
    StatusPanel2->clear();
    UpdateButtons();
  }
}

void TTwainForm::ScanTimerTick()
{
  tmScan->stop();
  if (scanState.isEmpty() || scanState == QLatin1String("idle")) {
    StatusPanel1->clear();
  } else if (scanState == QLatin1String("error")) {
    StatusPanel1->setText(QStringLiteral("Error: ") + errorText);
  } else if (scanState == QLatin1String("start")) {
    TScanSettings settings;
    settings.UseSettings = !pnAdditional->isHidden();
    settings.DPI = cbDPI->currentText().toInt();
    settings.Colors = TScanColors(cbColor->currentIndex());
    FScanFile = PrivatePictureFolder() + QStringLiteral("/Scan.pnm");
    if (cbSource->currentText().isEmpty()) {
      scanState = QStringLiteral("error");
      errorText = Scanner.Available() ? QStringLiteral("No scanner selected") : QLatin1String(ScanningNotAvailable);
    } else if (!Scanner.StartScan(cbSource->currentText(), settings, FScanFile)) {
      scanState = QStringLiteral("error");
      errorText = Scanner.LastError();
    } else {
      StatusPanel1->setText(QStringLiteral("Scanning..."));
      scanState = QStringLiteral("scan");
    }
  } else if (scanState == QLatin1String("scan") && !Scanner.Scanning()) {
    if (Scanner.Succeeded()) {
      Image = QImage(FScanFile).convertToFormat(QImage::Format_RGB888);
      QFile::remove(FScanFile);
      ShowImage();
      scanState = QStringLiteral("done");
    } else {
      scanState = QStringLiteral("error");
      errorText = Scanner.LastError();
    }
  } else if (scanState == QLatin1String("done")) {
    StatusPanel1->setText(QStringLiteral("Done."));
    scanState = QStringLiteral("idle");
    activateWindow();
  }
  UpdateButtons();
  tmScan->start();
}

void TTwainForm::UpdateButtons()
{
  const bool idle = scanState.isEmpty() || scanState == QLatin1String("idle") || scanState == QLatin1String("error");
  ScanButton->setEnabled(idle);
  // The picture buttons wait for the first finished scan.
  const bool picture = scanState == QLatin1String("idle") && !Image.isNull();
  for (QPushButton* button : {RotPlusButton, RotMinusButton, SaveAsButton, SaveToLogButton}) {
    button->setEnabled(picture);
  }
}

void TTwainForm::ShowImage()
{
  ImageLabel->setPixmap(QPixmap::fromImage(Image));
  ImageLabel->resize(Image.size());
}

void TTwainForm::Rotate(bool Clockwise)
{
  Image = TurnQuarter(Image, Clockwise);
  ShowImage();
}

bool TTwainForm::SaveToLog()
{
  const qint64 key = FCurrentKey ? FCurrentKey() : -1;
  if (key < 0 || Image.isNull()) {
    return false;
  }
  if (!RunLogChange([&] { return SaveImageToQSO(FModule, key, Image); })) {
    return false;
  }
  QString call;
  RunLogChange([&] {
    TSqlStatement select =
        FModule.LogConnection.Prepare(QStringLiteral("SELECT \"Call\" FROM ") + QuoteSqlName(FModule.LogName()) +
                                      QStringLiteral(" WHERE \"KeyField\" = ?1"));
    select.Bind(1, key);
    call = select.Step() ? select.ColumnText(0) : QString();
    return true;
  });
  MSG(QStringLiteral("Picture saved for ") + call, QStringLiteral("Done!"), mbOK | mbIconInformation);
  return true;
}

bool TTwainForm::SaveAs(const QString& FileName)
{
  if (!Image.save(FileName, "JPG")) {
    MSG(QStringLiteral("Can not write file ") + FileName, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  StatusPanel2->setText(FileName);
  return true;
}

// ---- Callbook photo ------------------------------------------------------------

bool& ViewPictureClosedByOperator()
{
  static bool closed = false;
  return closed;
}

TViewPictureForm::TViewPictureForm(const QImage& Picture, bool Shrink, QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::FramelessWindowHint), Picture(Picture), Shrink(Shrink)
{
  setObjectName(QStringLiteral("ViewPictureForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(Picture.isNull() ? QSize(320, 80) : Picture.size().boundedTo(QSize(1024, 768)));
}

void TViewPictureForm::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), Qt::gray);
  if (Picture.isNull()) {
    painter.drawText(10, 10 + fontMetrics().ascent(), QStringLiteral("Photo not found on QRZ.ru"));
    return;
  }
  const QImage shown = Shrink ? Picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : Picture;
  painter.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
}

void TViewPictureForm::leaveEvent(QEvent* Event)
{
  QDialog::leaveEvent(Event);
  if (QGuiApplication::mouseButtons() == Qt::NoButton) {
    close();
  }
}

void TViewPictureForm::keyPressEvent(QKeyEvent*)
{
  ViewPictureClosedByOperator() = true;
  close();
}

void TViewPictureForm::contextMenuEvent(QContextMenuEvent* Event)
{
  QMenu menu(this);
  menu.addAction(QStringLiteral("Close photo"), this, [this] {
    ViewPictureClosedByOperator() = true;
    close();
  });
  menu.addAction(QStringLiteral("Save picture as..."), this, [this] {
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Save picture as..."),
                                     SaveFolder + QLatin1Char('/') + SaveFileName, QStringLiteral("Bitmap (*.bmp)"));
    if (!file.isEmpty() && !Picture.save(file, "BMP")) {
      MSG(QStringLiteral("Can not write file ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
    }
  });
  menu.exec(Event->globalPos());
}

void RegisterQSOPictureForms(std::function<TLogDataModule*()> ModuleOf, TCurrentKey CurrentKey)
{
  RegisterFormClass(QStringLiteral("TPhotoForm"), [ModuleOf, CurrentKey](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    return module ? new TPhotoForm(*module, CurrentKey, Owner) : nullptr;
  });
  RegisterFormClass(QStringLiteral("TTwainForm"), [ModuleOf, CurrentKey](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    return module ? new TTwainForm(*module, CurrentKey, module->DataFolder(), Owner) : nullptr;
  });
}
