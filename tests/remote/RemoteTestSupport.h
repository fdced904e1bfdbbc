#pragma once

#include "core/SFTPConnectionActivity.h"
#include "platform/AppError.h"
#include "remote/SFTPConnectionManager.h"
#include "support/SSHTestServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A manager of the test's own, with its own activity model, whose host-key prompts are
// recorded and answered as `trustAnswer` says (none: left open).
class RemoteTest : public ::testing::Test {
protected:
    void makeManager(SFTPTimeLimits limits = {})
    {
        manager = std::make_unique<SFTPConnectionManager>(&activity, limits);
        QObject::connect(manager.get(), &SFTPConnectionManager::hostKeyPromptRequested, manager.get(),
            [this](const HostKeyTrustPrompt &prompt) {
                prompts.append(prompt);
                if (trustAnswer)
                    manager->answerHostKeyPrompt(prompt.id, *trustAnswer);
            });
    }

    static SFTPConnectionRequest passwordRequest(const SFTPFixtures &f, int port = 0)
    {
        SFTPConnectionRequest request;
        request.host = f.host;
        request.port = port ? port : f.port;
        request.username = f.passwordUser;
        request.password = f.password;
        return request;
    }

    static SFTPConnectionRequest keyRequest(const SFTPFixtures &f, int port = 0)
    {
        SFTPConnectionRequest request;
        request.host = f.host;
        request.port = port ? port : f.port;
        request.username = f.keyUser;
        request.privateKeyPath = f.keyFile;
        request.privateKeyPassphrase = f.keyPassphrase;
        return request;
    }

    // The text of the error a call ends with; empty when it succeeds.
    template<typename T>
    static QString failureText(QCoro::Task<T> &&task)
    {
        try {
            awaitTask(std::move(task));
            return {};
        } catch (const AppError &error) {
            return error.message();
        }
    }

    // A folder in `home` that the server's user can read, removed after the test.
    static std::unique_ptr<QTemporaryDir> readableFolder(const QString &home)
    {
        auto folder = std::make_unique<QTemporaryDir>(home + QStringLiteral("/test-XXXXXX"));
        QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        return folder;
    }

    SFTPConnectionActivity activity;
    std::unique_ptr<SFTPConnectionManager> manager;
    QList<HostKeyTrustPrompt> prompts;
    std::optional<bool> trustAnswer = true;
};
