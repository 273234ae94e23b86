// The cluster window's menu rows and macro names, without a window.

#include "spots/ClusterMenus.h"

#include <QSet>

#include <gtest/gtest.h>

TEST(ClusterMenusTest, EveryItemNameIsUniqueAcrossThePopupMenus)
{
  // The window finds its items by name; a name used twice would hide one.
  QSet<QString> names;
  for (TClusterPopup popup : {cpSpots, cpAlarms, cpFavorites, cpTelnet}) {
    for (const TClusterMenuRow& row : ClusterMenuRows(popup)) {
      if (row.Kind == cmrItem || row.Kind == cmrSort) {
        EXPECT_FALSE(row.Name.isEmpty()) << row.Caption.toStdString();
        EXPECT_FALSE(names.contains(row.Name)) << row.Name.toStdString();
        names.insert(row.Name);
      }
    }
  }
  for (const TClusterMenuRow& row : ClusterKeptCheckItems()) {
    EXPECT_TRUE(names.contains(row.Name)) << row.Name.toStdString();
    EXPECT_TRUE(row.Checkable && row.Kept) << row.Name.toStdString();
  }
}

TEST(ClusterMenusTest, MacroButtonsGoByPageAndCaptionsCompareWithoutMarks)
{
  EXPECT_EQ(ClusterMacroButtonPage(QStringLiteral("Button5")), 1);
  EXPECT_EQ(ClusterMacroButtonPage(QStringLiteral("Button5_2")), 2);
  EXPECT_EQ(ClusterMacroButtonPage(QStringLiteral("Button12_3")), 3);
  EXPECT_EQ(ClusterMacroIdent(7), QStringLiteral("F7"));
  EXPECT_TRUE(SameMacroCaption(QStringLiteral("&Show dx"), QStringLiteral("SHOW DX")));
  EXPECT_FALSE(SameMacroCaption(QStringLiteral("Show dx"), QStringLiteral("Show")));
}

TEST(ClusterMenusTest, AlarmColumnsPutTheModeBeforeTheServiceFlags)
{
  const auto fields = [](bool Alarms) {
    QStringList list;
    for (const TClusterColumn& column : ClusterSpotColumns(Alarms)) {
      list << column.Field;
    }
    return list.join(u',');
  };
  EXPECT_EQ(fields(false),
            QStringLiteral("DXCall,DateTimeSpot,Freq,SpotterCall,Info,LoTWUser,eQSLUser,HamlogUser,Mode,IOTA,"
                           "Country,BandADIF,BandName"));
  EXPECT_EQ(fields(true),
            QStringLiteral("DXCall,DateTimeSpot,Freq,SpotterCall,Info,Mode,eQSLUser,LoTWUser,HamlogUser,IOTA,"
                           "Country,BandADIF,BandName"));
}
