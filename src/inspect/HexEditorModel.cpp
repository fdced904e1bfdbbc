/*
 * Holds a file's bytes in memory for editing in place and keeps selection, search match and undo
 * history in step with them. Each edit overwrites bytes without changing their number, so recorded
 * offsets stay valid until a reload replaces the data and drops the history. Edits go through
 * apply() and then recordEdits(); undo and redo use apply() alone and move groups between the two
 * stacks. Load and save run in coroutines that report to finishLoad and finishSave only while the
 * model exists. A save refused because the file changed on disk parks a message that blocks save()
 * until answerChangedOnDisk() settles it.
 */
#include "inspect/HexEditorModel.h"

#include "core/SuspiciousFileAssessment.h"
#include "inspect/HexEditorData.h"
#include "platform/DetachedTask.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <limits>

namespace {

// Built outside the coroutines (see DetachedTask.h on GCC 12).
std::function<HexEditorFile()> loadAction(QUrl url)
{
    return [url] { return loadHexEditorData(url); };
}

std::function<SidecarWrite::FileVersion()> saveAction(
    QByteArray bytes, QUrl url, std::optional<SidecarWrite::FileVersion> expected)
{
    return [bytes, url, expected] { return saveHexEditorData(bytes, url, expected); };
}

// The ended callback uses the model without testing it, which holds because self is tested
// directly before the call, with no suspension between the two.
QCoro::Task<> runLoad(
    QPointer<HexEditorModel> self, QUrl url, std::function<void(std::optional<HexEditorFile>, QString)> ended)
{
    std::optional<HexEditorFile> read;
    QString failure;
    try {
        read = co_await awaitDetached(loadAction(url));
    } catch (const AppError &error) {
        failure = error.message();
    }
    if (self)
        ended(std::move(read), failure);
}

QCoro::Task<> runSave(QPointer<HexEditorModel> self, QByteArray bytes, QUrl url,
    std::optional<SidecarWrite::FileVersion> expected, std::function<void(HexEditorSaveOutcome)> ended)
{
    HexEditorSaveOutcome outcome;
    try {
        // The version written is the sign of success: it stays empty when the save throws, and
        // finishSave looks at it first.
        outcome.version = co_await awaitDetached(saveAction(bytes, url, expected));
    } catch (const SidecarWrite::FileChangedError &error) {
        // Handlers are tried in order. This one sets the flag that makes finishSave put a question
        // instead of reporting a plain error.
        outcome.failure = error.message();
        outcome.changedOnDisk = true;
    } catch (const AppError &error) {
        outcome.failure = error.message();
    }
    if (self)
        ended(std::move(outcome));
}

int digitValue(QChar character, int base)
{
    const char16_t unit = character.unicode();
    // The starting value lies above both bases in use, 10 and 16, so any other character falls
    // through to -1. The same test refuses the letter a in base 10, where its value 10 is not
    // below the base.
    int value = 99;
    if (unit >= u'0' && unit <= u'9')
        value = unit - u'0';
    else if (unit >= u'a' && unit <= u'f')
        value = unit - u'a' + 10;
    else if (unit >= u'A' && unit <= u'F')
        value = unit - u'A' + 10;
    return value < base ? value : -1;
}

// An optional sign, then at least one digit of `base`; none when anything else is there or the
// value leaves the signed 64-bit range.
std::optional<qint64> parseSignedInteger(QStringView text, int base)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulated below zero, so that the lowest value fits too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (QChar character : text) {
        const int digit = digitValue(character, base);
        // Tested before the multiplication, which could otherwise overflow. In base 10 the value
        // -922337203685477580 may still take the digit 8, which gives exactly the lowest value,
        // but not the digit 9.
        if (digit < 0 || value < (lowest + digit) / base)
            return std::nullopt;
        // Digits are subtracted: 128 runs through -1, -12 and -128, and is turned positive at the
        // end.
        value = value * base - digit;
    }
    if (negative)
        return value;
    // The lowest value has no positive counterpart in 64 bits, so it is accepted only with a
    // minus.
    if (value == lowest)
        return std::nullopt;
    return -value;
}

} // namespace

namespace HexSearchModes {

QString rawValue(HexSearchMode mode)
{
    return mode == HexSearchMode::text ? QStringLiteral("text") : QStringLiteral("hex");
}

// The inverse of rawValue. The comparison is case-sensitive, and an unknown word gives none, which
// leaves the fallback to the caller.
std::optional<HexSearchMode> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("text"))
        return HexSearchMode::text;
    if (raw == QLatin1String("hex"))
        return HexSearchMode::hex;
    return std::nullopt;
}

} // namespace HexSearchModes

