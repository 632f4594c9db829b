#pragma once

#include "widgets/FitText.h"

#include <QPushButton>
#include <QRect>

// A push button whose caption keeps to the button's given size (see
// FitText). Whenever the caption is not drawn as one line in the button's
// font, its tool tip starts with the whole caption.
class FitButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FitButton(QWidget *parent = nullptr);

    static constexpr double kMinimumShare = kMinimumFontShare;

    // How the caption is drawn at the button's present size and font (lines
    // without the mnemonic marks).
    using Caption = FittedText;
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
