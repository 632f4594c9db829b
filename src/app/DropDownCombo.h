#pragma once

#include <QComboBox>

// A combo box that tells when its list is about to drop down (the list is
// refilled then).
class DropDownCombo : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void DropDown();
};
