#include "tests/app/ZelqoProgram.h"

#include "Utils/IniFile.h"
#include "Utils/RunUtils.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"
#include "ui/DataFolder.h"
#include "ui/WindowMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include <unistd.h>

namespace {

// Places Source in Folder under its own name: a hard link where the file
// system allows it (the program is large), else a copy.
bool PlaceProgram(const QString& Source, const QString& Folder)
{
  const QString target = Folder + u'/' + QFileInfo(Source).fileName();
  if (QFileInfo::exists(target)) {
    return true;
  }
  if (::link(QFile::encodeName(Source).constData(), QFile::encodeName(target).constData()) == 0) {
    return true;
  }
  return QFile::copy(Source, target);
}

QString Unescaped(const QString& Payload)
{
  QString text;
  text.reserve(Payload.size());
  for (qsizetype at = 0; at < Payload.size(); ++at) {
    if (Payload[at] == u'\\' && at + 1 < Payload.size()) {
      ++at;
      text += Payload[at] == u'n' ? QChar(u'\n') : Payload[at];
    } else {
      text += Payload[at];
    }
  }
  return text;
}

// A new socket path in the private runtime folder, short enough for a
// Unix socket.
QString NewSocketPath()
{
  static int count = 0;
  return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/driver-%1-%2").arg(getpid()).arg(++count);
}

}  // namespace

TZelqoProgram::TZelqoProgram()
{
  PrepareDataFolder();
}

TZelqoProgram::TZelqoProgram(const QString& Prefix) : FPrefix(Prefix)
{
  PrepareDataFolder();
}

void TZelqoProgram::PrepareDataFolder()
{
  const QString data = DataFolder();
  // What the first start leaves: the folders and the shipped databases.
  EXPECT_TRUE(::PrepareDataFolder(data + u'/', ProgramFolder()));
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("Call"), OwnCall);
  // Berlin: 52 30' N, 13 24' E (JO62QM).
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("LatitudeGr"), QStringLiteral("52"));
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("LatitudeMin"), QStringLiteral("30"));
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("LongitudeGr"), QStringLiteral("13"));
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("LongitudeMin"), QStringLiteral("24"));
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), LogBase);
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("ActiveTableName"), LogName);
  // No test reaches the internet: no update check, and the solar data of
  // the start-up from a closed loopback port.
  WriteSetting(QStringLiteral("MainSetup"), QStringLiteral("CheckNewVersion"), QStringLiteral("False"));
  for (const char* key : {"ReportURL", "XmlURL"}) {
    WriteSetting(QStringLiteral("SolarIndex"), QLatin1String(key), QStringLiteral("http://127.0.0.1:9/"));
  }
  QDir().mkpath(data + QStringLiteral("/Log"));
  InitFieldTags(data);
  QString error;
  CreateJetDatabase(data + QStringLiteral("/Log/") + LogBase, error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  TSqlConnection connection;
  if (OpenADOConnection(connection, data + QStringLiteral("/Log/") + LogBase)) {
    CreateLogTable(connection, LogName);
  } else {
    ADD_FAILURE() << "cannot open the new log database";
  }
}

TZelqoProgram::~TZelqoProgram()
{
  if (FProcess && FProcess->Running()) {
    EXPECT_TRUE(Stop());
  }
}

QString TZelqoProgram::DataFolder() const
{
  return FPrefix.isEmpty() ? FData.path() : FData.path() + QStringLiteral("/.local/share/Zelqo");
}

QString TZelqoProgram::ProgramFolder() const
{
  if (!FPrefix.isEmpty()) {
    return FPrefix + QStringLiteral("/share/zelqo");
  }
  const QString folder = TestProgramFolder();
  for (const char* program : {ZELQO3_PROGRAM, ZELQO_CLUSTER_RELAY}) {
    EXPECT_TRUE(PlaceProgram(QString::fromUtf8(program), folder)) << program;
  }
  return folder;
}

QString TZelqoProgram::ProgramPath(const QString& Name) const
{
  return (FPrefix.isEmpty() ? ProgramFolder() : FPrefix + QStringLiteral("/bin")) + u'/' + Name;
}

