#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>

class QAbstractScrollArea;
class QScrollBar;

// The scroll bars of a picture viewport: a QAbstractScrollArea's own bars,
// driven by value (pixels of overflow), maximum and large change. The area
// never moves its contents itself; the owner moves the picture on Change
// and Scroll.
class cScrollBars : public QObject
{
    Q_OBJECT

public:
    enum EFSScrollBarConstants
    {
        efsHorizontal = 0,
        efsVertical = 1,
    };

    explicit cScrollBars(QObject *parent = nullptr);
    // Attaches to `area`; both bars start hidden at 0.
    void Create(QAbstractScrollArea *area);

    bool Visible(int bar) const;
    void SetVisible(int bar, bool visible);
    int32_t Max(int bar) const;
    void SetMax(int bar, int32_t max);
    int32_t LargeChange(int bar) const;
    void SetLargeChange(int bar, int32_t change);
    int32_t SmallChange(int bar) const;
    void SetSmallChange(int bar, int32_t change);
    int32_t Value(int bar) const;
    void SetValue(int bar, int32_t value);

signals:
    // The value changed by a click, a key or the program.
    void Change(int bar);
    // The thumb is being dragged.
    void Scroll(int bar);

private:
    QScrollBar *Bar(int bar) const;
    void Attach(int bar);
    QPointer<QAbstractScrollArea> m_area;
};
