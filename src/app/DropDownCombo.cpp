/*
 * Emits DropDown before the popup opens, so directly connected slots can refill the list first.
 */
#include "app/DropDownCombo.h"

void DropDownCombo::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}
