#pragma once

#include <QList>
#include <QString>
#include <functional>

// The text rules of the cover sheet, apart from any font or device: widths
// come from a function giving a text's width in millimetres.
using TextWidthMm = std::function<double(const QString &)>;

// The longest a spine title may be, in millimetres.
constexpr double kSpineLimitMm = 113.0;
// No line of the back text is started below this y, in millimetres.
constexpr double kBackTextBottomMm = 256.0;

// Replaces every character whose code is below 13 by a blank (tabs and line
// feeds become blanks; carriage returns stay).
void BlankControlChars(QString &text);

// A spine title: while it is kSpineLimitMm wide or wider its last 6
// characters go; if anything went, "..." is appended.
QString ShortenSpineText(QString text, const TextWidthMm &widthMm);

// One line of the back text: its words and the top of its line in mm.
struct WrappedLine
{
    QString text;
    double y = 0;
};

// Lays out word-wrapped text from x = left to x = right, the first line's top
// at `top`, each line `lineHeight` below the one before. Words are cut from
// the front with CutFirstWord and joined by one blank while the line still
// fits; a carriage return ends its line (an empty line when it follows
// another); no line is started below kBackTextBottomMm.
QList<WrappedLine> WrapText(QString text, double left, double right, double top, double lineHeight,
                            const TextWidthMm &widthMm);

// The back text as the sheet prints it: the title, a line break, the
// annotation. A line break of the annotation written as a bare line feed
// counts as a carriage return, so paragraphs typed here survive
// BlankControlChars like those of a Windows text box.
QString BackText(const QString &title, const QString &annotation);
