#pragma once

#include "widgets/FitText.h"

#include <QLabel>
#include <QRect>

// A label whose text keeps to the label's given rectangle, as FitButton's
// caption does to its button: the layout places labels for one pack's
// captions, and another pack's longer text wraps or shrinks inside the same
// rectangle instead of running past its edge, so it never covers a
// neighbour. Whenever the text is not drawn as the plain label would draw it,
// the tool tip starts with the whole text. Pictures and rich text are left to
// QLabel.
class FitLabel : public QLabel
{
    Q_OBJECT

public:
    explicit FitLabel(QWidget *parent = nullptr);

    // How the text is drawn at the label's present size and font.
    FittedText DrawnText() const;
    // Where the text is drawn.
    QRect TextRect() const;
    // The tool tip as shown: the whole text first when it is not drawn
    // plainly, then the label's own tip.
    QString ShownToolTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString ShownText() const;
};
