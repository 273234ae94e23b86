#pragma once
// The calls queue's operations on its list of calls, in the order added: what
// the "Calls queue" window does on insert and delete and what the QSO entry
// takes when its call field empties. The list itself belongs to the window
// (ui/gui/CallsQueueForm.h) and is never stored. Main thread; no widgets.

#include <QString>
#include <QStringList>

// Appends a non-empty call to the end; an empty one changes nothing (false).
bool AddCallToQueue(QStringList& Queue, const QString& Call);
// Deletes the entry at Index; false (and nothing changed) when there is none.
bool DeleteQueuedCall(QStringList& Queue, int Index);
// What the entry takes when its call field empties: the entry equal to
// CurrentCall (letter case ignored) is removed when there is one, then the
// first entry is taken out and returned; empty when the queue is empty.
QString TakeNextQueuedCall(QStringList& Queue, const QString& CurrentCall);
