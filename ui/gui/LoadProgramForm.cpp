#include "ui/gui/LoadProgramForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "tables/VolgaTableModel.h"
#include "ui/ProgramsOnStart.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString LinkToViewsKey = QStringLiteral("LinkToViews");
const QString CloseOnExitKey = QStringLiteral("CloseOnExit");

// The grid's column captions.
class TProgramsHeaderModel : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
  {
    static const QStringList captions = {QStringLiteral("Program Name"), QStringLiteral("Path"),
                                         QStringLiteral("Parametrs")};
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < captions.size()) {
      return captions[Section];
    }
    return QIdentityProxyModel::headerData(Section, Orientation, Role);
  }
};

}  // namespace

TLoadProgramForm::TLoadProgramForm(TQZIniFile* MainIni, const QString& ViewFolder, const QString& IniFolder,
                                   QWidget* Parent)
    : QDialog(Parent), FMainIni(MainIni), FViewFolder(ViewFolder), FIniFolder(IniFolder)
{
  setObjectName(QStringLiteral("LoadProgramForm"));
  setWindowTitle(QStringLiteral("Load program on start"));
  FLinkToViews = new QCheckBox(QStringLiteral("Link to View"), this);
  FLinkToViews->setObjectName(QStringLiteral("LinkToViewsCheckBox"));
  FCloseOnExit = new QCheckBox(QStringLiteral("Close programs"), this);
  FCloseOnExit->setObjectName(QStringLiteral("CloseOnExitCheckBox"));
  FLinkToViews->setChecked(FMainIni->ReadBool(ExternalProgsSection, LinkToViewsKey, false));
  FCloseOnExit->setChecked(FMainIni->ReadBool(ExternalProgsSection, CloseOnExitKey, false));

  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("ProgramsGrid"));
  auto* pathButton = new QPushButton(QStringLiteral("Path..."), this);
  auto* deleteButton = new QPushButton(QStringLiteral("Delete"), this);
  auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
  connect(pathButton, &QPushButton::clicked, this, [this] { ChoosePath(); });
  connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteCurrentRow(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FLinkToViews, &QCheckBox::toggled, this, [this] { LoadList(); });

  auto* options = new QHBoxLayout;
  options->addWidget(FLinkToViews);
  options->addWidget(FCloseOnExit);
  options->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(pathButton);
  buttons->addWidget(deleteButton);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addWidget(FGrid);
  layout->addLayout(buttons);
  resize(620, 320);
  LoadList();
}

TLoadProgramForm::~TLoadProgramForm()
{
  FGrid->setModel(nullptr);
}

QString TLoadProgramForm::ListFile() const
{
  return ProgramsListFile(FLinkToViews->isChecked(), FViewFolder, FIniFolder);
}

void TLoadProgramForm::LoadList()
{
  FGrid->setModel(nullptr);
  delete FModel;
  FModel = nullptr;
  OpenProgramsTable(FTable, ListFile());
  FModel = new TVolgaTableModel(&FTable, this);
  auto* captions = new TProgramsHeaderModel(FModel);
  captions->setSourceModel(FModel);
  FGrid->setModel(captions);
  FGrid->horizontalHeader()->setStretchLastSection(true);
}

void TLoadProgramForm::SetCurrentProgramPath(const QString& FileName)
{
  if (FTable.IsEmpty()) {
    FTable.Append();
  } else {
    const int row = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() : 0;
    FTable.SetRecNo(row + 1);
    FTable.Edit();
  }
  FTable.FieldByName(QStringLiteral("ProgramPath"))->SetAsString(FileName);
  if (FTable.FieldByName(QStringLiteral("ProgramName"))->AsString().isEmpty()) {
    FTable.FieldByName(QStringLiteral("ProgramName"))->SetAsString(QFileInfo(FileName).completeBaseName());
  }
  FTable.Post();
}

void TLoadProgramForm::ChoosePath()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Program"), GetLastOpenPath());
  if (file.isEmpty()) {
    return;
  }
  SetLastOpenPath(QFileInfo(file).absolutePath());
  SetCurrentProgramPath(file);
}

void TLoadProgramForm::DeleteCurrentRow()
{
  FTable.CheckBrowseMode();
  if (FTable.IsEmpty()) {
    return;
  }
  const int row = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() : 0;
  FTable.SetRecNo(row + 1);
  FTable.Delete();
}

void TLoadProgramForm::done(int Result)
{
  FMainIni->WriteBool(ExternalProgsSection, LinkToViewsKey, FLinkToViews->isChecked());
  FMainIni->WriteBool(ExternalProgsSection, CloseOnExitKey, FCloseOnExit->isChecked());
  FTable.CheckBrowseMode();
  const QString file = ListFile();
  if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !FTable.SaveToFile(file)) {
    MSG(QStringLiteral("Can not save ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  QDialog::done(Result);
}
