#pragma once

#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QStringList>

// A push button whose caption keeps to the button's given size: a caption too
// long for one line is drawn on several lines, broken between words, in the
// button's font or, when that is still too large, in a smaller one down to
// kMinimumShare of it. Only what does not fit even then is cut, with an
// ellipsis. Whenever the caption is not drawn as one line in the button's
// font, its tool tip starts with the whole caption.
class FitButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FitButton(QWidget *parent = nullptr);

    static constexpr double kMinimumShare = 0.7;

    // How the caption is drawn at the button's present size and font.
    struct Caption
    {
        QFont font;
        QStringList lines; // without the mnemonic marks
        bool fitted = true; // false: the lines are cut
        bool plain = true;  // one line in the button's own font
    };
    Caption DrawnCaption() const;
    // Where the caption is drawn.
    QRect CaptionRect() const;
    // The tool tip as shown: the whole caption first when it is not drawn
    // plainly, then the button's own tip.
    QString ShownToolTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
