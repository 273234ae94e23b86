-- Tables of Awards/AwardsBase.mdb, the award database shipped with the
-- program: the list of awards and one criteria table per award. Rows of a
-- criteria table come from the <Award>.txt file beside this file; an award
-- without one counts every value found in the log (WWLoc: every square).

CREATE TABLE "AwardsList" ("AwardName" TEXT, "FirstField" TEXT, "SecondField" TEXT,
  "ThridField" TEXT, "FirstFieldVisible" INTEGER, "SecondFieldVisible" INTEGER);

INSERT INTO "AwardsList" VALUES ('Country', 'Country', '', '', 1, 0);
INSERT INTO "AwardsList" VALUES ('WAZ', 'WAZ', '', '', 1, 0);
INSERT INTO "AwardsList" VALUES ('ITU', 'ITU', '', '', 1, 0);
INSERT INTO "AwardsList" VALUES ('WWLoc', 'WWLoc', '', '', 1, 0);

CREATE TABLE "Country" ("KeyField" INTEGER PRIMARY KEY AUTOINCREMENT,
  "FirstCriteria" VARCHAR(255), "SecondCriteria" VARCHAR(255) DEFAULT '',
  "ThridCriteria" VARCHAR(255) DEFAULT '');
CREATE TABLE "WAZ" ("KeyField" INTEGER PRIMARY KEY AUTOINCREMENT,
  "FirstCriteria" VARCHAR(255), "SecondCriteria" VARCHAR(255) DEFAULT '',
  "ThridCriteria" VARCHAR(255) DEFAULT '');
CREATE TABLE "ITU" ("KeyField" INTEGER PRIMARY KEY AUTOINCREMENT,
  "FirstCriteria" VARCHAR(255), "SecondCriteria" VARCHAR(255) DEFAULT '',
  "ThridCriteria" VARCHAR(255) DEFAULT '');
CREATE TABLE "WWLoc" ("KeyField" INTEGER PRIMARY KEY AUTOINCREMENT,
  "FirstCriteria" VARCHAR(255), "SecondCriteria" VARCHAR(255) DEFAULT '',
  "ThridCriteria" VARCHAR(255) DEFAULT '');
