#pragma once

#include <QDialog>
#include <QUrl>

class PHPPasswordHashModel;
class ProminentButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class WashPanel;

// The PHP password-hash sheet over a pane's location: the password twice, where the hash will be
// made, the php command or template to copy, and the generated hash to copy. Stores nothing; the
// passwords are forgotten when it closes. A failure shows in an alert titled "PHP Password Hash".
class PHPPasswordHashView : public QDialog {
    Q_OBJECT
public:
    // Takes `model` (parented to the sheet).
    PHPPasswordHashView(PHPPasswordHashModel *model, QWidget *parent = nullptr);
    PHPPasswordHashView(const QUrl &location, QWidget *parent = nullptr);

    static PHPPasswordHashView *present(QWidget *window, const QUrl &location);
    // The window's slot, which the command palette opens for the active pane. Once at start.
    static void registerWithWindow();

    PHPPasswordHashModel &model() { return *m_model; }

protected:
    void done(int result) override;

private:
    QWidget *makeHeader();
    QWidget *makeBody();
    QWidget *makeFooter();
    void refresh();
    void copy(const QString &text, const QString &word, bool secret);

    PHPPasswordHashModel *m_model;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_confirmation = nullptr;
    QToolButton *m_eyes[2] = {};
    QLabel *m_hintSymbol = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_noticeSymbol = nullptr;
    QLabel *m_notice = nullptr;
    WashPanel *m_noticeBox = nullptr;
    ProminentButton *m_generate = nullptr;
    QPushButton *m_copyCommand = nullptr;
    QLabel *m_copied = nullptr;
    QLabel *m_command = nullptr;
    QLabel *m_commandNote = nullptr;
    QGroupBox *m_hashBox = nullptr;
    QLabel *m_hash = nullptr;
    bool m_alertShown = false;
};
