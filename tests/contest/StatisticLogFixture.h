#pragma once
// The start of the statistic and award window tests: field tags and the band
// plan's tables from the source tree's data, and an empty log "Log1" in a
// new log database in Dir.

#include "logstore/FieldTags.h"
#include "logstore/LogBandModeDatabase.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

inline void OpenStatisticLog(const QTemporaryDir& Dir, TSqlConnection& Log)
{
  ASSERT_TRUE(Dir.isValid());
  InitFieldTags(Dir.path());
  SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), Dir.path());
  ASSERT_TRUE(Log.Open(Dir.filePath(QStringLiteral("log.qzd2")), somCreate));
  TLogBandModeDatabase database(Log, nullptr);
  PrepareBandModeTables(database);
  CreateLogTable(Log, QStringLiteral("Log1"));
}