HexEditorModel::HexEditorModel(const FileItem &item, QObject *parent)
    : QObject(parent)
    , m_item(item)
{
    // The assessment is made once, from the item given here; the reason text keeps what it found.
    if (const std::optional<SuspiciousFileAssessment> assessment = suspiciousFileAssessment(item)) {
        m_isReadOnly = true;
        m_readOnlyReason
            = tr("Editing is disabled because this file is potentially risky: %1.").arg(assessment->signalTitlesLine());
    }
}

void HexEditorModel::clearErrorMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    Q_EMIT errorMessageChanged();
}

// Signals even when the text is the same as before, so that a repeated mistake is announced again.
void HexEditorModel::setErrorMessage(const QString &message)
{
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void HexEditorModel::load()
{
    // Only the first call gets through. A reload does not come this way: answerChangedOnDisk()
    // raises m_isLoading itself and calls startLoad().
    if (!m_isLoading || m_loadStarted)
        return;
    m_loadStarted = true;
    startLoad();
}

void HexEditorModel::startLoad()
{
    QPointer<HexEditorModel> self(this);
    runLoad(self, m_item.url(),
        [self](std::optional<HexEditorFile> read, QString failure) { self->finishLoad(std::move(read), failure); });
}

void HexEditorModel::finishLoad(std::optional<HexEditorFile> read, const QString &failure)
{
    // A failed reload leaves bytes, marks and history as they were and only reports the error.
    if (read) {
        // A reload starts afresh: the marks and the history belong to the bytes it replaces.
        if (m_didLoad) {
            m_undoStack.clear();
            m_redoStack.clear();
            m_matchRange.reset();
            m_selectedRange.reset();
            m_selectionAnchor.reset();
            Q_EMIT matchRangeChanged();
            Q_EMIT selectedRangeChanged();
        }
        m_data = std::move(read->bytes);
        m_originalData = m_data;
        // The version belongs to exactly these bytes; save() sends it along so that a file changed
        // since is refused.
        m_loadedVersion = read->version;
        Q_EMIT dataChanged();
        if (!m_didLoad) {
            m_didLoad = true;
            Q_EMIT didLoadChanged();
        }
    } else {
        setErrorMessage(failure);
    }
    // Reached after success and failure alike, and signalled once the data is in place, so slots
    // that read the state find it complete.
    m_isLoading = false;
    Q_EMIT isLoadingChanged();
    Q_EMIT canEditChanged();
    Q_EMIT historyChanged();
}

void HexEditorModel::updateByte(qint64 offset, quint8 value)
{
    if (!canEdit() || offset < 0 || offset >= m_data.size())
        return;
    const quint8 old = quint8(m_data.at(offset));
    // Writing the value that is already there makes no undo step and keeps the redo stack.
    if (old == value)
        return;
    const HexEditGroup group { { offset, old, value } };
    apply(group, true);
    recordEdits(group);
}

void HexEditorModel::apply(const HexEditGroup &group, bool forward)
{
    // Collects the smallest half-open range around the group: edits at 5 and 9 are announced as 5
    // to 10, though the bytes between may be unchanged. The group must not be empty, or the
    // starting values themselves would be sent out.
    qint64 lower = std::numeric_limits<qint64>::max();
    qint64 upper = 0;
    for (const HexByteEdit &edit : group) {
        m_data[edit.offset] = char(forward ? edit.newValue : edit.oldValue);
        lower = qMin(lower, edit.offset);
        upper = qMax(upper, edit.offset + 1);
    }
    Q_EMIT bytesChanged(lower, upper);
    Q_EMIT dataChanged();
}

void HexEditorModel::recordEdits(HexEditGroup group)
{
    // Past the limit the oldest group is dropped, so undo reaches back only maximumUndoGroups
    // steps.
    m_undoStack.append(std::move(group));
    if (m_undoStack.size() > maximumUndoGroups)
        m_undoStack.removeFirst();
    // Undone groups hold old values from the state before this edit; replaying them on top of it
    // would mix two histories.
    m_redoStack.clear();
    Q_EMIT historyChanged();
}

void HexEditorModel::setSelection(const HexRange &range, qint64 anchor)
{
    // Stored even when the range is unchanged, as one range can have two anchors: going from 3 to
    // 5 and from 5 to 3 both select 3 to 6, but the next extension pivots on a different end.
    m_selectionAnchor = anchor;
    if (m_selectedRange != range) {
        m_selectedRange = range;
        Q_EMIT selectedRangeChanged();
    }
}

void HexEditorModel::setMatchRange(const HexRange &range)
{
    if (m_matchRange == range)
        return;
    m_matchRange = range;
    Q_EMIT matchRangeChanged();
}

void HexEditorModel::setScrollTargetRow(qint64 row)
{
    if (m_scrollTargetRow == row)
        return;
    m_scrollTargetRow = row;
    Q_EMIT scrollTargetRowChanged();
}

void HexEditorModel::select(qint64 offset, bool extending)
{
    if (offset < 0 || offset >= m_data.size())
        return;
    qint64 anchor = offset;
    // The anchor stays put while the selection is extended. With the anchor at 20, extending to 5
    // selects 5 to 21, and extending to 40 after that selects 20 to 41.
    if (extending)
        anchor = m_selectionAnchor.value_or(m_selectedRange ? m_selectedRange->lower : offset);
    setSelection({ qMin(anchor, offset), qMax(anchor, offset) + 1 }, anchor);
    // The row follows the byte just chosen, not the start of the selection: offset 40 lies in row
    // 2.
    setScrollTargetRow(offset / hexBytesPerRow);
}

void HexEditorModel::copySelection()
{
    if (!m_selectedRange)
        return;
    QStringList pieces;
    pieces.reserve(m_selectedRange->length());
    // Each byte becomes two capital digits with a leading zero, so 10 gives 0A, and pasteHex() can
    // read the joined text back.
    for (qint64 offset = m_selectedRange->lower; offset < m_selectedRange->upper; ++offset)
        pieces.append(QStringLiteral("%1").arg(quint8(m_data.at(offset)), 2, 16, QLatin1Char('0')).toUpper());
    QGuiApplication::clipboard()->setText(pieces.join(QLatin1Char(' ')));
}

void HexEditorModel::pasteHex()
{
    const std::optional<QByteArray> bytes = parseHexBytes(QGuiApplication::clipboard()->text());
    if (!bytes) {
        setErrorMessage(tr("Clipboard does not contain hexadecimal bytes. Use values such as DE AD BE EF."));
        return;
    }
    pasteBytes(*bytes);
}

void HexEditorModel::pasteText()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        setErrorMessage(tr("Clipboard does not contain text."));
        return;
    }
    // Characters outside ASCII take several bytes; é is pasted as C3 A9.
    pasteBytes(text.toUtf8());
}

