#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

// The picture viewer as the Films page drives it; the window itself lives
// with the auxiliary windows and is handed to the page when the program is
// wired, so the page needs no header of it.
class PictureViewer
{
public:
    // What the viewer tells the page: a press pauses the screenshot cycle, a
    // mouse movement resumes it and reports where the viewer stands (twips).
    struct Hooks
    {
        std::function<void()> Timer2Stop;
        std::function<void()> Timer2Start;
        std::function<void(int32_t leftTwips, int32_t topTwips)> Moved;
    };

    virtual ~PictureViewer() = default;

    virtual void SetHooks(Hooks hooks) = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsVisible() const = 0;
    // Loads the window when needed, sizes it to `picture` and shows that.
    virtual void SetPicture(const QImage &picture) = 0;
    // The window's size in twips.
    virtual QSize SizeTwips() const = 0;
    // Places the window at left, top (twips) and shows it modeless.
    virtual void ShowAt(int32_t leftTwips, int32_t topTwips) = 0;
    virtual void Unload() = 0;
};
