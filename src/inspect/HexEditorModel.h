#pragma once

#include "core/FileItem.h"
#include "inspect/HexEditorData.h"
#include "platform/SidecarWrite.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One overwritten byte.
struct HexByteEdit {
    qint64 offset = 0;
    quint8 oldValue = 0;
    quint8 newValue = 0;

    friend bool operator==(const HexByteEdit &, const HexByteEdit &) = default;
};

// The edits one user action made, at distinct offsets; undone and redone whole, never empty.
using HexEditGroup = QList<HexByteEdit>;

enum class HexSearchMode { text, hex };

// The answers to "“name” changed on disk since it was opened.", asked when a save finds the file
// is no longer what was loaded.
enum class HexDiskChangeChoice {
    saveAnyway, // write the edited bytes over the file as it is now
    reload, // drop the edits and read the file again
    cancel, // write nothing; the edits stay
};

namespace HexSearchModes {
// "text" or "hex", and back; none for any other text.
QString rawValue(HexSearchMode mode);
std::optional<HexSearchMode> fromRawValue(const QString &raw);
} // namespace HexSearchModes

// How a save ended: the version written, or why nothing was (`changedOnDisk`: another version
// was found, and `failure` is the question to ask).
struct HexEditorSaveOutcome {
    std::optional<SidecarWrite::FileVersion> version;
    std::optional<QString> failure;
    bool changedOnDisk = false;
};

// Half-open: `lower` included, `upper` excluded; the model sets only non-empty ranges inside its
// data.
struct HexRange {
    qint64 lower = 0;
    qint64 upper = 0;

    bool contains(qint64 offset) const { return offset >= lower && offset < upper; }
    qint64 length() const { return upper - lower; }
    friend bool operator==(const HexRange &, const HexRange &) = default;
};

// The hex editor of one local file: its bytes as edited, the selection, the last search hit and
// the edit history. Bytes are only ever overwritten, so the size of `data` never changes once
// loaded. The file is read once (load) and written through a sidecar (save), each awaited off the
// GUI thread; a model destroyed meanwhile drops the result (a save has still reached the disk).
// Every operation is a no-op when its guard fails; what goes wrong becomes `errorMessage`, which
// only the view clears. A file the risk assessment flags is read-only for the model's life.
//
// The model keeps the version of the file it read (device, inode, size, modification time). A save
// that finds another version on the disk (a program rewrote, shrank or replaced the file since)
// writes nothing and asks instead: `changedOnDiskMessage` holds the question until the view
// answers it with answerChangedOnDisk. A reload, like the first load, reads off the GUI thread and
// is `isLoading` meanwhile.
//
// Costs: an edit, undo or redo touches only its bytes; `hasChanges` compares the whole buffer
// (one memcmp of at most 8 MiB); search is one memmem pass.
class HexEditorModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(bool didLoad READ didLoad NOTIFY didLoadChanged)
    Q_PROPERTY(QByteArray data READ data NOTIFY dataChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY canEditChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY historyChanged)
    Q_PROPERTY(QString changedOnDiskMessage READ changedOnDiskMessageText NOTIFY changedOnDiskMessageChanged)

