#pragma once
// Files from outside the project that the tests read: copied into tests/data/
// with their licences (tests/data/SOURCES.md names each one's origin), so the
// repository alone passes its tests. Any thread.

#include <QString>
#include <QStringList>

#include <vector>

// tests/data/<Name> of the source tree.
QString TestDataFile(const QString& Name);

// The rows of a tab-separated table in tests/data/: lines starting with "#"
// and blank lines skipped, and the first other line, the column names, left
// out. A file that cannot be read fails the running test.
std::vector<QStringList> ReadTestTable(const QString& Name);
