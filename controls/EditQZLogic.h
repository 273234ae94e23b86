#pragma once
// What the text editor TEditQZ does to its text without a widget: cutting
// an inserted text into lines at its line breaks, finding the word around
// a character, and wrapping paragraphs into lines of a width and joining
// them again. Works on the editor's TStringListAttr; main thread, like the
// editor.

#include <QString>
#include <QStringList>

class TCharAttrArray;
class TStringListAttr;

// Cuts S into pieces at CR LF, lone CR or lone LF. A break at the very end
// gives no empty last piece; EndsWithBreak tells about it instead.
QStringList SplitTextPieces(const QString& S, bool& EndsWithBreak);
// The word around character X of Line: Xb is one past the character before
// it (1-based start), Xe one past its last character. Blanks, quotes,
// commas and semicolons end a word.
void FindWordBounds(const TCharAttrArray& Line, int X, int& Xb, int& Xe);
// Wraps lines From..To (To follows the lines the wrap adds) to Width; a line
// keeps at least one character.
void WrapTextLines(TStringListAttr& Lines, int From, int To, int Width);
// Joins the wrapped lines of the paragraph holding LineIndex into one line;
// returns the index of that line.
int JoinTextParagraph(TStringListAttr& Lines, int LineIndex);
void JoinAllTextLines(TStringListAttr& Lines);
