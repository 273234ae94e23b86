#include "ui/gui/HotKeysForms.h"

#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "platform/CodePage.h"
#include "ui/HotKeys.h"
#include "ui/gui/MainHotKeys.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int BusyWidth = 20;
constexpr int FreeWidth = 26;
const QString None = QStringLiteral("None");

// The key part of a combo text: up to its first blank.
QString KeyTextOf(const QString& ComboText)
{
  return ComboText.section(u' ', 0, 0);
}

// The keys the set-up offers, each alone or with modifiers, in their order.
QStringList OfferedKeys()
{
  const QStringList prefixes = {QStringLiteral("CTRL+"), QStringLiteral("ALT+"), QStringLiteral("CTRL+ALT+")};
  QStringList keys;
  for (const auto& [first, last] : {std::pair<quint16, quint16>{'0', '9'}, {'A', 'Z'}}) {
    for (const QString& prefix : prefixes) {
      for (quint16 key = first; key <= last; ++key) {
        keys << prefix + KeyName(key);
      }
    }
  }
  for (const auto& [first, last] : {std::pair<quint16, quint16>{32, 46}, {96, 111}}) {
    for (const QString& prefix : QStringList{QString()} + prefixes) {
      for (quint16 key = first; key <= last; ++key) {
        if (!KeyName(key).isEmpty()) {
          keys << prefix + KeyName(key);
        }
      }
    }
  }
  return keys;
}

}  // namespace

// ---------------------------------------------------------------- set-up

THotKeysSetupForm::THotKeysSetupForm(THotKeysList& List, const QString& FileName, TQZIniFile* ViewSettings,
                                     QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Window), FList(List), FFileName(FileName), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("HotKeysSetupForm"));
  setWindowTitle(QStringLiteral("Hot keys setup"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  HotKeysGrid = new QTableWidget(0, 3, central);
  HotKeysGrid->setObjectName(QStringLiteral("HotKeysGrid"));
  HotKeysGrid->setHorizontalHeaderLabels(
      {QStringLiteral("IdKeys"), QStringLiteral("HotKeys"), QStringLiteral("Description")});
  HotKeysGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HotKeysGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  HotKeysGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HotKeysGrid->verticalHeader()->hide();
  HotKeysGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(HotKeysGrid, 1);
  auto* bottom = new QHBoxLayout();
  KeysComboBox = new QComboBox(central);
  KeysComboBox->setObjectName(QStringLiteral("KeysComboBox"));
  KeysComboBox->setFont(QFont(QStringLiteral("Monospace")));
  KeysComboBox->setMinimumContentsLength(FreeWidth + 2);
  ApplyButton = new QPushButton(QStringLiteral("Apply"), central);
  ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
  CloseButton = new QPushButton(QStringLiteral("Close"), central);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  bottom->addWidget(KeysComboBox, 1);
  bottom->addWidget(ApplyButton);
  bottom->addWidget(CloseButton);
  layout->addLayout(bottom);
  setCentralWidget(central);
  resize(560, 480);
  connect(ApplyButton, &QPushButton::clicked, this, &THotKeysSetupForm::ApplyButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(HotKeysGrid, &QTableWidget::currentCellChanged, this, &THotKeysSetupForm::RowChanged);
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
  FillKeysComboBox();
  FillTable();
}

THotKeysSetupForm::~THotKeysSetupForm()
{
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

void THotKeysSetupForm::FillKeysComboBox()
{
  KeysComboBox->clear();
  KeysComboBox->addItem(None);
  for (const QString& key : OfferedKeys()) {
    KeysComboBox->addItem(FList.IsHotKeysBusyStr(key) ? key.leftJustified(BusyWidth) + QStringLiteral("(busy)")
                                                      : key.leftJustified(FreeWidth));
  }
}

void THotKeysSetupForm::FillTable()
{
  const int row = std::max(HotKeysGrid->currentRow(), 0);
  HotKeysGrid->setRowCount(FList.Count());
  for (int i = 0; i < FList.Count(); ++i) {
    int id = 0;
    QString info;
    QString keys;
    FList.GetHotKeyData(i, id, info, keys);
    HotKeysGrid->setItem(i, 0, new QTableWidgetItem(QString::number(id)));
    HotKeysGrid->setItem(i, 1, new QTableWidgetItem(keys));
    HotKeysGrid->setItem(i, 2, new QTableWidgetItem(info));
  }
  HotKeysGrid->resizeColumnToContents(0);
  HotKeysGrid->resizeColumnToContents(1);
  if (FList.Count() > 0) {
    HotKeysGrid->setCurrentCell(std::min(row, FList.Count() - 1), 0);
  }
  RowChanged();
}

void THotKeysSetupForm::RowChanged()
{
  const int row = HotKeysGrid->currentRow();
  const QTableWidgetItem* keys = row >= 0 ? HotKeysGrid->item(row, 1) : nullptr;
  int index = 0;
  if (keys != nullptr && !keys->text().isEmpty()) {
    index = std::max(KeysComboBox->findText(keys->text() + u' ', Qt::MatchStartsWith), 0);
  }
  KeysComboBox->setCurrentIndex(index);
}

void THotKeysSetupForm::ApplyButtonClick()
{
  const int row = HotKeysGrid->currentRow();
  if (row < 0 || row >= FList.Count()) {
    return;
  }
  FList.SetKeysForIdStr(FList.Item(row).FId, KeyTextOf(KeysComboBox->currentText()));
  if (FList.SaveToIni(FFileName, QLatin1String(MainHotKeysSection))) {
    FList.LoadFromIni(FFileName, QLatin1String(MainHotKeysSection));
  }
  FillKeysComboBox();
  FillTable();
}

// ---------------------------------------------------------------- help

THotKeysHelpForm::THotKeysHelpForm(const QString& ProgramFolder, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Window), FProgramFolder(ProgramFolder)
{
  setObjectName(QStringLiteral("HotKeysHelpForm"));
  setWindowTitle(QStringLiteral("Hot keys help"));
  setAttribute(Qt::WA_DeleteOnClose);
  HelpMemo = new QPlainTextEdit(this);
  HelpMemo->setObjectName(QStringLiteral("HelpMemo"));
  HelpMemo->setReadOnly(true);
  HelpMemo->installEventFilter(this);
  setCentralWidget(HelpMemo);
  resize(520, 420);
}

void THotKeysHelpForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  QFile file(QDir(FProgramFolder).filePath(QStringLiteral("help.qz")));
  HelpMemo->setPlainText(file.open(QIODevice::ReadOnly) ? DecodeTextFile(file.readAll()) : QString());
}

bool THotKeysHelpForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == HelpMemo && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Escape) {
      close();
      return true;
    }
    return FormKeyDown(this, *key);
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void RegisterHotKeysForms(std::function<QString()> DataFolderOf, std::function<QString()> ProgramFolderOf,
                          std::function<TQZIniFile*()> ViewSettingsOf)
{
  RegisterFormClass(QStringLiteral("THotKeysSetupForm"), [DataFolderOf, ViewSettingsOf](QWidget* Owner) -> QWidget* {
    return new THotKeysSetupForm(HotKeysList(), HotKeysFileName(DataFolderOf()), ViewSettingsOf(), Owner);
  });
  RegisterFormClass(QStringLiteral("THotKeysHelpForm"), [ProgramFolderOf](QWidget* Owner) -> QWidget* {
    return new THotKeysHelpForm(ProgramFolderOf(), Owner);
  });
}
