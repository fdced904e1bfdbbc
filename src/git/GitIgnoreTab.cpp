/*
 * Puts the model's .gitignore text into an editor with a save button below it. The text is kept in
 * step through the model's getter, setter and change signal, so the button passes no text along:
 * it only asks the model to save.
 */
#include "git/GitIgnoreTab.h"

#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"
#include "views/window/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

GitIgnoreTab::GitIgnoreTab(GitToolsModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->addWidget(
        SheetParts::label(QStringLiteral(".gitignore"), TextStyle::headline, QFont::DemiBold, false, this));
    QLabel *note = SheetParts::label(
        tr("Patterns here apply to untracked files in this repository. Existing tracked files stay tracked."),
        TextStyle::caption, QFont::Normal, true, this);
    note->setWordWrap(true);
    stack->addWidget(note);

    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(GitViewParts::monospacedFont(TextStyle::body));
    // A pattern takes one line, so a long one scrolls sideways instead of looking like two.
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The outline: one pixel of the text colour at 0.14, rounded by 7.
    const QColor line = palette().color(QPalette::WindowText);
    // The arguments fill the markers in order: black text gives rgba(0, 0, 0, 0.14).
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, 0.14); "
                                           "border-radius: 7px; padding: 4px; }")
                                .arg(line.red())
                                .arg(line.green())
                                .arg(line.blue()));
    GitViewParts::bindText(m_editor, m_model, &GitToolsModel::gitIgnoreText, &GitToolsModel::setGitIgnoreText,
        &GitToolsModel::gitIgnoreTextChanged);
    // The only stretch in the column, so the editor takes the spare height.
    stack->addWidget(m_editor, 1);

    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    m_save = GitViewParts::prominentButton(tr("Save .gitignore"), this);
    connect(m_save, &QPushButton::clicked, &m_model, &GitToolsModel::saveGitIgnore);
    saveRow->addWidget(m_save);
    stack->addLayout(saveRow);

    connect(&m_model, &GitToolsModel::isWorkingChanged, this, &GitIgnoreTab::updateControls);
    connect(&m_model, &GitToolsModel::isSavingGitIgnoreChanged, this, &GitIgnoreTab::updateControls);
    // Sets the button's first state; it must come after m_save is created, which updateControls()
    // uses.
    updateControls();
}

// Either state alone disables the button, so both signals lead here and both are asked again. The
// editor stays usable meanwhile.
void GitIgnoreTab::updateControls()
{
    m_save->setEnabled(!m_model.isWorking() && !m_model.isSavingGitIgnore());
}

#include "moc_GitIgnoreTab.cpp"