void HexEditorModel::pasteBytes(const QByteArray &bytes)
{
    if (!canEdit() || !m_selectedRange) {
        setErrorMessage(tr("Select a byte before pasting."));
        return;
    }
    // Only the start of the selection counts. The paste runs on past its end if there are more
    // bytes, and covers less if there are fewer.
    const qint64 start = m_selectedRange->lower;
    const qint64 available = m_data.size() - start;
    // Pasting overwrites and does not lengthen the data: four bytes pasted at offset 98 of 100 are
    // cut to two.
    const qint64 count = qMin(available, qint64(bytes.size()));
    if (count <= 0)
        return;
    HexEditGroup group;
    for (qint64 i = 0; i < count; ++i) {
        const quint8 old = quint8(m_data.at(start + i));
        const quint8 value = quint8(bytes.at(i));
        // Bytes that already match are left out, so the undo step holds real changes only.
        if (old != value)
            group.append({ start + i, old, value });
    }
    // An empty group would give apply() no range to announce and would leave an undo step that
    // does nothing.
    if (group.isEmpty())
        return;
    apply(group, true);
    recordEdits(std::move(group));
    // Selects the whole stretch that was pasted, including bytes that happened to match.
    setSelection({ start, start + count }, start);
    if (available < bytes.size())
        setErrorMessage(
            tr("Only %n byte(s) were pasted because the selection reaches the end of the file.", nullptr, int(count)));
}

void HexEditorModel::undo()
{
    if (!canUndo())
        return;
    // A group holds old and new values, so the same one serves both directions. It is moved across
    // by hand because recordEdits() would clear the redo stack.
    HexEditGroup group = m_undoStack.takeLast();
    apply(group, false);
    m_redoStack.append(std::move(group));
    Q_EMIT historyChanged();
}

void HexEditorModel::redo()
{
    if (!canRedo())
        return;
    HexEditGroup group = m_redoStack.takeLast();
    apply(group, true);
    m_undoStack.append(std::move(group));
    Q_EMIT historyChanged();
}

void HexEditorModel::setSaving(bool saving)
{
    m_isSaving = saving;
    Q_EMIT isSavingChanged();
    Q_EMIT canEditChanged();
    // finishSave() empties both stacks without a signal of its own and relies on this one.
    Q_EMIT historyChanged();
}

void HexEditorModel::save()
{
    // While the question about a changed file is open, a further save is ignored; the answer
    // decides what happens to the edits.
    if (!canEdit() || !hasChanges() || m_changedOnDiskMessage)
        return;
    startSave(m_loadedVersion);
}

void HexEditorModel::startSave(const std::optional<SidecarWrite::FileVersion> &expected)
{
    // Raised before the coroutine starts, so the state already says saving when the write begins.
    setSaving(true);
    // The same snapshot goes to the writer and to finishSave(), so what later counts as the
    // original is exactly what was written.
    const QByteArray saved = m_data;
    QPointer<HexEditorModel> self(this);
    runSave(self, saved, m_item.url(), expected,
        [self, saved](HexEditorSaveOutcome outcome) { self->finishSave(saved, outcome); });
}

