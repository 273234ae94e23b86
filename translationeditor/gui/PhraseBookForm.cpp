#include "translationeditor/gui/PhraseBookForm.h"

#include "Utils/MessageBox.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

TPhraseBookForm::TPhraseBookForm(const QString& ProgramFolder)
    : FLanguageFolder(ProgramFolder + QStringLiteral("/Language"))
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Phrase Book Editor"));
  auto* central = new QWidget(this);
  SourceListBox = new QListWidget(central);
  SourceListBox->setObjectName(QStringLiteral("SourceListBox"));
  SourceListBox->installEventFilter(this);

  auto* translate = new QGroupBox(QStringLiteral("Translate"), central);
  TranslateEdit = new QLineEdit(translate);
  TranslateEdit->setObjectName(QStringLiteral("TranslateEdit"));
  ChangeButton = new QPushButton(QStringLiteral("Change"), translate);
  ChangeButton->setObjectName(QStringLiteral("ChangeButton"));
  auto* translateLayout = new QHBoxLayout(translate);
  translateLayout->addWidget(TranslateEdit);
  translateLayout->addWidget(ChangeButton);

  auto* addNew = new QGroupBox(QStringLiteral("Add new"), central);
  SourceEdit = new QLineEdit(addNew);
  SourceEdit->setObjectName(QStringLiteral("SourceEdit"));
  TranslateSourceEdit = new QLineEdit(addNew);
  TranslateSourceEdit->setObjectName(QStringLiteral("TranslateSourceEdit"));
  AddButton = new QPushButton(QStringLiteral("Add"), addNew);
  AddButton->setObjectName(QStringLiteral("AddButton"));
  auto* addLayout = new QFormLayout(addNew);
  addLayout->addRow(QStringLiteral("Source:"), SourceEdit);
  addLayout->addRow(QStringLiteral("Translate:"), TranslateSourceEdit);
  addLayout->addRow(AddButton);

  auto* layout = new QVBoxLayout(central);
  layout->addWidget(SourceListBox, 1);
  layout->addWidget(translate);
  layout->addWidget(addNew);
  setCentralWidget(central);
  CreateMenu();

  connect(SourceListBox, &QListWidget::currentRowChanged, this, &TPhraseBookForm::SelectionChanged);
  connect(ChangeButton, &QPushButton::clicked, this, &TPhraseBookForm::ChangeSelected);
  connect(AddButton, &QPushButton::clicked, this, &TPhraseBookForm::AddNew);
  connect(SourceEdit, &QLineEdit::textEdited, this, &TPhraseBookForm::SourceTyped);
  resize(560, 520);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TPhraseBookForm::CreateMenu()
{
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(QStringLiteral("Load languege file"), this, [this] {
    const QString name = MayDiscardChanges() ? AskLanguageFile() : QString();
    if (!name.isEmpty()) {
      FBook.Load(name);
      RefreshList(-1);
    }
  });
  file->addAction(QStringLiteral("Save languege file"), this, [this] { FBook.Save(); });
  file->addAction(QStringLiteral("Add from language file"), this, [this] {
    const QString name = AskLanguageFile();
    if (!name.isEmpty()) {
      FBook.AddFromFile(name);
      RefreshList(-1);
    }
  });
  file->addAction(QStringLiteral("Clear"), this, [this] {
    FBook.Clear();
    RefreshList(-1);
  });
  file->addSeparator();
  file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
}

QString TPhraseBookForm::AskLanguageFile()
{
  QFileDialog dialog(this, QString(), FLanguageFolder, QStringLiteral("Language file (*.lng)"));
  dialog.setDefaultSuffix(QStringLiteral("lng"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

void TPhraseBookForm::RefreshList(int Index)
{
  {
    const QSignalBlocker blocker(SourceListBox);
    SourceListBox->clear();
    SourceListBox->addItems(FBook.Names());
    SourceListBox->setCurrentRow(Index);
  }
  SelectionChanged();
}

void TPhraseBookForm::SelectionChanged()
{
  TranslateEdit->setText(FBook.Translation(SourceListBox->currentRow()));
}

void TPhraseBookForm::ChangeSelected()
{
  const int row = SourceListBox->currentItem() != nullptr ? SourceListBox->currentRow() : -1;
  if (row < 0) {
    return;
  }
  RefreshList(FBook.Change(row, TranslateEdit->text()));
}

void TPhraseBookForm::AddNew()
{
  if (SourceEdit->text().isEmpty()) {
    return;
  }
  RefreshList(FBook.Add(SourceEdit->text(), TranslateSourceEdit->text()));
  SourceEdit->clear();
  TranslateSourceEdit->clear();
}

void TPhraseBookForm::SourceTyped(const QString& Text)
{
  SourceListBox->setCurrentRow(-1);
  SourceListBox->setCurrentRow(FBook.FindName(Text));
}

void TPhraseBookForm::DeleteSelected()
{
  const int row = SourceListBox->currentItem() != nullptr ? SourceListBox->currentRow() : -1;
  if (row < 0 ||
      MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete record"), mbYesNo | mbIconQuestion) != idYes) {
    return;
  }
  RefreshList(FBook.Delete(row));
}

bool TPhraseBookForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == SourceListBox && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
    DeleteSelected();
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

bool TPhraseBookForm::MayDiscardChanges()
{
  if (!FBook.Modified()) {
    return true;
  }
  const int answer = MSG(QStringLiteral("The phrase book has changed. Save the changes?"),
                         QStringLiteral("Phrase Book Editor"), mbYesNoCancel | mbIconQuestion);
  return answer == idNo || (answer == idYes && (FBook.LanFileName().isEmpty() || FBook.Save()));
}

void TPhraseBookForm::closeEvent(QCloseEvent* Event)
{
  if (MayDiscardChanges()) {
    Event->accept();
  } else {
    Event->ignore();
  }
}
