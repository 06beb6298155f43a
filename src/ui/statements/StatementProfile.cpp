/*
 * Builds the fixed settings of the two statements, each returned by reference to a function-local
 * static. The income profile reads the Incassi archive and the expense one reads Pagamenti.
 * StatementMenu and StatementView keep that reference as a member, so a profile must outlive every
 * window that holds it, and a static lasts for the rest of the run. The values follow the
 * declaration order of StatementProfile's fields.
 */
#include "ui/statements/StatementProfile.h"

#include "ui/base/Palette.h"

namespace tallivo {

// Created on the first call only; later calls return the same object. StatementView's
// rememberedKey tells the two profiles apart by their archive kind.
const StatementProfile& incomeProfile() {
    static const StatementProfile p{
        ArchiveKind::Incassi,
        QStringLiteral("TfrmMenuRiepCosti"),
        QStringLiteral("TfrmRiepCosti"),
        QStringLiteral(" Tallivo - Riepilogo Entrate"),
        QStringLiteral("Riepilogo Entrate"),
        palette::kTealBlue,
        QStringLiteral("txtCliente"),
        QStringLiteral("Cliente:"),
        QStringLiteral("Indicare l'anno solare di interesse, il nome del cliente e il codice del prodotto o servizio."),
        QStringLiteral("Per ottenere il riepilogo di tutti gli importi incassati nell'intervallo di tempo, lasciare "
                       "in bianco i campi di testo soprastanti."),
        QStringLiteral("Cliente selezionato:"),
        QStringLiteral("Applicazione Riepilogo Entrate."),
        QStringLiteral("riepentrate"),
    };
    return p;
}

const StatementProfile& expenseProfile() {
    static const StatementProfile p{
        ArchiveKind::Pagamenti,
        QStringLiteral("TfrmMenuRiepPagamenti"),
        QStringLiteral("TfrmRiepPagamenti"),
        QStringLiteral(" Tallivo - Riepilogo Uscite"),
        QStringLiteral("Riepilogo Uscite"),
        palette::kSlateBlue,
        QStringLiteral("txtFornitore"),
        QStringLiteral("Fornitore:"),
        QStringLiteral("Indicare l'anno solare di interesse, il nome del fornitore e il codice del prodotto o "
                       "servizio."),
        QStringLiteral("Per ottenere il riepilogo di tutti gli importi pagati nell'intervallo di tempo, lasciare in "
                       "bianco i campi di testo soprastanti."),
        QStringLiteral("Fornitore selezionato:"),
        QStringLiteral("Applicazione Riepilogo Uscite."),
        QStringLiteral("riepuscite"),
    };
    return p;
}

} // namespace tallivo