public:
    static constexpr qsizetype maximumUndoGroups = 2000;

    explicit HexEditorModel(const FileItem &item, QObject *parent = nullptr);

    const FileItem &item() const { return m_item; }
    bool isReadOnly() const { return m_isReadOnly; }
    const std::optional<QString> &readOnlyReason() const { return m_readOnlyReason; }
    const QByteArray &data() const { return m_data; }
    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool didLoad() const { return m_didLoad; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void clearErrorMessage();
    const std::optional<QString> &changedOnDiskMessage() const { return m_changedOnDiskMessage; }
    QString changedOnDiskMessageText() const { return m_changedOnDiskMessage.value_or(QString()); }
    const std::optional<HexRange> &matchRange() const { return m_matchRange; }
    const std::optional<HexRange> &selectedRange() const { return m_selectedRange; }
    const std::optional<qint64> &scrollTargetRow() const { return m_scrollTargetRow; }
    const std::optional<qint64> &selectionAnchor() const { return m_selectionAnchor; }
    const QList<HexEditGroup> &undoStack() const { return m_undoStack; }
    const QList<HexEditGroup> &redoStack() const { return m_redoStack; }

    bool canEdit() const { return m_didLoad && !m_isReadOnly && !m_isSaving && !m_isLoading; }
    bool hasChanges() const { return m_data != m_originalData; }
    bool canUndo() const { return !m_undoStack.isEmpty() && canEdit(); }
    bool canRedo() const { return !m_redoStack.isEmpty() && canEdit(); }
    qint64 selectionLength() const { return m_selectedRange ? m_selectedRange->length() : 0; }
    qint64 rowCount() const { return (m_data.size() + 15) / 16; }

    // Reads the file in the background, once: only while still loading the first time.
    void load();
    void updateByte(qint64 offset, quint8 value);
    // Selects the byte at `offset`, or with `extending` the range from the anchor to it.
    void select(qint64 offset, bool extending);
    // The selected bytes as "%02X" joined by spaces, as the clipboard's plain text.
    void copySelection();
    void pasteHex();
    void pasteText();
    void undo();
    void redo();
    void save();
    // Only while `changedOnDiskMessage` asks; clears it.
    void answerChangedOnDisk(HexDiskChangeChoice choice);
    // The next occurrence after the last hit, wrapping once to the start.
    void search(const QString &query, HexSearchMode mode);
    // Decimal, or hexadecimal after "0x"/"0X"; white space around is ignored.
    void goToOffset(const QString &text);

Q_SIGNALS:
    void isLoadingChanged();
    void isSavingChanged();
    void didLoadChanged();
    // The whole buffer was replaced (the load).
    void dataChanged();
    // Bytes in [lower, upper) were overwritten.
    void bytesChanged(qint64 lower, qint64 upper);
    void errorMessageChanged();
    void changedOnDiskMessageChanged();
    void matchRangeChanged();
    void selectedRangeChanged();
    void scrollTargetRowChanged();
    void canEditChanged();
    // The stacks or the saved bytes changed: canUndo, canRedo, hasChanges may have.
    void historyChanged();

private:
    void setErrorMessage(const QString &message);
    void setSelection(const HexRange &range, qint64 anchor);
    void setMatchRange(const HexRange &range);
    void setScrollTargetRow(qint64 row);
    void setSaving(bool saving);
    void pasteBytes(const QByteArray &bytes);
    // Writes the new or the old values of `group` and reports the bytes it touched.
    void apply(const HexEditGroup &group, bool forward);
    void recordEdits(HexEditGroup group);
    void startLoad();
    void finishLoad(std::optional<HexEditorFile> read, const QString &failure);
    void startSave(const std::optional<SidecarWrite::FileVersion> &expected);
    void finishSave(const QByteArray &saved, const HexEditorSaveOutcome &outcome);

    FileItem m_item;
    bool m_isReadOnly = false;
    std::optional<QString> m_readOnlyReason;
    QByteArray m_data;
    bool m_isLoading = true;
    bool m_isSaving = false;
    bool m_didLoad = false;
    bool m_loadStarted = false;
    std::optional<QString> m_errorMessage;
    std::optional<HexRange> m_matchRange;
    std::optional<HexRange> m_selectedRange;
    std::optional<qint64> m_scrollTargetRow;
    std::optional<qint64> m_selectionAnchor;
    QList<HexEditGroup> m_undoStack;
    QList<HexEditGroup> m_redoStack;
    QByteArray m_originalData;
    std::optional<SidecarWrite::FileVersion> m_loadedVersion; // of m_originalData on the disk
    std::optional<QString> m_changedOnDiskMessage;
};
