#include "ui/MainForm.h"

#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The size of a first run, before anything was kept.
constexpr int DefaultWidth = 900;
constexpr int DefaultHeight = 600;

}  // namespace

QString DefaultDataFolder()
{
  const QString programFolder = QCoreApplication::applicationDirPath();
  if (QFileInfo(programFolder).isWritable()) {
    return programFolder;
  }
  return QDir::homePath() + QStringLiteral("/.local/share/Zelqo");
}

TMainForm::TMainForm(const QString& DataFolder, QWidget* Parent)
    : TCaptionPanelForm(Parent),
      FMainIni(std::make_unique<TQZIniFile>(QDir(DataFolder).filePath(QStringLiteral("INI/zelqo.ini"))))
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Zelqo3"));
  setCentralWidget(new QWidget(this));
  resize(DefaultWidth, DefaultHeight);
  SetApplicationMainForm(this);
  SaveRestoreFormState(this, FMainIni.get(), fsaCreate, {});
  new TCaptionPanelQZ(this, {wscMinimized, wscMaximizeRestore, wscClose});
}

TMainForm::~TMainForm()
{
  SetApplicationMainForm(nullptr);
}

void TMainForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FMainIni.get());
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  SaveRestoreFormState(this, FMainIni.get(), fsaDestroy, {});
  FMainIni->SaveIfChanged();
  Event->accept();
}