void TZelqoProgram::WriteSetting(const QString& Section, const QString& Key, const QString& Value)
{
  QDir().mkpath(DataFolder() + QStringLiteral("/INI"));
  TQZIniFile ini(DataFolder() + QStringLiteral("/INI/zelqo.ini"));
  ini.WriteString(Section, Key, Value);
  EXPECT_TRUE(ini.SaveIfChanged());
}

void TZelqoProgram::SetScreen(int Width, int Height)
{
  // The offscreen platform takes its screens from a file of its own.
  const QString file = FData.filePath(QStringLiteral("screen.json"));
  QFile config(file);
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen1\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(Width)
                   .arg(Height)
                   .toUtf8());
  FPlatform = QStringLiteral("offscreen:configfile=") + file;
}

testing::AssertionResult TZelqoProgram::Start()
{
  const QString socket = NewSocketPath();
  QLocalServer::removeServer(socket);
  if (!FServer.listen(socket)) {
    return testing::AssertionFailure() << "cannot listen on " << socket.toStdString();
  }
  const QString program = ProgramPath(QStringLiteral("Zelqo3"));
  QStringList arguments;
  QStringList environment = {QStringLiteral("QT_QPA_PLATFORM=") + FPlatform,
                             QStringLiteral("LD_PRELOAD=") + ZELQO_PROGRAM_DRIVER,
                             QStringLiteral("ZELQO_DRIVER_SOCKET=") + socket};
  if (FPrefix.isEmpty()) {
    arguments << QStringLiteral("-D=") + DataFolder();
  } else {
    const QString home = FData.path();
    environment << QStringLiteral("HOME=") + home
                << QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")
                << QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share")
                << QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache");
  }
  // Its output goes to the test's own, so it never fills a pipe nobody reads.
  FProcess = std::make_unique<TChildProcess>();
  if (!FProcess->Start(program, arguments, false, environment)) {
    return testing::AssertionFailure() << "cannot start " << program.toStdString();
  }
  QElapsedTimer timer;
  timer.start();
  while (!FServer.hasPendingConnections()) {
    if (!FProcess->Running()) {
      return testing::AssertionFailure() << "Zelqo3 ended before its driver connected, exit code "
                                         << FProcess->ExitCode();
    }
    if (timer.elapsed() > TimeoutMs) {
      return testing::AssertionFailure() << "the driver never connected";
    }
    FServer.waitForNewConnection(50);
  }
  FDriver = FServer.nextPendingConnection();
  QString found;
  testing::AssertionResult up = Command(QStringLiteral("wait TMainForm %1").arg(TimeoutMs), &found);
  if (!up) {
    return up << "\n" << Diagnosis().toStdString();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult TZelqoProgram::ReadAnswer(const QString& Line, QString& Answer)
{
  QElapsedTimer timer;
  timer.start();
  while (!FDriver->canReadLine()) {
    if (FDriver->state() != QLocalSocket::ConnectedState || !FProcess->Running()) {
      return testing::AssertionFailure() << "Zelqo3 ended during \"" << Line.toStdString() << "\", exit code "
                                         << FProcess->ExitCode();
    }
    // A wait command takes its own time-out; the answer comes after it.
    if (timer.elapsed() > 2 * TimeoutMs) {
      return testing::AssertionFailure() << "no answer to \"" << Line.toStdString() << "\"";
    }
    FDriver->waitForReadyRead(50);
  }
  Answer = QString::fromUtf8(FDriver->readLine()).trimmed();
  return testing::AssertionSuccess();
}

testing::AssertionResult TZelqoProgram::Command(const QString& Line, QString* Payload)
{
  if (FDriver == nullptr) {
    return testing::AssertionFailure() << "the program is not running";
  }
  FDriver->write(Line.toUtf8() + '\n');
  FDriver->flush();
  QString answer;
  testing::AssertionResult read = ReadAnswer(Line, answer);
  if (!read) {
    return read;
  }
  if (answer != QStringLiteral("ok") && !answer.startsWith(QStringLiteral("ok "))) {
    return testing::AssertionFailure() << Line.toStdString() << ": " << answer.toStdString();
  }
  if (Payload != nullptr) {
    *Payload = Unescaped(answer.mid(3));
  }
  return testing::AssertionSuccess();
}

QString TZelqoProgram::Ask(const QString& Line)
{
  QString payload;
  EXPECT_TRUE(Command(Line, &payload));
  return payload;
}

testing::AssertionResult TZelqoProgram::WaitForText(const QString& Name,
                                                    const std::function<bool(const QString&)>& Condition, int Timeout)
{
  QElapsedTimer timer;
  timer.start();
  QString text;
  for (;;) {
    testing::AssertionResult read = Command(QStringLiteral("text ") + Name, &text);
    if (read && Condition(text)) {
      return testing::AssertionSuccess();
    }
    if (timer.elapsed() > Timeout || !FProcess->Running()) {
      return testing::AssertionFailure() << Name.toStdString() << " holds \"" << text.toStdString() << "\""
                                         << (read ? "" : " (") << (read ? "" : read.message()) << (read ? "" : ")")
                                         << "\n"
                                         << Diagnosis().toStdString();
    }
    // One round of the test's events; the program runs meanwhile.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    FDriver->waitForReadyRead(30);
  }
}

testing::AssertionResult TZelqoProgram::WaitForTextContaining(const QString& Name, const QString& Part, int Timeout)
{
  return WaitForText(
      Name, [Part](const QString& Text) { return Text.contains(Part); }, Timeout);
}

testing::AssertionResult TZelqoProgram::TypeCall(const QString& Call)
{
  testing::AssertionResult focused = Command(QStringLiteral("focus QSOEntryForm/Dop1Edit_0"));
  return focused ? Command(QStringLiteral("type ") + Call) : focused;
}

testing::AssertionResult TZelqoProgram::SaveQSO(const QString& Call)
{
  testing::AssertionResult saved = Command(QStringLiteral("key Ctrl+Return"));
  return saved ? WaitForTextContaining(QStringLiteral("GridForm/GridLog"), Call) : saved;
}

QStringList TZelqoProgram::Windows()
{
  QString windows;
  if (!Command(QStringLiteral("windows"), &windows)) {
    return {};
  }
  return windows.split(u'\n', Qt::SkipEmptyParts);
}

testing::AssertionResult TZelqoProgram::AnswerBox(const QString& Part, const QString& Button)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < TimeoutMs) {
    for (const QString& window : Windows()) {
      if (window.startsWith(QStringLiteral("QMessageBox\t")) && window.contains(Part)) {
        FAnsweredBoxes << Part;
        return Command(QStringLiteral("button ") + Button);
      }
    }
    FDriver->waitForReadyRead(50);
  }
  return testing::AssertionFailure() << "no message box with \"" << Part.toStdString() << "\"\n"
                                     << Diagnosis().toStdString();
}

