#include "station/gui/TestCATForm.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "station/TestCAT.h"
#include "station/Trx.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

QPointer<TTestCATForm>& Instance()
{
  static QPointer<TTestCATForm> form;
  return form;
}

// The label names of a radio panel, before "_n", with their first captions.
const std::array<std::pair<const char*, const char*>, 10> StateLabels = {{
    {"FreqLabel", "Freq ="},
    {"FreqALabel", "FreqA = "},
    {"FreqBLabel", "FreqB = "},
    {"ModeLabel", "Mode = "},
    {"VFOLabel", "VFO = "},
    {"SplitLabel", "Split = "},
    {"RitLabel", "Rit = "},
    {"RitOffsetLabel", "RitOffset = "},
    {"XitLabel", "Xit = "},
    {"XitOffsetLabel", "XitOffset = "},
}};

// Wide enough for the longest value a label can show.
const QString WidestCaption = QStringLiteral("FreqA = 18446744073709551615");

}  // namespace

TTestCATForm::TTestCATForm(QWidget* Owner) : QWidget(Owner, Qt::Window)
{
  setObjectName(QStringLiteral("TestCATForm"));
  setWindowTitle(QStringLiteral("Test CAT window"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* rigsPanel = new QWidget(this);
  rigsPanel->setObjectName(QStringLiteral("RigsPanel"));
  auto* rigs = new QHBoxLayout(rigsPanel);
  rigs->addWidget(MakeRigPanel(1));
  rigs->addWidget(MakeRigPanel(2));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rigsPanel);
  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  FTrace = std::make_shared<TTestCATTrace>();
  Instance() = this;
  ConnectRadios();
  FTrace->BindEngines(FTrace);
}

// Tracing stops before the window goes.
TTestCATForm::~TTestCATForm()
{
  if (Instance() == this) {
    Instance() = nullptr;
  }
  FTrace->Finish();
}

// Each radio's raw readings are shown; a closing radio frees the window
// without asking about its trace.
void TTestCATForm::ConnectRadios()
{
  TTrx* trx = Trx();
  if (trx == nullptr) {
    return;
  }
  for (int number = 1; number <= 2; ++number) {
    TTrxData* radio = trx->GetData(number);
    connect(radio, &TTrxData::Reported, this, [this, number](const TRadioReading& R) {
      GlobalCATProc(number, R.Mode, R.XitOffset, R.RitOffset, R.Vfo, R.Split, R.Xit, R.Rit, R.Tx, R.FreqB, R.FreqA,
                    R.Freq);
    });
    connect(radio, &TTrxData::Closing, this, [this] { delete this; });
  }
}

QWidget* TTestCATForm::MakeRigPanel(int NumberRadio)
{
  auto* panel = new QFrame(this);
  panel->setObjectName(NumberRadio == 1 ? QStringLiteral("Rig1Panel") : QStringLiteral("Rig2Panel"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* labels = new QVBoxLayout(panel);
  auto* heading = new QLabel(QStringLiteral("Rig%1:").arg(NumberRadio), panel);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  labels->addWidget(heading);
  for (const auto& [name, caption] : StateLabels) {
    labels->addWidget(MakeLabel(panel, QLatin1String(name), NumberRadio, QLatin1String(caption)));
  }
  labels->addStretch();
  return panel;
}

QLabel* TTestCATForm::MakeLabel(QWidget* Panel, const QString& Name, int NumberRadio, const QString& Caption)
{
  auto* label = new QLabel(Caption, Panel);
  label->setObjectName(Name + QLatin1Char('_') + QString::number(NumberRadio));
  label->setMinimumWidth(label->fontMetrics().horizontalAdvance(WidestCaption));
  return label;
}

void TTestCATForm::GlobalCATProc(int NumberRadio, quint32 inModeTrx, qint32 inXitOffset, qint32 inRitOffset,
                                 quint32 inVfo, quint32 inSplitOn, quint32 inXitOn, quint32 inRitOn, quint32 inTxOn,
                                 quint64 inFreqB, quint64 inFreqA, quint64 inFreq)
{
  // The transmit state is not shown.
  Q_UNUSED(inTxOn);
  const TTestCATCaptions captions = TestCATCaptions(inModeTrx, inXitOffset, inRitOffset, inVfo, inSplitOn, inXitOn,
                                                    inRitOn, inFreqB, inFreqA, inFreq);
  // In the order of StateLabels.
  const std::array<const QString*, StateLabels.size()> texts = {
      &captions.Freq,  &captions.FreqA, &captions.FreqB,     &captions.Mode, &captions.VFO,
      &captions.Split, &captions.Rit,   &captions.RitOffset, &captions.Xit,  &captions.XitOffset};
  const QString suffix = QLatin1Char('_') + QString::number(NumberRadio == 2 ? 2 : 1);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (auto* label = findChild<QLabel*>(QLatin1String(StateLabels[i].first) + suffix)) {
      label->setText(*texts[i]);
    }
  }
}

void TTestCATForm::WritetoTestTile(const QString& S)
{
  FTrace->WritetoTestTile(S);
}

void TTestCATForm::closeEvent(QCloseEvent* Event)
{
  if (QFileInfo::exists(TestCATFileName())) {
    OfferTraceCopy();
  }
  QWidget::closeEvent(Event);
}

void TTestCATForm::OfferTraceCopy()
{
  const TTrxData* active = Trx() ? Trx()->Active() : nullptr;
  SaveDialog->selectFile(active ? TestCATSaveName(*active) : QStringLiteral("None.dat"));
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) {
    return;
  }
  const QString target = SaveDialog->selectedFiles().constFirst();
  if (!CopyFileTo(TestCATFileName(), target)) {
    MSG(QStringLiteral("Can not copy the CAT trace to ") + target, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

TTestCATForm* TestCATForm()
{
  return Instance();
}

void RegisterTestCATForm()
{
  RegisterFormClass(QStringLiteral("TTestCATForm"), [](QWidget* Owner) { return new TTestCATForm(Owner); });
}
