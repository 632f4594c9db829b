#pragma once

#include <QPushButton>

// A button that shows its picture only. Its caption is still kept (the
// language pack sets it and reads it back) but is not drawn: the buttons that
// use this are too small for any caption.
class PictureButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The picture of the cover paste button: a clipboard with a sheet on it.
QIcon PasteIcon(int size);
