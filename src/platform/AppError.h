#pragma once

#include <QString>
#include <exception>

// The error raised by operations that fail with a text the user is shown. The text is already
// translated when it is raised; `what()` gives its UTF-8 form for logs and tests.
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The system's text for an errno value, as the file system reports it.
QString systemErrorText(int errorNumber);
