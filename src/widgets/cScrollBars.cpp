/*
 * Wraps a scroll area's two bars behind calls that take the bar's number, and turns their value
 * changes into Change or Scroll. Create must come first: without an area, or after the area is
 * destroyed and the QPointer is null, setters do nothing and getters return 0 or false. Values are
 * held by the QScrollBar objects themselves, not copied here.
 */
#include "widgets/cScrollBars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

cScrollBars::cScrollBars(QObject *parent) : QObject(parent) {}

void cScrollBars::Create(QAbstractScrollArea *area)
{
    m_area = area;
    if (!area)
        return;
    for (int bar : {efsHorizontal, efsVertical})
    {
        SetVisible(bar, false);
        Bar(bar)->setRange(0, 0);
        // Connected last, so that resetting the range sends no Change.
        Attach(bar);
    }
}

void cScrollBars::Attach(int bar)
{
    QScrollBar *scrollBar = Bar(bar);
    connect(scrollBar, &QScrollBar::valueChanged, this, [this, bar, scrollBar] {
        // A change outside a drag counts as Change, including one SetMax causes: value 80 with a
        // new maximum of 50 drops to 50.
        if (scrollBar->isSliderDown())
            emit Scroll(bar);
        else
            emit Change(bar);
    });
}

QScrollBar *cScrollBars::Bar(int bar) const
{
    if (!m_area)
        return nullptr;
    return bar == efsVertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
}

bool cScrollBars::Visible(int bar) const
{
    if (!m_area)
        return false;
    const Qt::ScrollBarPolicy policy = bar == efsVertical ? m_area->verticalScrollBarPolicy()
                                                          : m_area->horizontalScrollBarPolicy();
    return policy == Qt::ScrollBarAlwaysOn;
}

void cScrollBars::SetVisible(int bar, bool visible)
{
    if (!m_area)
        return;
    const Qt::ScrollBarPolicy policy = visible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == efsVertical)
        m_area->setVerticalScrollBarPolicy(policy);
    else
        m_area->setHorizontalScrollBarPolicy(policy);
}

int32_t cScrollBars::Max(int bar) const
{
    return Bar(bar) ? Bar(bar)->maximum() : 0;
}

void cScrollBars::SetMax(int bar, int32_t max)
{
    if (Bar(bar))
        Bar(bar)->setRange(0, std::max<int32_t>(0, max));
}

int32_t cScrollBars::LargeChange(int bar) const
{
    return Bar(bar) ? Bar(bar)->pageStep() : 0;
}

void cScrollBars::SetLargeChange(int bar, int32_t change)
{
    if (Bar(bar))
        Bar(bar)->setPageStep(std::max<int32_t>(1, change));
}

int32_t cScrollBars::SmallChange(int bar) const
{
    return Bar(bar) ? Bar(bar)->singleStep() : 0;
}

void cScrollBars::SetSmallChange(int bar, int32_t change)
{
    if (Bar(bar))
        Bar(bar)->setSingleStep(std::max<int32_t>(1, change));
}

int32_t cScrollBars::Value(int bar) const
{
    return Bar(bar) ? Bar(bar)->value() : 0;
}

void cScrollBars::SetValue(int bar, int32_t value)
{
    // Qt clamps to 0..Max, so set the maximum first: 80 while Max is still 0 leaves 0.
    if (Bar(bar))
        Bar(bar)->setValue(value);
}
