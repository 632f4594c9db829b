#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QHelpEvent;
class QWidget;

// A caption kept to a control's given rectangle: drawn on several lines,
// broken between words, in the control's font or, when that is still too
// large, in a smaller one down to kMinimumFontShare of it. Only what does not
// fit even then is cut, with an ellipsis.
struct FittedText
{
    QFont font;
    QStringList lines;
    bool fitted = true; // false: the lines are cut
    bool plain = true;  // one line in the control's own font
};

inline constexpr double kMinimumFontShare = 0.7;

// How `shown` (line breaks kept) is drawn in `area` starting from `base`. A
// single line as wide as the area is left plain whatever its height, as Qt
// draws it.
FittedText FitText(const QString &shown, const QFont &base, const QRect &area);

// The caption as shown by a control with a mnemonic: "&&" is one "&", a
// single "&" marks the mnemonic.
QString WithoutMnemonic(const QString &text);

// The tool tip of a control whose caption may not be drawn plainly: the whole
// caption first, then the control's own tip.
QString FittedToolTip(const FittedText &drawn, const QString &caption, const QString &toolTip);

// Answers a tool-tip event of `widget` with `tip`, hiding any tip when it is empty.
void ShowFittedToolTip(QWidget *widget, const QHelpEvent *event, const QString &tip);
