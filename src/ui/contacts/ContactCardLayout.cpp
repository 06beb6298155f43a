/*
 * Places the card's parts at fixed design pixels: the sections stacked down the left, the command
 * column and the navigation strip on the right, and the status line along the bottom left.
 */
#include "ui/contacts/ContactCard.h"

#include "ui/base/Palette.h"
#include "ui/base/Panel.h"

namespace tallivo {
namespace {

// Design geometry of the 995 × 692 content panel: the sections on the left, the command column and
// the navigation strip on the right, the status strip along the bottom left.
constexpr int kLeftWidth = 798;
// The sections fill 656 pixels of height; the status line starts 8 lower, at 664.
constexpr int kSectionsHeight = 656;
constexpr int kColumnX = 806;
constexpr int kColumnWidth = 189;
// The column ends at 628, and the navigation strip starts 8 pixels below it.
constexpr int kColumnHeight = 628;
constexpr int kBottomY = 664;

} // namespace

void ContactCard::buildLayout() {
    // The sections one under the other, evenly spaced over the height.
    int totalBands = 0;
    for (const SectionSpec& s : m_profile.sections)
        totalBands += sectionHeight(s);
    // What the sections leave of 656 is shared among the gaps: five sections totalling 600 leave
    // 56, so there are 14 pixels between each pair, and any integer remainder stays at the bottom.
    const int spacing = (kSectionsHeight - totalBands) / int(m_profile.sections.size() - 1);
    int y = 0;
    for (int i = 0; i < int(m_profile.sections.size()); ++i) {
        const int h = sectionHeight(m_profile.sections[i]);
        buildSection(i, m_profile.sections[i], QRect(0, y, kLeftWidth, h));
        y += h + spacing;
    }
    buildHiddenLabels();

    buildCommandColumn(
        {
            {QStringLiteral("cmdNuovo"), QStringLiteral("cmd_nuovo.svg"), QStringLiteral("Nuovo")},
            {QStringLiteral("cmdDuplica"), QStringLiteral("cmd_duplica.svg"), QStringLiteral("Duplica")},
            {QStringLiteral("cmdFile"), QStringLiteral("cmd_allega.svg"), QStringLiteral("Allega file")},
            {QStringLiteral("cmdSalva"), QStringLiteral("cmd_salva.svg"), QStringLiteral("Salva")},
            {QStringLiteral("cmdTrova"), QStringLiteral("cmd_trova.svg"), QStringLiteral("Trova")},
            {QStringLiteral("cmdAnteprima"), QStringLiteral("cmd_anteprima.svg"), QStringLiteral("Anteprima")},
            {QStringLiteral("cmdStampa"), QStringLiteral("cmd_stampa.svg"), QStringLiteral("Stampa")},
            {QStringLiteral("cmdPDF"), QStringLiteral("cmd_pdf.svg"), QStringLiteral("Crea PDF")},
            {QStringLiteral("cmdRicontatta"), QStringLiteral("cmd_ricontatta.svg"), QStringLiteral("Da ricontattare")},
            {QStringLiteral("cmdEsporta"), QStringLiteral("cmd_esporta.svg"), QStringLiteral("Esporta archivio")},
            {QStringLiteral("cmdGuida"), QStringLiteral("cmd_guida.svg"), QStringLiteral("Guida")},
            {QStringLiteral("cmdEsci"), QStringLiteral("cmd_esci.svg"), QStringLiteral("Esci")},
        },
        QRect(kColumnX, 0, kColumnWidth, kColumnHeight));

    auto* strip = new Panel(QStringLiteral("shpNavigazione"), Qt::white, panContainer(), palette::kBandBorder, 8);
    // The strip runs from 636 to the panel's bottom, which on the 692-high panel is 56 pixels.
    strip->setGeometry(kColumnX, kColumnHeight + 8, kColumnWidth, kDesignSize.height() - kColumnHeight - 8);
    // The buttons keep 6 pixels from each side of the strip.
    buildNavigation(strip, QRect(6, 0, kColumnWidth - 12, strip->height()));

    // The status line runs from 664 to the bottom, which is 28 pixels on the 692-high panel.
    buildStatusLine(QRect(0, kBottomY, kLeftWidth, kDesignSize.height() - kBottomY));
}

} // namespace tallivo
