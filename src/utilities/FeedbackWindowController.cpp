/*
 * Builds the feedback dialog on demand and tracks it through a QPointer, which turns null once the
 * closed dialog has deleted itself, so the next show builds a fresh view and model.
 */
#include "utilities/FeedbackWindowController.h"

#include "app/MainWindowRegistry.h"
#include "app/WindowPlacement.h"
#include "utilities/FeedbackView.h"

#include <QDialog>
#include <QVBoxLayout>

FeedbackWindowController::FeedbackWindowController(FeedbackBuild build, QObject *parent)
    : QObject(parent)
    , m_build(std::move(build))
{
}

FeedbackWindowController &FeedbackWindowController::shared()
{
    // Allocated once and never deleted, so no destructor runs at program exit.
    static FeedbackWindowController *instance = new FeedbackWindowController(FeedbackBuild::fromBuildInfo());
    return *instance;
}

void FeedbackWindowController::show()
{
    if (m_window) {
        MainWindowRegistry::bringToFront(m_window);
        return;
    }
    // A dialog without a parent: a window of its own whose default button answers Return.
    auto *window = new QDialog(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("corvalent-feedback-window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("Send Feedback"));
    window->setMinimumSize(580, 570);
    window->resize(650, 650);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A guarded pointer, since the callback is stored in a child of the dialog and must do nothing
    // once the dialog is gone.
    QPointer<QDialog> guarded(window);
    layout->addWidget(new FeedbackView(
        new FeedbackSubmissionModel(m_build),
        [guarded] {
            if (guarded)
                guarded->close();
        },
        window));
    m_window = window;
    WindowPlacement::showCentered(window);
}

#include "moc_FeedbackWindowController.cpp"