void HexEditorModel::finishSave(const QByteArray &saved, const HexEditorSaveOutcome &outcome)
{
    if (outcome.version) {
        m_originalData = saved;
        // Our own write changed the file's version. Without taking it over, the next save would be
        // refused as a change made by someone else.
        m_loadedVersion = outcome.version;
        m_undoStack.clear();
        m_redoStack.clear();
    } else if (outcome.changedOnDisk) {
        // Edits, history and the loaded version stay as they are, so each of the possible answers
        // can still be carried out.
        m_changedOnDiskMessage = outcome.failure;
        Q_EMIT changedOnDiskMessageChanged();
    } else {
        // Both values go in with one arg call, so a file name that contains %2 is not filled in by
        // mistake.
        setErrorMessage(
            tr("Could not save %1: %2")
                .arg(QFileInfo(m_item.url().toLocalFile()).fileName(), outcome.failure.value_or(QString())));
    }
    setSaving(false);
}

void HexEditorModel::answerChangedOnDisk(HexDiskChangeChoice choice)
{
    if (!m_changedOnDiskMessage)
        return;
    // Cleared before the choice is acted on, so a second answer to the same question finds nothing
    // to do.
    m_changedOnDiskMessage.reset();
    Q_EMIT changedOnDiskMessageChanged();
    switch (choice) {
    case HexDiskChangeChoice::saveAnyway:
        // Without an expected version the save skips the comparison and replaces whatever the file
        // holds now.
        if (canEdit() && hasChanges())
            startSave(std::nullopt);
        break;
    case HexDiskChangeChoice::reload:
        if (m_isLoading || m_isSaving)
            break;
        // The edits remain in memory until the new bytes have arrived; finishLoad() drops them
        // only on success.
        m_isLoading = true;
        Q_EMIT isLoadingChanged();
        Q_EMIT canEditChanged();
        Q_EMIT historyChanged();
        startLoad();
        break;
    // The old version is kept as well, so the next save() is refused again if the file on disk
    // still differs from it.
    case HexDiskChangeChoice::cancel:
        break;
    }
}

void HexEditorModel::search(const QString &query, HexSearchMode mode)
{
    QByteArray pattern;
    if (mode == HexSearchMode::hex) {
        const std::optional<QByteArray> parsed = parseHexBytes(query);
        if (!parsed || parsed->isEmpty()) {
            setErrorMessage(tr("Enter hexadecimal bytes such as DE AD BE EF."));
            return;
        }
        pattern = *parsed;
    } else {
        pattern = query.toUtf8();
        if (pattern.isEmpty()) {
            setErrorMessage(tr("Enter text to search for."));
            return;
        }
    }
    if (m_data.size() < pattern.size()) {
        setErrorMessage(tr("No match found."));
        return;
    }
    // Read through a const view: the bytes are shared with the saved copy until the first edit, and
    // a non-const access would copy all of them.
    const QByteArray &bytes = m_data;
    // The search continues behind the last match, so overlapping ones are skipped: in AA AA AA AA
    // the pattern AA AA is found at 0 and then at 2.
    const qint64 start = m_matchRange ? qMin(m_matchRange->upper, qint64(bytes.size())) : 0;
    std::optional<qint64> hit = findBytes(pattern, bytes, start);
    // Wraps round to the part before start. The last match ends exactly there, so a sole match at
    // 4 to 6 is found again in 0 to 6. Without an earlier match this range is empty and gives
    // none.
    if (!hit)
        hit = findBytes(pattern, bytes, 0, start);
    if (!hit) {
        setErrorMessage(tr("No match found."));
        return;
    }
    const HexRange range { *hit, *hit + pattern.size() };
    setMatchRange(range);
    // The match is selected too, anchored at its first byte, so a paste goes over it at once.
    setSelection(range, *hit);
    setScrollTargetRow(*hit / hexBytesPerRow);
}

void HexEditorModel::goToOffset(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool isHex = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // The prefix is cut off before parsing, so a sign is accepted only after it: 0x+10 is 16,
    // while -0x10 is read as decimal and fails at the x.
    const std::optional<qint64> value
        = isHex ? parseSignedInteger(QStringView(trimmed).sliced(2), 16) : parseSignedInteger(trimmed, 10);
    // The offset must name an existing byte: in 128 bytes 127 is the last one accepted, and empty
    // data accepts none.
    if (!value || *value < 0 || *value >= m_data.size()) {
        setErrorMessage(tr("Enter a valid byte offset, for example 128 or 0x80."));
        return;
    }
    const HexRange range { *value, *value + 1 };
    setMatchRange(range);
    setSelection(range, *value);
    setScrollTargetRow(*value / hexBytesPerRow);
}
