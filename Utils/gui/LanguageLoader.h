#pragma once
// Translates a window: walks a QObject and everything it owns and puts the
// translations of the current language file into their captions and hints
// (window titles, button, label and action texts, menu and group titles,
// tool tips). Records the English texts of the windows that outlive a change
// of view, so they can be put back before another language is applied.
// Main thread only, like the widgets; the recorded texts have no lock.

#include <QString>

#include <functional>

class QObject;

// An object whose dynamic property "Tag" is 555 is not translated, nor is
// anything it owns (user texts such as macro button captions).
constexpr int NoTranslateTag = 555;

// Translates Component and all it owns with FileName; nothing happens when
// the file does not exist. With RecordOriginals the replaced English texts
// are recorded, but only on the first call for a window of that name.
void LoadLanguageFile(QObject* Component, const QString& FileName, bool RecordOriginals);

// Puts the recorded English texts back into Form and all it owns. Acts only
// when texts were recorded and a current language file is set.
void RestoreFormOriginalTexts(QObject* Form);

// From now on every modal dialog (message boxes aside) is translated with
// the file FileName gives when it is first shown, as the main form
// translates the windows it opens. A later call replaces FileName.
void TranslateModalDialogs(std::function<QString()> FileName);
