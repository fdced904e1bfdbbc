/*
 * Builds a small dialog around one text field and reports the text through a signal once the user
 * accepts. The constructor lays out the widgets and wires the buttons, and present fills the
 * field, chooses the selection and opens the dialog without waiting.
 */
#include "views/pane/dialogs/PanePrompt.h"

#include "platform/PathNames.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PanePrompt::PanePrompt(const QString &title, const QString &placeholder, const QString &message,
    const QString &confirmTitle, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(this))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    // Plain text keeps characters such as "<" in a title from being read as markup.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    if (!message.isEmpty()) {
        auto *explanation = new QLabel(message, this);
        explanation->setTextFormat(Qt::PlainText);
        explanation->setWordWrap(true);
        layout->addWidget(explanation);
    }
    m_field->setPlaceholderText(placeholder);
    m_field->setMinimumWidth(280);
    layout->addWidget(m_field);
    auto *buttons = new QDialogButtonBox(this);
    m_confirm = buttons->addButton(confirmTitle, QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_confirm->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Listening to finished covers every way the dialog can end, and only Accepted emits the text.
    connect(this, &QDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted)
            Q_EMIT confirmed(m_field->text());
    });
}

void PanePrompt::present(const QString &text, bool selectsStem)
{
    m_field->setText(text);
    const QString extension = selectsStem ? PathNames::extension(text) : QString();
    // The extra 1 leaves out the dot: for "report.txt" with the extension "txt", 10 - 3 - 1
    // selects the 6 characters of "report". Without an extension the whole text is selected.
    m_field->setSelection(0, extension.isEmpty() ? int(text.size()) : int(text.size() - extension.size() - 1));
    m_field->setFocus();
    open();
}

#include "moc_PanePrompt.cpp"