testing::AssertionResult TZelqoProgram::OpenEveryToolWindow(QStringList& Report)
{
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.WindowName.isEmpty()) {
      continue;
    }
    // The windows are named after their menu's window name.
    const QString window = row.WindowName + QStringLiteral("Form");
    QString state;
    QString visible;
    if (Command(QStringLiteral("exists ") + window, &visible) && visible == QStringLiteral("visible")) {
      state = QStringLiteral("open");
    } else if (const testing::AssertionResult opened = Command(QStringLiteral("menu ") + row.MenuName); !opened) {
      state = QString::fromStdString(opened.message()).contains(QStringLiteral("disabled"))
                  ? QStringLiteral("not registered")
                  : QString::fromStdString(opened.message());
    } else {
      for (const QString& open : Windows()) {
        if (open.startsWith(QStringLiteral("QMessageBox\t")) || open.startsWith(QStringLiteral("QDialog\t")) ||
            open.startsWith(QStringLiteral("QFileDialog\t"))) {
          state += QStringLiteral("[") + open.section(u'\t', 2).replace(u'\t', u' ') + QStringLiteral("] ");
          Command(QStringLiteral("closewindow ") + open.section(u'\t', 0, 0));
        }
      }
      state += Command(QStringLiteral("exists ") + window, &visible) && visible == QStringLiteral("visible")
                   ? QStringLiteral("open")
                   : QStringLiteral("no window");
      if (row.Params & fcpModal) {
        Command(QStringLiteral("closewindow ") + window);
      }
    }
    Report << row.MenuName + QStringLiteral(" -> ") + window + QStringLiteral(": ") + state;
    if (testing::AssertionResult answers = Command(QStringLiteral("windows")); !answers) {
      return answers << "\n" << Report.join(u'\n').toStdString();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult TZelqoProgram::UnansweredBoxes()
{
  QStringList unanswered;
  for (const QString& box : FBoxes) {
    const bool answered = std::any_of(FAnsweredBoxes.begin(), FAnsweredBoxes.end(),
                                      [&box](const QString& Part) { return box.contains(Part); });
    if (!answered) {
      unanswered << box;
    }
  }
  if (unanswered.isEmpty()) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "unexpected message boxes (title|text):\n"
                                     << unanswered.join(u'\n').toStdString();
}

testing::AssertionResult TZelqoProgram::Stop()
{
  if (!FProcess) {
    return testing::AssertionSuccess();
  }
  QString boxes;
  if (Command(QStringLiteral("boxes"), &boxes)) {
    FBoxes = boxes.split(u'\n', Qt::SkipEmptyParts);
  }
  const QString open = Diagnosis();
  const bool closing = Command(QStringLiteral("close"));
  const bool ended = closing && WaitForCondition(TimeoutMs, [this] { return !FProcess->Running(); });
  if (!ended) {
    FProcess->Kill();
    KillOrphanedRelay();
  }
  const int exitCode = FProcess->ExitCode();
  FDriver = nullptr;
  FServer.close();
  FProcess.reset();
  testing::AssertionResult clean = UnansweredBoxes();
  if (!clean) {
    return clean << "\nwindows before the end:\n" << open.toStdString();
  }
  if (!ended) {
    return testing::AssertionFailure() << "Zelqo3 did not end after its close; killed\n" << open.toStdString();
  }
  if (exitCode != 0) {
    return testing::AssertionFailure() << "Zelqo3 ended with exit code " << exitCode;
  }
  return testing::AssertionSuccess();
}

void TZelqoProgram::KillOrphanedRelay()
{
  // ClusterRelay runs detached and ends when the program closes its
  // channel; a killed program leaves it behind.
  const quint32 relay = FindProcessByExeName(ProgramPath(QStringLiteral("ClusterRelay")), true);
  if (relay != 0) {
    ::kill(pid_t(relay), SIGKILL);
  }
}

QString TZelqoProgram::Diagnosis()
{
  QString windows;
  QString boxes;
  if (!FProcess || !FProcess->Running() || !Command(QStringLiteral("windows"), &windows)) {
    return QStringLiteral("(the program does not answer)");
  }
  Command(QStringLiteral("boxes"), &boxes);
  return QStringLiteral("open windows:\n") + windows + QStringLiteral("\nmessage boxes so far:\n") + boxes +
         ProgramLogs();
}

QString TZelqoProgram::ProgramLogs() const
{
  QString logs;
  const QDir debug(DataFolder() + QStringLiteral("/Debug"));
  for (const QString& name : debug.entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(debug.filePath(name));
    if (file.open(QIODevice::ReadOnly)) {
      logs += QStringLiteral("\n") + name + QStringLiteral(":\n") + QString::fromUtf8(file.readAll());
    }
  }
  return logs;
}

QVariantMap TZelqoProgram::ReadQSO(const QString& Call) const
{
  TSqlConnection connection;
  QVariantMap row;
  if (!connection.Open(DataFolder() + QStringLiteral("/Log/") + LogBase, somExisting)) {
    return row;
  }
  TSqlStatement query = connection.Prepare(
      QStringLiteral("SELECT * FROM \"%1\" WHERE Call = :Call ORDER BY KeyField DESC LIMIT 1").arg(LogName));
  query.Bind(QStringLiteral(":Call"), Call);
  if (query.Step()) {
    for (int column = 0; column < query.ColumnCount(); ++column) {
      row[query.ColumnName(column)] = query.ColumnValue(column);
    }
  }
  return row;
}
