#pragma once

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

// One run of a crash-test helper (tests/core/KillPoints.h): killed at `killPoint`, or finished
// with the number of kill points it passed when 0 or beyond them.
struct KillPointRun {
    bool killed = false;
    int killPoints = 0;
};

inline KillPointRun runKillPointHelper(const QString &program, const QStringList &arguments, int killPoint)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CORVALENT_KILL_POINT"), QString::number(killPoint));
    helper.setProcessEnvironment(environment);
    helper.start(program, arguments);
    EXPECT_TRUE(helper.waitForFinished(60000));
    if (helper.exitStatus() == QProcess::CrashExit)
        return { true, 0 };
    const QByteArray output = helper.readAllStandardOutput();
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    EXPECT_TRUE(output.startsWith("finished ")) << output.constData();
    return { false, output.mid(9).trimmed().toInt() };
}
