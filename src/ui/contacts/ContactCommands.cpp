/*
 * Moves the contact card through its record archive and stores it. lblPosizione holds the shown
 * card's number and is empty for a card not in the archive, which position() then reads as 0.
 * readArchive opens the archive, lets the caller pick an index from the count, and reads that
 * record. Navigation shows the record it reads; saving rewrites at the shown number or appends;
 * duplicating empties the number so that the next save appends.
 */
#include "ui/contacts/ContactCard.h"

#include "core/archive/ArchiveError.h"
#include "core/archive/CardRules.h"
#include "core/archive/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tallivo {
namespace {

const QString kInsertedText = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kSavedText =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kDuplicatedText = QStringLiteral("E' ora possibile apportare le proprie modifiche alla scheda corrente."
                                               "\n\r\n\rAl termine premere Salva per inserire la scheda in archivio.");
const QString kDuplicateBlankText = QStringLiteral("Attenzione: la duplicazione di una scheda può avvenire soltanto "
                                                   "dopo che questa è stata inserita in archivio.");

} // namespace

qint64 ContactCard::position() const {
    // An empty or non-numeric label gives 0, which stands for the blank card.
    return trimmed(lblPosizione->text()).toLongLong();
}

void ContactCard::noticeEmptyArchive() {
    m_ctx.platform.notice(this, kEmptyArchiveText);
}

std::optional<ContactCard::Reading>
ContactCard::readArchive(const std::function<std::optional<qint64>(qint64 count)>& choose) {
    // An archive error is reported here and returns nullopt, so callers simply return; a reading
    // with no record means choose declined, but the count is still filled.
    try {
        return withArchive(m_ctx.folder, m_profile.archive, Access::Read, [&](RecordFile& file) {
            Reading reading;
            reading.count = file.count();
            if (const std::optional<qint64> index = choose(reading.count)) {
                Record record(archiveInfo(m_profile.archive).layout);
                file.seek(*index);
                file.read(record);
                reading.record = record;
                reading.number = file.position();
            }
            return reading;
        });
    } catch (const ArchiveError&) {
        m_ctx.platform.error(this, kArchiveErrorText);
        return std::nullopt;
    }
}

void ContactCard::blankCard() {
    for (const FieldBinding& b : m_profile.bindings) {
        QWidget* w = control(b.control);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Index -1 clears the selection, and clearEditText empties whatever was typed into the
            // edit.
            c->setCurrentIndex(-1);
            c->clearEditText();
        } else if (auto* l = qobject_cast<QLabel*>(w))
            l->clear();
    }
    chkRicontatta->setChecked(false);
    lblPosizione->clear();
    nameEdit()->setFocus();
}

void ContactCard::cmdNuovoClick() {
    blankCard();
}

void ContactCard::cmdPrimoClick() {
    const auto reading = readArchive([](qint64 count) -> std::optional<qint64> {
        if (count == 0)
            return std::nullopt;
        return 0;
    });
    if (!reading)
        return;
    if (!reading->record)
        return noticeEmptyArchive();
    showRecord(*reading->record, reading->number);
}

void ContactCard::cmdUltimoClick() {
    const auto reading = readArchive([](qint64 count) -> std::optional<qint64> {
        if (count == 0)
            return std::nullopt;
        return count - 1;
    });
    if (!reading)
        return;
    if (!reading->record)
        return noticeEmptyArchive();
    showRecord(*reading->record, reading->number);
}

void ContactCard::cmdAvantiClick() {
    const qint64 shown = position();
    const auto reading = readArchive([shown](qint64 count) -> std::optional<qint64> {
        // Numbers start at 1, so the shown number is the index of the next card: with card 3
        // shown, index 3 is the fourth card, and a blank card (0) goes to the first.
        if (shown < count)
            return shown;
        return std::nullopt; // the last card is shown
    });
    if (!reading)
        return;
    // With the archive empty, the number on screen no longer names any card.
    if (reading->count == 0) {
        lblPosizione->clear();
        return noticeEmptyArchive();
    }
    if (reading->record)
        showRecord(*reading->record, reading->number);
}

void ContactCard::cmdIndietroClick() {
    const QString shown = lblPosizione->text();
    const qint64 n = position();
    const bool first = shown == QLatin1String("1");
    const auto reading = readArchive([&](qint64 count) -> std::optional<qint64> {
        if (first || count == 0)
            return std::nullopt;
        // Card n sits at index n − 1, so the one before it is n − 2: card 5 gives index 3, the
        // fourth card, and a blank card opens the first.
        return n == 0 ? 0 : n - 2;
    });
    if (!reading || first)
        return;
    if (reading->count == 0)
        return noticeEmptyArchive();
    showRecord(*reading->record, reading->number);
}

void ContactCard::cmdSalvaClick() {
    // Each required field in the archive's rules must have text; the first blank one is warned
    // about and gets the focus, and nothing is stored.
    for (const RequiredField& required : cardRules(m_profile.archive).required) {
        const auto binding = std::find_if(m_profile.bindings.begin(), m_profile.bindings.end(),
                                          [&](const FieldBinding& b) { return b.field == required.field; });
        if (!trimmed(controlText(binding->control)).isEmpty())
            continue;
        m_ctx.platform.warning(this, required.warning);
        control(binding->control)->setFocus();
        return;
    }
    const Record record = fillRecord();
    const qint64 stored = position();
    qint64 number = 0;
    try {
        number = withArchive(m_ctx.folder, m_profile.archive, Access::Write, [&](RecordFile& file) {
            // A shown card is rewritten at its index, number − 1; a card with no number is
            // appended at the end, at index count.
            file.seek(stored > 0 ? stored - 1 : file.count());
            file.write(record);
            return file.position();
        });
    } catch (const ArchiveError&) {
        m_ctx.platform.error(this, kArchiveErrorText);
        return;
    }
    // Showing the written record's number makes a second Salva rewrite that record instead of
    // appending it again.
    lblPosizione->setText(QString::number(number));
    m_ctx.platform.notice(this, stored > 0 ? kSavedText : kInsertedText);
}

void ContactCard::cmdDuplicaClick() {
    if (trimmed(lblPosizione->text()).isEmpty()) {
        m_ctx.platform.warning(this, kDuplicateBlankText);
        return;
    }
    // The copy keeps the fields but not the number or the attached files, so the next Salva stores
    // it as a new card.
    for (QLabel* l : {lblFile01, lblFile02, lblFile03, lblDesc01, lblDesc02, lblDesc03, lblPosizione})
        l->clear();
    try {
        // Opened and closed with no work: a missing archive is created, and a folder that cannot be
        // written is reported now rather than when the copy is saved.
        withArchive(m_ctx.folder, m_profile.archive, Access::Read, [](RecordFile&) {});
    } catch (const ArchiveError&) {
        m_ctx.platform.error(this, kArchiveErrorText);
        return;
    }
    nameEdit()->setFocus();
    m_ctx.platform.notice(this, kDuplicatedText);
}

void ContactCard::cmdEsciClick() {
    close();
}

} // namespace tallivo
