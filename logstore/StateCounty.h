#pragma once
// States, counties and areas: which entities have primary and secondary
// areas, their code lists and checks, and the splitting of combined
// "state, separator, county" values. Reads tables PrimaryArea and
// SecondaryArea of the reference database through the program's
// TDataBaseModule; main thread only (it uses the module's connection). It
// never writes the database, and database errors (TSqlError) reach the caller.

#include "platform/SqliteDatabase.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Clears Strings and adds the entity name of every main prefix that has
// states; an unknown prefix adds an empty line.
void FillCountriesWithAreas(QStringList& Strings);

// The state codes of an entity (List is cleared first).
void GetStateCodeList(const QString& MainPref, QStringList& List);
// The county codes of an entity's state (List is cleared first).
void GetCountyCodeList(const QString& MainPref, const QString& State, QStringList& List);

// The text between state and county in combined values of an entity; empty
// when it has none.
void GetStateCountySeparator(const QString& MainPref, QString& Sep);

// All PrimaryArea rows of the entity ordered by Code, ready to step; an
// invalid statement when no reference database is open.
TSqlStatement OpenStateDataSet(const QString& MainPref);
// All SecondaryArea rows of the entity's state, ordered by state and county
// code; an invalid statement when no reference database is open.
TSqlStatement OpenCountyDataSet(const QString& MainPref, const QString& State);

// True when State is empty or one of the entity's state codes (any case).
bool IsValidStateCode(const QString& MainPref, const QString& State);
// True when County is empty or one of the county codes of the entity's
// State (any case).
bool IsValidCountyCode(const QString& MainPref, const QString& State, const QString& County);

// Splits a combined value: with the entity's separator in County, the state
// is the text before it and the county the text after it; without a
// separator a leading State is cut off County. An empty County leaves State.
void SplitStateCountyValue(const QString& MainPref, const QString& State, const QString& County, QString& NewState,
                           QString& NewCounty);
// The same with the entity's separator already known (empty: it has none).
void SplitStateCountyBySeparator(const QString& Sep, const QString& State, const QString& County, QString& NewState,
                                 QString& NewCounty);
// The separators of every entity that has one, by main prefix in upper case:
// one query for a walk over many records, which must not ask the database
// per record. Empty when no reference database is open.
QHash<QString, QString> ReadStateCountySeparators();
// The combined value ADIF writes (CNTY, MY_CNTY), the reverse of the split:
// State, Sep and County; County alone when State is empty, so a county is
// never lost; empty without a County.
QString JoinStateCounty(const QString& State, const QString& Sep, const QString& County);
// The separator of the own station's MY_STATE and MY_CNTY: its entity's
// (CountySeparator), or "," when it has none. The writer joins and the
// import splits with it, so a record reads back as it was written.
QString OwnStateCountySeparator(const QString& CountySeparator);

// Replaces State and County by their split when MainPref is given and State
// is empty or the pair is no valid county of the entity.
void NormalizeStateCounty(const QString& MainPref, QString& State, QString& County);

// The state and county of a callbook's texts: the combined value found in
// StateText, then in CountyText, split at the entity's separator (both empty
// without one). With a Call, a state whose length differs from the region
// code of the call's district prefix at Date (a day number) is replaced by
// that code; a call whose prefix names no region keeps the state.
void SplitStateCountyForCall(const QString& MainPref, const QString& StateText, const QString& CountyText, qint32 Date,
                             const QString& Call, QString& County, QString& State);
