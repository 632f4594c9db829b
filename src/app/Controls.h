#pragma once

#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"
#include "widgets/Twips.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <type_traits>

// A control's place inside its parent, in twips as the layout gives it.
struct TwipRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The one way pages make their controls: the given name (also the objectName
// the language pack looks for) and, for controls that show one, the caption
// (a frame's title, a label's or a button's text). This form leaves the place
// as Qt gives it (hidden holders of a text); the next one places the control.
// A push button is a FitButton and a label a FitLabel: a pack's caption
// longer than the layout's rectangle still shows whole inside it.
template <typename T> T *MakeControl(QWidget *parent, const char *name, const QString &caption = {})
{
    static_assert(std::is_base_of_v<QWidget, T>);
    T *control = nullptr;
    if constexpr (std::is_same_v<T, QPushButton>)
        control = new FitButton(parent);
    else if constexpr (std::is_same_v<T, QLabel>)
        control = new FitLabel(parent);
    else
        control = new T(parent);
    control->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QGroupBox, T>)
        control->setTitle(caption);
    else if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
        control->setText(caption);
    else
        Q_ASSERT(caption.isEmpty());
    return control;
}

// A control at `place` (twips) inside its parent.
template <typename T>
T *MakeControl(QWidget *parent, const char *name, TwipRect place, const QString &caption = {})
{
    T *control = MakeControl<T>(parent, name, caption);
    control->setGeometry(Twips::Rect(place.left, place.top, place.width, place.height));
    return control;
}
