#pragma once

#include "core/FileItem.h"
#include "operations/BatchRename.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

// How the batch rename sheet makes new names. Extensions never change: a file's name splits into
// stem and extension (by the project's extension rule), a browsable folder's name is all stem.
struct BatchRenameRule {
    enum class Mode { replace, addText, sequence };

    Mode mode = Mode::replace;
    QString findText;
    QString replaceText;
    QString addText;
    bool addAsSuffix = false;
    QString baseName = QStringLiteral("File");
    int startNumber = 1;
    int digits = 2;

    // The segment titles, in the modes' order; and a mode from its title (none for another text).
    static QString rawValue(Mode mode);
    static std::optional<Mode> fromRawValue(const QString &text);

    // The name the item at `index` of the list (counted from 0) gets: find and replace (plain,
    // case-sensitive, every occurrence left to right) inside the stem; the text added before or
    // after the stem; or the base name, "-" and the number `startNumber + index` padded with zeros
    // to `digits` (at least 1), the number alone when the base name is empty.
    QString proposedName(const FileItem &item, qsizetype index) const;
    // One entry per item, in order: its URL and its proposed name.
    RenamePlan plan(const QList<FileItem> &items) const;
    // The entries of `plan(items)` whose name differs from the item's (exact comparison).
    RenamePlan changes(const QList<FileItem> &items) const;
};

// The sheet that renames several items by one rule. It touches no file: it shows every old and
// new name while the user edits, and Rename hands the entries that really change to `onApply`
// (at most once) and closes. The settings start at their defaults each time it opens. Names are
// not checked here: whoever applies the plan refuses invalid ones item by item. The preview is one
// flat list (no widget per row); it is recomputed on every edit, linear in the items.
class BatchRenameSheet : public QDialog {
    Q_OBJECT
public:
    BatchRenameSheet(QList<FileItem> items, std::function<void(const RenamePlan &)> onApply, QWidget *parent = nullptr);

    const BatchRenameRule &rule() const { return m_rule; }
    qsizetype changedCount() const;

    // The controls, for tests and screenshots.
    QAbstractButton *modeButton(BatchRenameRule::Mode mode) const;
    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QLineEdit *addTextField() const { return m_addText; }
    QAbstractButton *suffixButton() const { return m_after; }
    QLineEdit *baseNameField() const { return m_baseName; }
    QSpinBox *startField() const { return m_start; }
    QSpinBox *digitsField() const { return m_digits; }
    QPushButton *renameButton() const { return m_rename; }
    QTreeWidget *preview() const { return m_preview; }
    QString title() const;

private:
    QWidget *buildModeFields();
    void refresh();
    void apply();

    const QList<FileItem> m_items;
    const std::function<void(const RenamePlan &)> m_onApply;
    BatchRenameRule m_rule;
    bool m_applied = false;
    QLabel *m_title = nullptr;
    QButtonGroup *m_modes = nullptr;
    QStackedWidget *m_fields = nullptr;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QLineEdit *m_addText = nullptr;
    QAbstractButton *m_after = nullptr;
    QLineEdit *m_baseName = nullptr;
    QSpinBox *m_start = nullptr;
    QSpinBox *m_digits = nullptr;
    QTreeWidget *m_preview = nullptr;
    QPushButton *m_rename = nullptr;
};
