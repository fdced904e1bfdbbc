#pragma once

#include <QWidget>

// The Privacy & Access page. Linux has no per-application grant of file access, so the page keeps
// only what applies: the "File access" header and what Corvalent keeps of background pictures.
class PrivacyPage : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyPage(QWidget *parent = nullptr);
};
