-- DATA/MasterDat.mdb, the partial-call database: shipped empty; the operator
-- fills it from the public MASTER.SCP list.
CREATE TABLE "MasterDat" ("KeyField" INTEGER PRIMARY KEY AUTOINCREMENT, "Call" TEXT COLLATE NOCASE);
CREATE INDEX "MasterDat_Call" ON "MasterDat" ("Call");
