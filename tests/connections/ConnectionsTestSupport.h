/*
 * Sets up the state that tests of the connection sheet's model run on. The base fixture empties
 * the settings, then builds a store and a manager that each model borrows; the derived one adds an
 * SSH server of its own and builds addresses and session keys from that server's port. A test
 * makes a model, fills it in, then connects and waits, with host key prompts answered along the
 * way.
 */
#pragma once

#include "connections/ConnectServerSheetModel.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "platform/Settings.h"
#include "remote/SFTPConnectionManager.h"

#include "support/SSHTestServer.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

// Builds a model on a store and a manager of the test's own; host keys are trusted through the
// model, as the sheet does after asking.
struct SheetModelTest : ::testing::Test {
    // Declared before the manager, which takes its address, so it is also destroyed after it.
    SFTPConnectionActivity activity;
    SFTPConnectionManager manager { &activity };
    std::unique_ptr<SavedSSHConnectionsStore> store;
    int hostKeyPrompts = 0;

    void SetUp() override
    {
        // Emptied before the store is built, so the store cannot start from settings an earlier
        // test left.
        Settings::open().clear();
        store = std::make_unique<SavedSSHConnectionsStore>();
    }

    // The model gets bare pointers to the fixture's store and manager, so it must not outlive the
    // test.
    std::unique_ptr<ConnectServerSheetModel> makeModel(std::optional<QUuid> initialProfileID = std::nullopt,
        const QString &address = {}, ConnectServerSheetModel::MountFunction mount = {})
    {
        auto model = std::make_unique<ConnectServerSheetModel>(
            initialProfileID, address, store.get(), &manager, std::move(mount));
        ConnectServerSheetModel *raw = model.get();
        // With the model itself as context, the connection ends when the model does.
        QObject::connect(
            raw, &ConnectServerSheetModel::hostKeyPromptRequested, raw, [this, raw](const HostKeyTrustPrompt &prompt) {
                ++hostKeyPrompts;
                raw->answerHostKeyPrompt(prompt.id, true);
            });
        return model;
    }

    // Connects and waits for the attempt to end; the location handed on, if any.
    static std::optional<QUrl> connectAndWait(
        ConnectServerSheetModel &model, const std::optional<SavedSSHConnection> &profile = std::nullopt)
    {
        // The spy must exist before connecting, or a signal sent at once would be missed.
        QSignalSpy connected(&model, &ConnectServerSheetModel::connected);
        model.connect(profile);
        EXPECT_TRUE(waitUntil([&model] { return !model.isConnecting(); }, 30000));
        return connected.isEmpty() ? std::nullopt : std::optional(connected.first().first().toUrl());
    }

    static std::optional<QString> savedPassword(const QString &sessionKey)
    {
        return awaitTask(SFTPConnectionManager::loadSavedPassword(sessionKey));
    }
};

// A private server per test: its own port gives the test its own keyring accounts, which no
// other test process touches.
struct ServerTest : SheetModelTest {
    std::optional<SFTPFixtures> fixtures;
    std::unique_ptr<PrivateSSHServer> server;

    void SetUp() override
    {
        SheetModelTest::SetUp();
        fixtures = sftpFixtures();
        // Both branches return from here, so the fixtures can be dereferenced below.
        if (!fixtures) {
            if (runningInCI())
                FAIL() << "CI=true but no SSH server fixtures (run the tests through scripts/test)";
            GTEST_SKIP() << "no SSH server fixtures (run the tests through scripts/test-servers)";
        }
        CORVALENT_REQUIRE_SECRET_SERVICE(*fixtures);
        server = std::make_unique<PrivateSSHServer>(*fixtures);
        ASSERT_TRUE(server->start()) << server->log().toStdString();
    }

    QString address(const QString &user = {}, const QString &path = {}) const
    {
        return QStringLiteral("sftp://%1%2:%3%4")
            .arg(user.isEmpty() ? QString() : user + QLatin1Char('@'), fixtures->host)
            .arg(server->port())
            .arg(path);
    }
    QString passwordKey() const
    {
        return QStringLiteral("%1@%2:%3").arg(fixtures->passwordUser, fixtures->host).arg(server->port());
    }
    QString keyUserKey() const
    {
        return QStringLiteral("%1@%2:%3").arg(fixtures->keyUser, fixtures->host).arg(server->port());
    }

    void fillPasswordForm(ConnectServerSheetModel &model, const QString &password)
    {
        model.setAddress(address());
        model.setUsername(fixtures->passwordUser);
        model.setPassword(password);
    }
};
