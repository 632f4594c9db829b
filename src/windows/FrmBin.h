#pragma once

#include "app/CollectorTexts.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The drag-and-drop collector: a small window kept above all others while
// the main window is minimised. Texts dragged from other programs onto its
// boxes are gathered there and copied into the film editor in one go. A
// child of the main window; it deletes itself when closed.
class FrmBin : public QWidget
{
    Q_OBJECT

public:
    using Paste = std::function<void(const CollectorTexts &)>;

    FrmBin(QWidget *mainWindow, Paste paste);

    // Shows the main window's collector, making and loading it when none is open.
    static FrmBin *Open(QWidget *mainWindow, const QString &langFile, Paste paste);

    void Form_Load(const QString &langFile);
    void ComClearBin_Click();
    void ComPastFromBin_Click();
    void OneLine_Change(QLineEdit *box);
    // A drop of `text` (null: the data offered no plain text).
    void OneLine_OLEDragDrop(QLineEdit *box, const QString *text);
    void TextAnnotation_OLEDragDrop(const QString *text);

    QLabel *LMName = nullptr;
    QLabel *LGenre = nullptr;
    QLabel *LCountry = nullptr;
    QLabel *LYear = nullptr;
    QLabel *LRes = nullptr;
    QLabel *LAct = nullptr;
    QLabel *LAnnot = nullptr;
    QLineEdit *TextMName = nullptr;
    QLineEdit *TextGenre = nullptr;
    QLineEdit *TextCountry = nullptr;
    QLineEdit *TextYear = nullptr;
    QLineEdit *TextAuthor = nullptr;
    QLineEdit *TextRole = nullptr;
    QPlainTextEdit *TextAnnotation = nullptr;
    QPushButton *ComPastFromBin = nullptr;
    QPushButton *ComClearBin = nullptr;

    // The mouse went down in a one-line box since the last drop: the user is
    // typing there, so changes are not tidied.
    bool m_bTyping = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    void MakeTopMost();
    // Back to the normal state when minimised or maximised.
    void RestoreMain();
    std::array<QLineEdit *, 6> OneLineBoxes() const;

    QWidget *m_main;
    Paste m_paste;
    QPoint m_dragFrom; // where the background was pressed, in window coordinates
};
