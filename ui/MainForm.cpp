#include "ui/MainForm.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

namespace {

const QString FormSection = QStringLiteral("MainForm");

// A restored window must show at least this much of itself on a screen, so a
// place kept from a bigger or second monitor never hides it.
constexpr int MinVisiblePart = 100;

bool IsVisibleOnSomeScreen(const QRect& Geometry)
{
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shown = screen->availableGeometry().intersected(Geometry);
    if (shown.width() >= MinVisiblePart && shown.height() >= MinVisiblePart) {
      return true;
    }
  }
  return false;
}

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
    : QMainWindow(Parent),
      FMainIni(std::make_unique<TQZIniFile>(QDir(DataFolder).filePath(QStringLiteral("INI/zelqo.ini"))))
{
  setObjectName(FormSection);
  setWindowTitle(QStringLiteral("Zelqo3"));
  RestoreFormState();
}

TMainForm::~TMainForm() = default;

void TMainForm::RestoreFormState()
{
  const QRect geometry(FMainIni->ReadInteger(FormSection, QStringLiteral("Left"), 100),
                       FMainIni->ReadInteger(FormSection, QStringLiteral("Top"), 100),
                       FMainIni->ReadInteger(FormSection, QStringLiteral("Width"), 900),
                       FMainIni->ReadInteger(FormSection, QStringLiteral("Height"), 600));
  if (IsVisibleOnSomeScreen(geometry)) {
    setGeometry(geometry);
  } else {
    resize(geometry.size());
  }
  if (FMainIni->ReadString(FormSection, QStringLiteral("State"), QString()) == QStringLiteral("wsMaximized")) {
    setWindowState(Qt::WindowMaximized);
  }
}

void TMainForm::SaveFormState()
{
  const bool maximized = isMaximized();
  // A maximised window keeps the place it returns to when restored.
  const QRect geometry = maximized ? normalGeometry() : this->geometry();
  FMainIni->WriteInteger(FormSection, QStringLiteral("Left"), geometry.left());
  FMainIni->WriteInteger(FormSection, QStringLiteral("Top"), geometry.top());
  FMainIni->WriteInteger(FormSection, QStringLiteral("Width"), geometry.width());
  FMainIni->WriteInteger(FormSection, QStringLiteral("Height"), geometry.height());
  FMainIni->WriteString(FormSection, QStringLiteral("State"),
                        maximized ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
  FMainIni->SaveIfChanged();
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  SaveFormState();
  Event->accept();
}
