#pragma once
// The hook through which runtime units add a line to the messages list of the
// "Information and messages" window. That window registers its handler at
// start-up; until then (and in helper programs without it) lines go to the
// Qt warning log. Any thread may add a line; the handler must be thread-safe.

#include <QString>

#include <functional>

using TMessagesListHandler = std::function<void(const QString& Text)>;

// Replaces the handler; an empty one restores the warning log.
void SetMessagesListHandler(TMessagesListHandler Handler);
void AddToMessagesList(const QString& Text);
