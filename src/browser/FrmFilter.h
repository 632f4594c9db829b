#pragma once

#include "browser/FilmFilter.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The filter window: ten editable boxes offering the catalogue's values and
// the four commands. It is modal, centred on the main window, and reports
// the commands to the Films page through the callbacks.
class FrmFilter : public QDialog
{
    Q_OBJECT

public:
    struct Commands
    {
        std::function<void(const FilmFilter::BoxTexts &)> ApplyFilter;
        std::function<void()> ShowAll;
    };

    FrmFilter(QWidget *mainWindow, const QString &langFile, Commands commands);

    // Empties every box and gives it these entries (already in order).
    void Fill(const FilmFilter::BoxEntries &entries);
    FilmFilter::BoxTexts Texts() const;
    QComboBox *Box(int index) const { return m_boxes[static_cast<size_t>(index)]; }

    void CommApplyFilter_Click();
    void CommShowAll_Click();
    void CommClearFilter_Click();
    void ComXFilter_Click();

    QPushButton *CommApplyFilter = nullptr;
    QPushButton *CommShowAll = nullptr;
    QPushButton *CommClearFilter = nullptr;
    QPushButton *ComXFilter = nullptr;

    // Centres the window on `mainWindow`.
    void CentreOn(const QWidget *mainWindow);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyLanguage(const QString &langFile);
    void WatchPopup(QComboBox *box);
    QComboBox *BoxOfPopup(const QObject *popup) const;
    // Enter and clicks while a box's list of offered entries is open.
    bool PopupEvent(QComboBox *box, QEvent *event);

    std::array<QComboBox *, FilmFilter::kBoxCount> m_boxes{};
    std::array<QLabel *, FilmFilter::kBoxCount> m_labels{};
    Commands m_commands;
};
