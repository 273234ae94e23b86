/*
 * Builds three small dialogs in code, without form files, and formats the memory line of the about
 * window. The mode dialog pairs each sub-mode list with the mode list it depends on and leaves the
 * chosen texts in its public combo boxes for the caller to read. The operator dialog writes its
 * result straight to the global station data when OK is pressed. The about dialog gathers its
 * texts once, in its constructor, and afterwards reacts only to a click on the handle line and to
 * OK.
 */
#include "ui/gui/SmallDialogs.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ProgramVersion.h"
#include "logstore/DataBaseModule.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// The box belongs to Dialog, and its accepted and rejected signals close it with the matching
// result. The box is returned so that a caller can rewire a button, as TChangeOperatorForm does
// with OK.
QDialogButtonBox* AddButtons(QDialog* Dialog, QLayout* Layout, QDialogButtonBox::StandardButtons Buttons)
{
  auto* box = new QDialogButtonBox(Buttons, Dialog);
  Layout->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
  return box;
}

// A mode list of every log mode, or a sub-mode list filled with the sub-modes
// of the mode beside it each time it opens.
class TModeComboBox : public QComboBox {
public:
  // A null ModeBeside makes this a mode list, filled once here; otherwise the list stays empty
  // until it is first opened. ModeBeside is kept as a plain pointer, so that combo box must exist
  // first and still be there whenever this one opens.
  TModeComboBox(QComboBox* ModeBeside, QWidget* Parent) : QComboBox(Parent), FModeBeside(ModeBeside)
  {
    setEditable(true);
    if (!FModeBeside) {
      addItems(List(QString()));
    }
  }
  void showPopup() override
  {
    if (FModeBeside) {
      // Clearing and refilling the list also changes the edit text, so what the user had typed or
      // chosen is kept and put back.
      const QString text = currentText();
      clear();
      addItems(List(FModeBeside->currentText()));
      setEditText(text);
    }
    QComboBox::showPopup();
  }

private:
  static QStringList List(const QString& Mode)
  {
    QStringList names;
    if (TDataBaseModule* databases = DataBaseModule()) {
      // A null string, as the constructor passes, asks for the modes; an empty but non-null mode
      // text still asks for sub-modes. Without a data module the list is empty and the user can
      // only type.
      if (Mode.isNull()) {
        databases->GetAllModesNameList(names, true);
      } else {
        databases->GetSubModesFromMode(Mode, names, true);
      }
    }
    return names;
  }
  QComboBox* FModeBeside;
};

}  // namespace

TEditModeSubModeForm::TEditModeSubModeForm(const QString& Mode, const QString& SubMode, QWidget* Parent)
    : QDialog(Parent)
{
  setObjectName(QStringLiteral("EditModeSubModeForm"));
  setWindowTitle(QStringLiteral("Edit Mode/SubMode"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  OldModeComboBox = new TModeComboBox(nullptr, this);
  OldSubModeComboBox = new TModeComboBox(OldModeComboBox, this);
  NewModeComboBox = new TModeComboBox(nullptr, this);
  NewSubModeComboBox = new TModeComboBox(NewModeComboBox, this);
  const std::pair<const char*, QComboBox*> lists[] = {{"Old Mode", OldModeComboBox},
                                                      {"Old SubMode", OldSubModeComboBox},
                                                      {"New Mode", NewModeComboBox},
                                                      {"New SubMode", NewSubModeComboBox}};
  // Labels and lists alternate by row, with modes in column 0 and sub-modes in column 1. For i = 3
  // the label goes to row 2 and its list to row 3, both in column 1.
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QLatin1String(lists[i].first), this), (i / 2) * 2, i % 2);
    grid->addWidget(lists[i].second, (i / 2) * 2 + 1, i % 2);
    lists[i].second->setEditText(i % 2 == 0 ? Mode : SubMode);
  }
  layout->addLayout(grid);
  AddButtons(this, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TChangeOperatorForm::TChangeOperatorForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("ChangeOperatorForm"));
  setWindowTitle(QStringLiteral("Change operator"));
  // The dialog deletes itself when it closes, so it must be created with new and not be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select operator:"), this));
  OperatorComboBox = new QComboBox(this);
  OperatorComboBox->setObjectName(QStringLiteral("OperatorComboBox"));
  OperatorComboBox->setEditable(true);
  OperatorComboBox->addItem(MyData.GetOperator());
  layout->addWidget(OperatorComboBox);
  QDialogButtonBox* buttons = AddButtons(this, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // AddButtons has tied OK to accept. That tie is cut, so the operator is stored first and
  // OKButtonClick then closes the dialog itself.
  disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::accepted, this, &TChangeOperatorForm::OKButtonClick);
}

void TChangeOperatorForm::OKButtonClick()
{
  MyData.SetOperator(OperatorComboBox->currentText().trimmed());
  accept();
}

QString MemoryLine(const QString& MemInfo)
{
  const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("MemTotal:\\s*(\\d+)")).match(MemInfo);
  const qint64 kilobytes = match.hasMatch() ? match.captured(1).toLongLong() : 0;
  QString digits = QString::number(kilobytes);
  // Commas go in from the right, so the positions still to come do not shift: 16316412 becomes
  // 16316,412 at i = 5 and 16,316,412 at i = 2. Numbers of up to three digits get none.
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(i, QLatin1Char(','));
  }
  return QStringLiteral("Available Windows Memory : ") + digits + QStringLiteral(" KB");
}

TAboutForm::TAboutForm(quint64 MainWindowHandle, QWidget* Parent) : QDialog(Parent), FHandle(MainWindowHandle)
{
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About Zelqo"));
  auto* layout = new QVBoxLayout(this);
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  // If the file cannot be opened the text is empty, nothing matches, and MemoryLine shows 0 KB.
  const QString memory = meminfo.open(QIODevice::ReadOnly) ? QString::fromLatin1(meminfo.readAll()) : QString();
  layout->addWidget(new QLabel(QStringLiteral("Zelqo, a station logbook for amateur-radio operators"), this));
  layout->addWidget(new QLabel(QSysInfo::prettyProductName(), this));
  layout->addWidget(new QLabel(MemoryLine(memory), this));
  layout->addWidget(new QLabel(QStringLiteral("Version ") + GetProgramVersionText(), this));
  HandleLabel = new QLabel(QStringLiteral("Main window handle : ") + QString::number(FHandle), this);
  HandleLabel->setObjectName(QStringLiteral("HandleLabel"));
  HandleLabel->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the dialog watches the label's mouse events in eventFilter,
  // which copies the bare number without its caption.
  HandleLabel->installEventFilter(this);
  layout->addWidget(HandleLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

bool TAboutForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == HandleLabel && Event->type() == QEvent::MouseButtonRelease) {
    QApplication::clipboard()->setText(QString::number(FHandle));
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
