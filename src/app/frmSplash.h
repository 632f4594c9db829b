#pragma once

#include <QWidget>

class QLabel;

// The window shown while the main window loads: the program's picture, name
// and version. Any character key unloads it; so do the main window's first
// activation and the Settings page.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kWidth = 5970; // twips
    static constexpr int kHeight = 2475;

    explicit frmSplash(QWidget *parent = nullptr);

    // Shows the splash; Activated follows once it is on screen.
    void Show();

    QLabel *lblVersion = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *Label1 = nullptr;

signals:
    // The splash was activated for the first time: the main window loads now.
    void Activated();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();

    QPixmap m_picture;
    bool m_bActivated = false;
};

// "V 1.0.N beta" with the program's version numbers.
QString VersionCaption();
