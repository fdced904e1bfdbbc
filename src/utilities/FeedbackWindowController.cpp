#include "utilities/FeedbackWindowController.h"

#include "BuildInfo.h"
#include "app/MainWindowRegistry.h"
#include "app/WindowPlacement.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FeedbackWindowController::FeedbackWindowController(QUrl feedbackAddress, QObject *parent)
    : QObject(parent)
    , m_feedbackAddress(std::move(feedbackAddress))
{
}

FeedbackWindowController &FeedbackWindowController::shared()
{
    static FeedbackWindowController *instance
        = new FeedbackWindowController(QUrl(QString::fromUtf8(BuildInfo::feedbackUrl), QUrl::StrictMode));
    return *instance;
}

void FeedbackWindowController::show()
{
    if (m_window) {
        MainWindowRegistry::bringToFront(m_window);
        return;
    }
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("corvalent-feedback-window"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(tr("Send Feedback"));
    window->setMinimumSize(580, 570);
    window->resize(650, 650);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(32, 32, 32, 32);
    auto *text = new QLabel(window);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(text);
    if (m_feedbackAddress.isValid() && !m_feedbackAddress.isEmpty()) {
        text->setText(tr("Tell us what works and what does not. Your browser opens the feedback page."));
        auto *open = new QPushButton(tr("Open Feedback Page"), window);
        const QUrl address = m_feedbackAddress;
        connect(open, &QPushButton::clicked, window, [address] { QDesktopServices::openUrl(address); });
        layout->addWidget(open, 0, Qt::AlignHCenter);
    } else {
        text->setText(tr("This build has no feedback address configured."));
    }
    layout->addStretch();
    m_window = window;
    WindowPlacement::showCentered(window);
}

#include "moc_FeedbackWindowController.cpp"
