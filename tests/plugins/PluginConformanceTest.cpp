// Every contest plug-in the build ships: it speaks our interface version,
// exports the whole interface, and answers well-formed lists.

#include "contest/ContestCfg.h"
#include "contest/ContestSession.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// These names are looked up with dlsym, so they must match the exported symbols letter for letter;
// a function exported under a C++ mangled name would not be found.
const char* const Exports[] = {"ZelqoPluginAbiVersion",
                               "InitZelqoFunctions",
                               "SetContestData",
                               "ContestName",
                               "GetBandsName",
                               "GetModesName",
                               "GetLabelsCaption",
                               "GetMultsCount",
                               "GetMultsName",
                               "GetMultsList",
                               "GetSendNr",
                               "GetFrom_Call",
                               "GetFrom_Call_Nr",
                               "CheckNr"};

// Non-empty, no blank entry, and (for names) no entry twice.
void ExpectWellFormed(const QStringList& Lines, const char* What, bool Unique)
{
  SCOPED_TRACE(What);
  EXPECT_FALSE(Lines.isEmpty());
  for (const QString& line : Lines) {
    EXPECT_FALSE(line.trimmed().isEmpty());
    EXPECT_EQ(line, line.trimmed());
    // The count is compared only when Unique is set; otherwise the first half of the condition
    // already makes it true.
    EXPECT_TRUE(!Unique || Lines.count(line) == 1) << line.toStdString();
  }
}

TEST(PluginConformance, EveryShippedPluginSpeaksTheInterface)
{
  PrepareHost();
  // The build passes its plug-in names as one comma-separated string, which is compared with what
  // really lies in the folder.
  const QStringList expected = QString::fromLatin1(ZELQO_CONTEST_PLUGINS).split(QLatin1Char(','));
  QStringList found = QDir(TestProgramFolder() + QStringLiteral("/Contests"))
                          .entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
  found.replaceInStrings(QStringLiteral(".so"), QString());
  // The set comparison below would still pass if a plug-in vanished from both the build list and
  // the folder; the fixed number catches that. It has to change whenever a plug-in is added or
  // removed.
  EXPECT_EQ(found.size(), 22);
  // Compared as sets, because the folder is sorted by name and the build list need not be.
  EXPECT_EQ(QSet<QString>(found.begin(), found.end()), QSet<QString>(expected.begin(), expected.end()));
  for (const QString& name : found) {
    SCOPED_TRACE(name.toStdString());
    // Opened directly first, so that a missing export is reported by its name. RTLD_NOW makes an
    // unresolved symbol fail here and not at a later call, and RTLD_LOCAL keeps the equal names of
    // the plug-ins apart.
    void* handle = dlopen(ShippedPluginPath(name).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* symbol : Exports) {
      EXPECT_NE(dlsym(handle, symbol), nullptr) << symbol;
    }
    auto version = reinterpret_cast<std::int32_t (*)()>(dlsym(handle, "ZelqoPluginAbiVersion"));
    // Stops the test before a null pointer is called.
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), ZelqoPluginAbi);
    // Gives up this handle before the host loads the same file its own way.
    dlclose(handle);

    TLoadedPlugin plugin(name);
    ASSERT_TRUE(plugin.Loaded());
    TContestPluginLibrary& library = plugin.Library();
    EXPECT_FALSE(library.PluginGetContestName().isEmpty());
    const QStringList bands = PluginListLines(library.PluginGetBandsName(true));
    ExpectWellFormed(bands, "bands", true);
    EXPECT_LE(bands.size(), MaxContestBands);
    ExpectWellFormed(PluginListLines(library.PluginGetModesName(true)), "modes", true);
    const int kinds = library.PluginGetMultsCount(true);
    EXPECT_GE(kinds, 0);
    for (int kind = 0; kind < kinds; ++kind) {
      QString kindName;
      const int type = library.PluginGetMultsName(kind, kindName, true);
      EXPECT_TRUE(IsValidContestFileName(kindName)) << kindName.toStdString();
      EXPECT_TRUE(type >= 0 && type <= 3) << type;
      const QStringList values = PluginListLines(library.PluginGetMultsList(kind, true));
      // A kind may have no fixed list of values, so an empty one is accepted here, unlike for
      // bands and modes.
      if (!values.isEmpty()) {
        // The general contest lists the letters of "General": values may repeat.
        ExpectWellFormed(values, "multiplier values", false);
      }
    }
  }
  // Checked after the loop, so a message raised while handling one of the plug-ins fails the test.
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

}  // namespace
